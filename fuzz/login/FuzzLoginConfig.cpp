// base1.dat as found on disk: any bytes must load or fail cleanly.
#include "login/LoginConfig.h"

#include "FuzzInputFile.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string& path = fuzz::InputFilePath("base1");
    if (!fuzz::WriteInputFile(path, data, size))
        return 0;
    LoginConfig config;
    config.SetPath(path);
    if (config.Load()) {
        const auto quote = config.GetQuoteServers();
        const auto trade = config.GetTradeServers();
        if (quote.size() + trade.size() > size)
            __builtin_trap();
    }
    return 0;
}

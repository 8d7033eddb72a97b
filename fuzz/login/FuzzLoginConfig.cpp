// base1.dat as found on disk: any bytes must load or fail cleanly.
#include "login/LoginConfig.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path = [] {
        std::string p = "/tmp/velmora-fuzz-base1-" + std::to_string(getpid()) + ".dat";
        static std::string removeAtExit = p;
        std::atexit([] { std::remove(removeAtExit.c_str()); });
        return p;
    }();
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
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

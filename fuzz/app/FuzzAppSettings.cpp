// base2.dat as found on disk: any bytes must load without reading past what
// the file holds, and the log masks are never left on by an intact file.
#include "app/AppSettings.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path = [] {
        std::string p = "/tmp/velmora-fuzz-base2-" + std::to_string(getpid()) + ".dat";
        static std::string removeAtExit = p;
        std::atexit([] { std::remove(removeAtExit.c_str()); });
        return p;
    }();
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    APP_SET settings;
    if (!LoadAppSettings(path, &settings))
        return 0;
    size_t text = settings.windowTitle.size() + settings.secondText.size() + settings.statusText.size() +
                  settings.commText.size() + 2 * settings.textList.size();
    for (const std::string& s : settings.textList)
        text += s.size();
    if (text > size)
        __builtin_trap();
    if (settings.logSet.levelMask != 0)
        __builtin_trap(); // cleared whenever it was read
    return 0;
}

// base2.dat as found on disk: any bytes must load without reading past what
// the file holds, and the log masks are never left on by an intact file.
#include "app/AppSettings.h"

#include "FuzzInputFile.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string& path = fuzz::InputFilePath("base2");
    if (!fuzz::WriteInputFile(path, data, size))
        return 0;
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

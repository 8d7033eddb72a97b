/*
 * Reads the frame cipher key from the settings and holds the one in use for the process. Reading
 * and setting are separate steps: the read functions only return a key, and it takes effect once
 * the caller passes it to SetFrameKey.
 */
#include "net/FrameKey.h"

#include "platform/IniFile.h"

#include <mutex>

namespace {

// Guards g_key, which stays empty until SetFrameKey is called.
std::mutex g_keyMutex;
std::optional<FrameKey> g_key;

} // namespace

const FrameKey& DefaultFrameKey()
{
    // A function-local static is built on first use, so it is ready even for a caller that runs
    // during static initialisation.
    static const FrameKey kDefault = {0x3a, 0x91, 0xc4, 0x07, 0x5e, 0xd2, 0x68, 0xb1,
                                      0xf0, 0x2c, 0x8d, 0x47, 0xa9, 0x13, 0xe6, 0x5b};
    return kDefault;
}

std::optional<FrameKey> ReadFrameKey(const platform::IniFile& settings, std::string* error)
{
    const auto text = settings.Get("frame_key");
    // Only an absent entry selects the default; one that is present but malformed, such as 31
    // digits, is an error.
    if (!text)
        return DefaultFrameKey();
    FrameKey key{};
    if (!platform::ParseHexBytes(*text, key.data(), key.size())) {
        if (error)
            *error = "client.ini: frame_key must be exactly 32 hexadecimal digits";
        return std::nullopt;
    }
    return key;
}

std::optional<FrameKey> LoadFrameKey(std::string* error)
{
    std::string why;
    const auto settings = platform::LoadClientSettings(&why);
    if (!settings) {
        if (error)
            *error = "client.ini: " + why;
        return std::nullopt;
    }
    return ReadFrameKey(*settings, error);
}

void SetFrameKey(const FrameKey& key)
{
    std::lock_guard lock(g_keyMutex);
    g_key = key;
}

FrameKey CurrentFrameKey()
{
    std::lock_guard lock(g_keyMutex);
    // Returned by value, so the caller's key stays the same if SetFrameKey runs later.
    return g_key.value_or(DefaultFrameKey());
}

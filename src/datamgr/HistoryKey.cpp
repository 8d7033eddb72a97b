/*
 * Chooses the 16-byte key of the history files and keys two shared cipher contexts with it.
 * LoadHistoryKey reads the settings and lets ReadHistoryKey judge the value; neither stores it, so
 * a loaded key takes effect only through SetHistoryKey. That call has to come before
 * KeyDayFileContexts: a later one changes what CurrentHistoryKey returns but not the contexts.
 */
#include "datamgr/HistoryKey.h"

#include "net/AesContext.h"
#include "platform/IniFile.h"

#include <algorithm>
#include <mutex>

namespace {

std::mutex g_keyMutex;
std::optional<HistoryKey> g_key;
std::once_flag g_contextsKeyed;

} // namespace

const HistoryKey& DefaultHistoryKey()
{
    static const HistoryKey kDefault = {0xb4, 0x5d, 0x1e, 0x83, 0x6a, 0xf9, 0x20, 0xc7,
                                        0x95, 0x3b, 0xe2, 0x4f, 0x71, 0x0c, 0xd8, 0xa6};
    return kDefault;
}

std::optional<HistoryKey> ReadHistoryKey(const platform::IniFile& settings, std::string* error)
{
    const auto text = settings.Get("history_key");
    if (!text)
        return DefaultHistoryKey();
    HistoryKey key{};
    if (!platform::ParseHexBytes(*text, key.data(), key.size())) {
        if (error)
            *error = "client.ini: history_key must be exactly 32 hexadecimal digits";
        return std::nullopt;
    }
    if (std::all_of(key.begin(), key.end(), [](unsigned char b) { return b == 0; })) {
        if (error)
            *error = "client.ini: history_key must not be all zeros";
        return std::nullopt;
    }
    return key;
}

std::optional<HistoryKey> LoadHistoryKey(std::string* error)
{
    std::string why;
    const auto settings = platform::LoadClientSettings(&why);
    if (!settings) {
        if (error)
            *error = "client.ini: " + why;
        return std::nullopt;
    }
    return ReadHistoryKey(*settings, error);
}

void SetHistoryKey(const HistoryKey& key)
{
    std::lock_guard lock(g_keyMutex);
    g_key = key;
}

HistoryKey CurrentHistoryKey()
{
    // The key is copied out under the lock, so the caller can use its copy while another thread
    // sets a new one.
    std::lock_guard lock(g_keyMutex);
    return g_key.value_or(DefaultHistoryKey());
}

AesContext& DayFileEncryptContext()
{
    static AesContext context;
    return context;
}

AesContext& DayFileDecryptContext()
{
    static AesContext context;
    return context;
}

void KeyDayFileContexts()
{
    // Threads that arrive together wait here until both contexts are keyed; later calls do
    // nothing.
    std::call_once(g_contextsKeyed, [] {
        const HistoryKey key = CurrentHistoryKey();
        DayFileEncryptContext().SetKey(AesContext::Encrypt, key.data());
        DayFileDecryptContext().SetKey(AesContext::Decrypt, key.data());
    });
}

/*
 * Takes the time zone text from the client settings, checks its form and installs it as the
 * process's zone. LoadTimeZone loads the settings and passes them to ReadTimeZone, whose result is
 * in the form ApplyTimeZone takes. Failures return nullopt, with a message if the caller gave a
 * place for it.
 */
#include "platform/TimeZoneSetting.h"

#include "platform/IniFile.h"

#include <cstdlib>
#include <cstring>
#include <ctime>

namespace platform {
namespace {

constexpr size_t kMaxZoneLength = 64;

bool IsZoneText(const std::string& text)
{
    if (text.empty() || text.size() > kMaxZoneLength)
        return false;
    for (const char c : text) {
        // Bytes above 0x7F fail whether char is signed or not: as negatives they fall below the
        // blank, as positives above '~'.
        if (c <= ' ' || c > '~')
            return false;
    }
    return true;
}

} // namespace

std::optional<std::string> ReadTimeZone(const IniFile& settings, std::string* error)
{
    const auto value = settings.Get("time_zone");
    if (!value)
        return std::string(kDefaultTimeZone);
    if (!IsZoneText(*value)) {
        if (error)
            *error = "client.ini: time_zone must be a POSIX TZ text such as " + std::string(kDefaultTimeZone) +
                     " (1 to 64 printable characters, no blanks)";
        return std::nullopt;
    }
    return *value;
}

std::optional<std::string> LoadTimeZone(std::string* error)
{
    std::string why;
    const auto settings = LoadClientSettings(&why);
    if (!settings) {
        if (error)
            *error = "client.ini: " + why;
        return std::nullopt;
    }
    return ReadTimeZone(*settings, error);
}

void ApplyTimeZone(const std::string& zone)
{
    const char* current = std::getenv("TZ");
    if (current == nullptr || zone != current)
        setenv("TZ", zone.c_str(), 1);
    // Needed even when TZ already matches, so that the C library takes up the value.
    tzset();
}

} // namespace platform

// The time_zone setting: its default, a given zone, the values that refuse
// start-up, and local times after it is applied.
#include "platform/IniFile.h"
#include "platform/TimeZoneSetting.h"

#include <gtest/gtest.h>

#include <ctime>
#include <optional>
#include <string>

namespace {

// The local hour and day of the month at a calendar time.
std::pair<int, int> LocalHourAndDay(time_t t)
{
    // localtime_r is not required to read TZ again, so the result depends on ApplyTimeZone having
    // put the zone into effect beforehand.
    std::tm tm{};
    localtime_r(&t, &tm);
    return {tm.tm_hour, tm.tm_mday};
}

} // namespace

TEST(TimeZoneSetting, DefaultGivenAndMalformedValues)
{
    struct Case {
        const char* name;
        std::optional<std::string> ini; // client.ini text; nullopt: no file at all
        std::optional<std::string> zone; // nullopt: refused
    };
    // The default applies just when the key is absent; a key with an empty value is refused
    // instead. The length limit lies between 64 and 65 bytes. The row of 64 letters passes
    // although it holds no offset, so what is checked is the form of the text and not whether it
    // names a usable zone.
    const Case cases[] = {
        {"no file", std::nullopt, "CST-8"},
        {"no key", "frame_key = 00112233445566778899aabbccddeeff\n", "CST-8"},
        {"given", "time_zone = EST5EDT,M3.2.0,M11.1.0\n", "EST5EDT,M3.2.0,M11.1.0"},
        {"zoneinfo name", "time_zone=:Asia/Tokyo\n", ":Asia/Tokyo"},
        {"empty", "time_zone =\n", std::nullopt},
        {"blank inside", "time_zone = CST -8\n", std::nullopt},
        {"control byte", "time_zone = CST\x01-8\n", std::nullopt},
        {"not ASCII", "time_zone = \xB1\xB1\xBE\xA9-8\n", std::nullopt},
        {"too long", "time_zone = " + std::string(65, 'A') + "\n", std::nullopt},
        {"longest", "time_zone = " + std::string(64, 'A') + "\n", std::string(64, 'A')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const platform::IniFile ini = c.ini ? platform::IniFile::Parse(*c.ini) : platform::IniFile{};
        std::string error;
        const auto zone = platform::ReadTimeZone(ini, &error);
        EXPECT_EQ(zone, c.zone);
        if (!c.zone) {
            // rfind with position 0 can match at the start alone, so this tests for a prefix and
            // leaves the rest of the message open.
            EXPECT_EQ(error.rfind("client.ini: time_zone must be a POSIX TZ text", 0), 0u) << error;
        }
    }
}

TEST(TimeZoneSetting, AppliedZoneGovernsLocalTime)
{
    const char* before = std::getenv("TZ");
    // Copied because changing TZ may invalidate the pointer that getenv returned.
    const std::optional<std::string> saved = before ? std::optional<std::string>(before) : std::nullopt;

    const time_t t = 1700000000; // 2023-11-14 22:13:20 UTC
    platform::ApplyTimeZone(platform::kDefaultTimeZone);
    // The sign in a POSIX zone counts westward, so CST-8 is eight hours ahead of UTC: 22:13
    // becomes 06:13 on the 15th.
    EXPECT_EQ(LocalHourAndDay(t), std::make_pair(6, 15));
    platform::ApplyTimeZone("UTC0");
    EXPECT_EQ(LocalHourAndDay(t), std::make_pair(22, 14));
    platform::ApplyTimeZone("XYZ+5");
    // Here the plus sign means five hours behind: 22 becomes 17, still on the 14th.
    EXPECT_EQ(LocalHourAndDay(t), std::make_pair(17, 14));

    // An unset TZ is not the same as an empty one, so the variable is removed again if it was not
    // there before.
    if (saved)
        setenv("TZ", saved->c_str(), 1);
    else
        unsetenv("TZ");
    // Makes the restored zone take effect for tests that run later in this process.
    tzset();
}

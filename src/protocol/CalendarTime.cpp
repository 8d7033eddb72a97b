/*
 * Turns zone codes into hour offsets and second counts into calendar fields by integer arithmetic
 * alone, so the machine's time zone plays no part.
 */
#include "protocol/CalendarTime.h"

int TimeZoneHourOffset(int zoneCode)
{
    if (zoneCode >= 1 && zoneCode <= 12)
        return zoneCode;
    if (zoneCode >= 13 && zoneCode <= 23)
        return 12 - zoneCode;
    return 0;
}

// The day of the week is not computed: tm_wday stays 0 even on success.
bool SecondsToCalendar(int64_t seconds, std::tm* out)
{
    *out = std::tm{};
    if (seconds < 0)
        return false;
    static constexpr int kCommon[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    static constexpr int kLeap[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    constexpr int64_t kCycleHours = 35064; // 4 years, one of them leap
    constexpr int64_t kYearHours = 365 * 24;

    out->tm_sec = static_cast<int>(seconds % 60);
    int64_t minutes = seconds / 60;
    out->tm_min = static_cast<int>(minutes % 60);
    int64_t hours = minutes / 60;

    // For 68256000 seconds there are 18960 hours and no full cycle. Taking off 8760 each for 1970
    // and 1971 leaves 1440 in the leap year 1972, day 60 of the year; less 31 and 29 days that is
    // month 2, day 1: 1 March.
    const int64_t cycles = hours / kCycleHours;
    hours %= kCycleHours;
    int year = 70 + static_cast<int>(cycles * 4);
    // The cycle starts with 1970, 1971 (common), 1972 (leap), 1973 (common).
    for (int i = 0; i < 4; ++i) {
        const int64_t len = ((year + 1900) % 4 == 0) ? kYearHours + 24 : kYearHours;
        if (hours < len)
            break;
        hours -= len;
        ++year;
    }
    out->tm_year = year;
    out->tm_yday = static_cast<int>(hours / 24);
    out->tm_hour = static_cast<int>(hours % 24);
    int64_t days = hours / 24;
    const int* months = ((year + 1900) % 4 == 0) ? kLeap : kCommon;
    int month = 0;
    while (month < 11 && days >= months[month]) {
        days -= months[month];
        ++month;
    }
    out->tm_mon = month;
    out->tm_mday = static_cast<int>(days) + 1;
    return true;
}

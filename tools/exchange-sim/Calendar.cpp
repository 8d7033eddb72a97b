/*
 * Converts between yyyymmdd numbers, day counts and local times, and holds a sorted list of
 * trading days for each year. The constructor fills the lists once and the lookups search them by
 * bisection. Stepping by days goes through plain day counts, so it does not depend on the
 * machine's zone, while LocalTime, LocalDate and MarketDay do.
 */
#include "Calendar.h"

#include <algorithm>

namespace exsim {

time_t LocalTime(int ymd, int hhmmss)
{
    std::tm tm{};
    tm.tm_year = ymd / 10000 - 1900;
    tm.tm_mon = ymd / 100 % 100 - 1;
    tm.tm_mday = ymd % 100;
    tm.tm_hour = hhmmss / 10000;
    tm.tm_min = hhmmss / 100 % 100;
    tm.tm_sec = hhmmss % 100;
    tm.tm_isdst = 0;
    return mktime(&tm);
}

int LocalDate(time_t t)
{
    std::tm tm{};
    if (!localtime_r(&t, &tm))
        return 0;
    return (tm.tm_year + 1900) * 10000 + (tm.tm_mon + 1) * 100 + tm.tm_mday;
}

// Civil-date arithmetic on the proleptic Gregorian calendar.
int64_t DayNumber(int ymd)
{
    int64_t y = ymd / 10000;
    const unsigned m = static_cast<unsigned>(ymd / 100 % 100);
    const unsigned d = static_cast<unsigned>(ymd % 100);
    // Years are counted from March, which puts the leap day last; January and February belong to
    // the year before.
    y -= m <= 2;
    // An era is 400 years or 146097 days. Taking off 399 first makes the division round down for
    // negative years.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // For 19700101: era 4 gives 584388, doe is 135080, and their sum less 719468 is 0.
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

int DateOfDayNumber(int64_t z)
{
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t y = static_cast<int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    // Month 0 is March, so 10 and 11 are January and February, which get their calendar year back
    // in the next line.
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    return static_cast<int>((y + (m <= 2)) * 10000 + m * 100 + d);
}

int AddDays(int ymd, int days) { return DateOfDayNumber(DayNumber(ymd) + days); }

int Weekday(int ymd)
{
    const int64_t z = DayNumber(ymd);
    // Day 0 was a Thursday: (0 + 4) % 7 = 4. The second form keeps the remainder from making
    // negative days come out below zero: -5 gives 6.
    return static_cast<int>(z >= -4 ? (z + 4) % 7 : (z + 5) % 7 + 6);
}

std::vector<uint8_t> Calendar::TopBytesOfYear(int year)
{
    const auto first = static_cast<int64_t>(LocalTime(year * 10000 + 101, 0));
    const auto last = static_cast<int64_t>(LocalTime((year + 1) * 10000 + 101, 0)) - 1;
    std::vector<uint8_t> out;
    // A top byte lasts 2^24 seconds, about 194 days. In UTC, 2024 covers 101, 102 and 103.
    for (int64_t b = first >> 24; b <= (last >> 24) && b < 256; ++b)
        if (b >= 0)
            out.push_back(static_cast<uint8_t>(b));
    return out;
}

namespace {

// Can a block of n 48-byte bars, padded by up to 47 bytes, have a size whose
// low byte is one of the year's top bytes?
bool YearSizeFits(size_t n, const std::vector<uint8_t>& tops)
{
    for (unsigned pad = 0; pad < 48; ++pad)
        if (std::find(tops.begin(), tops.end(), static_cast<uint8_t>((48 * n + pad) & 0xFF)) != tops.end())
            return true;
    return false;
}

// Holidays in the order they are declared, as month*100+day.
constexpr int kHolidayOrder[] = {101, 102, 103, 1001, 1002, 1003, 1004, 1005, 1006, 1007,
                                 501, 502, 503, 405, 616, 915, 210, 211, 212, 213, 214,
                                 1231, 1230, 104, 504, 406, 617, 916, 215, 1008};

} // namespace

Calendar::Calendar(int firstYear, int lastYear) : firstYear_(firstYear), lastYear_(lastYear)
{
    for (int y = firstYear; y <= lastYear; ++y) {
        std::vector<int> weekdays;
        for (int d = y * 10000 + 101; d / 10000 == y; d = AddDays(d, 1))
            if (Weekday(d) != 0 && Weekday(d) != 6)
                weekdays.push_back(d);
        // Declare holidays until a whole year's bars can be answered with a
        // header time inside the year (the client reads the year from bytes
        // that overlap the block size).
        const auto tops = TopBytesOfYear(y);
        // Each day removed lowers the block size by 48. For 2024 in UTC, 262 weekdays give low
        // byte 32, then 240, 192, 144 and 96; the window 96 to 143 holds 101, so four holidays are
        // enough.
        for (int md : kHolidayOrder) {
            if (YearSizeFits(weekdays.size(), tops))
                break;
            const auto it = std::find(weekdays.begin(), weekdays.end(), y * 10000 + md);
            // A holiday on a weekend is not in the list and removes nothing.
            if (it != weekdays.end())
                weekdays.erase(it);
        }
        days_[y] = std::move(weekdays);
    }
}

const std::vector<int>& Calendar::TradingDays(int year) const
{
    // Lives as long as the program, so a reference to it can be returned for a year outside the
    // calendar.
    static const std::vector<int> kNone;
    const auto it = days_.find(year);
    return it == days_.end() ? kNone : it->second;
}

bool Calendar::IsTradingDay(int ymd) const
{
    const auto& days = TradingDays(ymd / 10000);
    return std::binary_search(days.begin(), days.end(), ymd);
}

int Calendar::NextTradingDay(int ymd) const
{
    for (int y = ymd / 10000; y <= lastYear_; ++y) {
        const auto& days = TradingDays(y);
        // Strictly after ymd; when the year has none left, the next year's first day is found.
        const auto it = std::upper_bound(days.begin(), days.end(), ymd);
        if (it != days.end())
            return *it;
    }
    return 0;
}

int Calendar::PrevTradingDay(int ymd) const
{
    for (int y = ymd / 10000; y >= firstYear_; --y) {
        const auto& days = TradingDays(y);
        auto it = std::lower_bound(days.begin(), days.end(), ymd);
        // lower_bound finds the first day not before ymd, so the one ahead of it is strictly
        // earlier.
        if (it != days.begin())
            return *--it;
    }
    return 0;
}

const std::vector<SessionTimes>& Calendar::Sessions()
{
    static const std::vector<SessionTimes> kSessions = {{93000, 113000}, {130000, 150000}};
    return kSessions;
}

int Calendar::MarketDay(time_t t) const
{
    const int today = LocalDate(t);
    // A Monday at 07:59 still counts as the Friday before, if that was a trading day; so does a
    // weekend.
    if (IsTradingDay(today) && t >= LocalTime(today, kDayStart))
        return today;
    return PrevTradingDay(today);
}

} // namespace exsim

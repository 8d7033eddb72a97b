/*
 * Checks the text forms of prices, plain floats, averages, integers and local dates, and the split
 * of a second count into calendar fields. Results are compared as exact strings or numbers. Two
 * parts of the environment matter: one test swaps the global locale for a while, and the local
 * date test expects a runner in UTC+8.
 */
#include "protocol/CalendarTime.h"
#include "protocol/ValueText.h"

#include <gtest/gtest.h>

#include <locale>
#include <string>
#include <cmath>
#include <limits>

using namespace protocol;

TEST(ValueText, PriceFloatAndAverageTable)
{
    struct Case {
        float x;
        const char* price;
        const char* floatText;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Prices are cut, not rounded: 12.999 gives 12.99. Yet 0.999999 gives 1.00, so a value that
    // close to the next hundredth counts as having reached it. NaN and the infinities become 0.00
    // as prices, while FloatText names them.
    const Case cases[] = {
        {12.345f, "12.34", "12.345"},
        {0.999999f, "1.00", "0.999999"},
        {12.999f, "12.99", "12.999"},
        {-12.345f, "-12.34", "-12.345"},
        {-0.004f, "0.00", "-0.004"},      // never "-0.00"
        {30000000.0f, "30000000.00", "3e+07"}, // past what 32-bit hundredths hold
        {12.5f, "12.50", "12.5"},
        {0.1f, "0.10", "0.1"},
        {0.0f, "0.00", "0"},
        {nan, "0.00", "nan"},
        {inf, "0.00", "inf"},
        {-inf, "0.00", "-inf"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PriceText(c.x), c.price) << c.x;
        EXPECT_EQ(FloatText(c.x), c.floatText) << c.x;
    }
    // The largest floats still print in fixed notation with two decimals.
    const std::string big = PriceText(3.0e38f);
    EXPECT_EQ(big.size(), 42u) << big;
    EXPECT_NEAR(std::stod(big) / 3.0e38, 1.0, 1e-7) << big;
    EXPECT_EQ(big.substr(big.size() - 3), ".00");
    EXPECT_EQ(AverageText(2468.0f, 200.0f), "12.34");
    EXPECT_EQ(AverageText(2468.0f, 0.0f), "0");
    EXPECT_EQ(AverageText(0.0f, -0.0f), "0");
}

namespace {
struct CommaDecimals : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    // One byte of value 3: digits go in groups of three, so a stream using this locale would print
    // 1234567 as 1.234.567.
    std::string do_grouping() const override { return "\3"; }
};
} // namespace

TEST(ValueText, NumbersIgnoreTheUserLocale)
{
    // A global locale with decimal commas and grouping (as a user's may be)
    // must not reach the wire texts.
    const std::locale previous = std::locale::global(std::locale(std::locale::classic(), new CommaDecimals));
    EXPECT_EQ(PriceText(1234567.5f), "1234567.50");
    EXPECT_EQ(FloatText(0.25f), "0.25");
    EXPECT_EQ(FloatText(1234.5f), "1234.5");
    EXPECT_EQ(SignedText(-1234567), "-1234567");
    EXPECT_EQ(UnsignedText(4294967295u), "4294967295");
    // The global locale belongs to the whole process, so it must be put back for later tests. The
    // checks above are EXPECT, which carry on after a failure, so this line is still reached.
    std::locale::global(previous);
}

TEST(ValueText, LocalDateAndTimeOfTimeValues)
{
    // The test runner's zone is UTC+8.
    struct Case {
        int32_t t;
        const char* date;
        const char* time;
        const char* year;
    };
    // Times have no leading zero: 0 is 08:00:00 in UTC+8 and prints as 80000. The third value is
    // the last second of 29 February there.
    const Case cases[] = {
        {0, "19700101", "80000", "1970"},
        {1331775005, "20120315", "93005", "2012"},
        {1709222399, "20240229", "235959", "2024"},
        {-1, "0", "0", "0"}, // all 32 bits set: refused
        {std::numeric_limits<int32_t>::min(), "0", "0", "0"},
    };
    for (const Case& c : cases) {
        const DateTimeText dt = LocalDateTimeText(c.t);
        EXPECT_EQ(dt.date, c.date) << c.t;
        EXPECT_EQ(dt.time, c.time) << c.t;
        EXPECT_EQ(LocalYearText(c.t), c.year) << c.t;
    }
}

TEST(CalendarTime, ZoneCodesAndGregorianFields)
{
    // Above 12 the offset is 12 minus the code, so 13 is -1 and 23 is -11; 24 and -3 are out of
    // range and give 0.
    const std::pair<int, int> zones[] = {{0, 0}, {1, 1}, {8, 8}, {12, 12}, {13, -1}, {23, -11}, {24, 0}, {-3, 0}};
    for (auto [code, hours] : zones)
        EXPECT_EQ(TimeZoneHourOffset(code), hours) << code;

    struct Case {
        int64_t seconds;
        int year, month, day, hour, minute, second;
    };
    // The input is 64-bit because the last sum, 2147483647 + 43200, no longer fits in 32 bits.
    const Case cases[] = {
        {0, 1970, 1, 1, 0, 0, 0},
        {1325376000 + 8 * 3600, 2012, 1, 1, 8, 0, 0},
        {1356955200 + 8 * 3600, 2012, 12, 31, 20, 0, 0}, // day 366 of a leap year
        {1709222399, 2024, 2, 29, 15, 59, 59},
        {951782400, 2000, 2, 29, 0, 0, 0},
        {int64_t{2147483647} + 12 * 3600, 2038, 1, 19, 15, 14, 7},
    };
    for (const Case& c : cases) {
        std::tm t{};
        ASSERT_TRUE(SecondsToCalendar(c.seconds, &t)) << c.seconds;
        EXPECT_EQ(t.tm_year + 1900, c.year) << c.seconds;
        EXPECT_EQ(t.tm_mon + 1, c.month) << c.seconds;
        EXPECT_EQ(t.tm_mday, c.day) << c.seconds;
        EXPECT_EQ(t.tm_hour, c.hour) << c.seconds;
        EXPECT_EQ(t.tm_min, c.minute) << c.seconds;
        EXPECT_EQ(t.tm_sec, c.second) << c.seconds;
    }
    std::tm t{};
    t.tm_mday = 5;
    // A refused count also clears the output: the 5 set above is gone, and all-zero fields read as
    // year 1900, month 1, day 0, hence 19000100.
    EXPECT_FALSE(SecondsToCalendar(-1, &t));
    EXPECT_EQ(DateNumber(t), 19000100u);
    EXPECT_EQ(TimeNumber(t), 0u);
}

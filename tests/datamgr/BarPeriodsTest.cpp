// Calendar and clock arithmetic of bar requests: weekdays and weeks checked
// against the standard calendar over every day the helpers accept, period
// alignment, period ends across midnight and year ends, and request ranges.
#include "datamgr/BarPeriods.h"

#include "common/QuotaDataRequest.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

using namespace std::chrono;

// Checks the date and time helpers on integers written as year-month-day and hour-minute-second,
// first against std::chrono for each day of two centuries and then with tables of chosen cases.
// ToDate turns a chrono date into that integer form, so the expected values come from the library
// and not from the helpers themselves. The clock tests cover which period lengths are served and
// how a moment moves to a period boundary, with an empty optional for input that cannot be used.
// The request tests build on both and pass today and the current time as arguments, so results do
// not depend on when they run.
int ToDate(year_month_day d)
{
    // The chrono month and day types convert explicitly to unsigned only, hence the double cast.
    return static_cast<int>(d.year()) * 10000 + static_cast<int>(static_cast<unsigned>(d.month())) * 100 +
           static_cast<int>(static_cast<unsigned>(d.day()));
}

TEST(Calendar, EveryDayFrom1900To2100AgreesWithTheStandardCalendar)
{
    // The end is called lastDay because the loop also uses std::chrono's last, which a variable of
    // that name would hide.
    const sys_days first = sys_days{year{1900} / January / 1};
    const sys_days lastDay = sys_days{year{2100} / December / 31};
    // Seeded with the week of 31 Dec 1899, a day that IsValidDate rejects, so WeekNumber has to
    // work one day below the accepted range.
    int previousWeek = WeekNumber(ToDate(year_month_day{first - days{1}}));
    for (sys_days day = first; day <= lastDay; day += days{1}) {
        const int date = ToDate(year_month_day{day});
        const int dow = static_cast<int>(weekday{day}.c_encoding()); // 0 Sunday
        // ASSERT ends the test at the first wrong day; EXPECT could print a message for each of
        // more than seventy thousand days.
        ASSERT_TRUE(IsValidDate(date)) << date;
        ASSERT_EQ(DayOfWeek(date), dow) << date;
        // Weeks run Sunday to Saturday and never skip or repeat across year ends.
        const int week = WeekNumber(date);
        // The number grows by one on each Sunday and stays the same on other days, so comparing
        // week numbers is enough to group bars, even over New Year.
        ASSERT_EQ(week, previousWeek + (dow == 0 ? 1 : 0)) << date;
        previousWeek = week;
        ASSERT_EQ(AlignDateToPeriod(QRT_WEEK, 0, date), ToDate(year_month_day{day - days{dow}})) << date;
        // The end of a week may lie outside the accepted years: 31 Dec 2100 is a Friday and aligns
        // to 1 Jan 2101. In the same way 1 Jan 1900, a Monday, aligns back to 31 Dec 1899.
        ASSERT_EQ(AlignDateToPeriod(QRT_WEEK, 1, date), ToDate(year_month_day{day + days{6 - dow}})) << date;
        const year_month_day ymd{day};
        ASSERT_EQ(AlignDateToPeriod(QRT_MONTH, 1, date), ToDate(year_month_day{ymd.year() / ymd.month() / last}))
            << date;
    }
}

TEST(Calendar, WeekNumbersStartAtTheFirstHistoryDay)
{
    struct Case {
        int date;
        int weekday;
        int week;
    };
    // Week 0 ends on Saturday 1 Jan 2011, so 2 Jan starts week 1. Below that the count goes on to
    // -1, which a division rounding towards zero would fold into week 0.
    const Case cases[] = {
        {20110101, 6, 0},  {20110102, 0, 1},  {20110108, 6, 1}, {20110109, 0, 2},
        {20101226, 0, 0},  {20101225, 6, -1}, // weeks before 2011 stay in order
        {20111231, 6, 52}, {20120101, 0, 53},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DayOfWeek(c.date), c.weekday) << c.date;
        EXPECT_EQ(WeekNumber(c.date), c.week) << c.date;
    }
    // Zeller's result is a weekday even for values that are no date at all.
    for (int garbage : {-1, 0, 20131399, 99999999, 2147483647, -2147483647}) {
        EXPECT_GE(DayOfWeek(garbage), 0) << garbage;
        EXPECT_LE(DayOfWeek(garbage), 6) << garbage;
    }
}

TEST(Calendar, DatesAndTimesAreCheckedAgainstTheCalendar)
{
    struct Case {
        int value;
        bool valid;
    };
    // -1 is accepted because requests use it for today, while 0 and -2 are not. 1900 and 2100
    // divide by four but are no leap years; 2000 is one.
    const Case dates[] = {
        {-1, true},        {20120229, true},  {20130229, false}, {20130431, false}, {20130430, true},
        {20131231, true},  {20131232, false}, {20131301, false}, {20130001, false}, {20130100, false},
        {19000101, true},  {18991231, false}, {21001231, true},  {21010101, false}, {20000229, true},
        {19000229, false}, {21000229, false}, {0, false},        {-2, false},       {2147483647, false},
    };
    for (const Case& c : dates)
        EXPECT_EQ(IsValidDate(c.value), c.valid) << c.value;
    // -1 is accepted here as well and stands for the current time. Hours, minutes and seconds are
    // checked separately, so 126000 fails for its 60 minutes and 240000 for its hour.
    const Case times[] = {
        {-1, true},      {0, true},       {235959, true},  {240000, false}, {126000, false},
        {120060, false}, {-5, false},     {93000, true},   {999999, false},
    };
    for (const Case& c : times)
        EXPECT_EQ(IsValidTime(c.value), c.valid) << c.value;

    // Both indexes count from zero: August is 7, and 7 / 3 gives quarter 2.
    EXPECT_EQ(MonthIndex(20130805), 7);
    EXPECT_EQ(QuarterIndex(20130805), 2);
    EXPECT_EQ(QuarterIndex(20131231), 3);
    EXPECT_EQ(MonthIndex(20131305), -1);
    // -1 passes IsValidDate but names no month, so it gets the same -1 as a damaged date.
    EXPECT_EQ(QuarterIndex(-1), -1);
}

TEST(Calendar, DatesAlignToTheirPeriods)
{
    struct Case {
        int barType;
        int side;
        int date;
        int aligned;
    };
    // Side 0 gives the first day of the period and side 1 the last. Weeks may leave the year:
    // Wednesday 1 Jan 2014 belongs to the week from 29 Dec 2013 to 4 Jan 2014.
    const Case cases[] = {
        {QRT_WEEK, 0, 20140101, 20131229},    {QRT_WEEK, 1, 20140101, 20140104},
        {QRT_WEEK, 0, 20110101, 20101226},    {QRT_WEEK, 0, 20180101, 20171231},
        {QRT_WEEK, 1, 20141229, 20150103},    {QRT_MONTH, 1, 20120215, 20120229},
        {QRT_MONTH, 1, 20130215, 20130228},   {QRT_MONTH, 0, 20130215, 20130201},
        {QRT_MONTH, 1, 21000215, 21000228},   {QRT_QUARTER, 0, 20130805, 20130701},
        {QRT_QUARTER, 1, 20130805, 20130930}, {QRT_QUARTER, 1, 20130101, 20130331},
        {QRT_QUARTER, 1, 20131115, 20131231}, {QRT_YEAR, 0, 20130805, 20130101},
        {QRT_YEAR, 1, 20130805, 20131231},
        // Left as they are: other bar types, other sides, values that are no date.
        {QRT_DAY, 0, 20130805, 20130805},     {QRT_DAY_N, 1, 20130805, 20130805},
        {QRT_MONTH, 2, 20130805, 20130805},   {QRT_MONTH, 1, 20130230, 20130230},
        {QRT_WEEK, 0, -1, -1},                {QRT_YEAR, 1, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AlignDateToPeriod(c.barType, c.side, c.date), c.aligned)
            << c.barType << " side " << c.side << " " << c.date;
}

TEST(Clock, OnlyPeriodsThatDivideTheHourAreServed)
{
    // These are all the divisors of 60. With them each hour starts a new period, so alignment
    // needs only the minutes within the hour.
    for (int n : {1, 2, 3, 4, 5, 6, 10, 12, 15, 20, 30, 60}) {
        EXPECT_EQ(BarPeriodMinutes(QRT_MIN_N, n), n);
        EXPECT_TRUE(AddMinutes(n, {20130614, 93000}).has_value()) << n;
        EXPECT_TRUE(AlignTimeToPeriod(n, 1, {20130614, 93000}).has_value()) << n;
    }
    // Whole multiples of an hour, such as 120 and 1440, are refused too. The last value is the
    // smallest int, written as a subtraction because 2147483648 does not fit an int literal.
    for (int n : {0, -5, 7, 45, 59, 90, 120, 1440, -2147483647 - 1}) {
        EXPECT_EQ(BarPeriodMinutes(QRT_MIN_N, n), 0) << n;
        EXPECT_FALSE(AddMinutes(n, {20130614, 93000}).has_value()) << n;
        EXPECT_FALSE(AlignTimeToPeriod(n, 0, {20130614, 93000}).has_value()) << n;
    }
    // The second argument matters for QRT_MIN_N only: these types ignore the 7, which would be
    // refused there. Types that are not minute bars give 1, so a non-zero result does not mean a
    // minute type.
    const int fixed[][2] = {{QRT_MIN1, 1},  {QRT_MIN5, 5},  {QRT_MIN15, 15}, {QRT_MIN30, 30},
                            {QRT_MIN60, 60}, {QRT_DAY, 1},   {QRT_YEAR, 1},   {QRT_DAY_N, 1},
                            {QRT_TICKS, 1},  {QRT_DEALS, 1}, {-3, 1}};
    for (const auto& [type, minutes] : fixed)
        EXPECT_EQ(BarPeriodMinutes(type, 7), minutes) << type;

    IPCS_QUOTA_DATA_REQUEST request;
    request.requestType = QRT_MIN_N;
    request.N = 20;
    EXPECT_EQ(BarPeriodMinutes(request), 20);
    // Zero is the sign for a period that is not served, so a caller has to test for it before
    // dividing by the result.
    request.N = 0;
    EXPECT_EQ(BarPeriodMinutes(request), 0);
}

TEST(Clock, PeriodEndsCarryIntoTheNextHourDayMonthAndYear)
{
    struct Case {
        int minutes;
        BarStamp from;
        BarStamp to;
    };
    // The result is the next period end, not the time plus the minutes: 09:57 with 5 gives 10:00,
    // not 10:02. A time already on a boundary moves a full period, so 23:00 with 60 gives midnight
    // of the next day.
    const Case cases[] = {
        {30, {20131231, 233000}, {20140101, 0}},    {5, {20130131, 95700}, {20130131, 100000}},
        {15, {20120228, 234500}, {20120229, 0}},    {15, {20130228, 235959}, {20130301, 0}},
        {60, {20130615, 104500}, {20130615, 110000}}, {1, {20130615, 105959}, {20130615, 110000}},
        {60, {20130430, 230000}, {20130501, 0}},    {12, {20130615, 0}, {20130615, 1200}},
        {20, {20130615, 94500}, {20130615, 100000}},
    };
    for (const Case& c : cases) {
        const auto to = AddMinutes(c.minutes, c.from);
        ASSERT_TRUE(to.has_value()) << c.from.date << " " << c.from.time;
        EXPECT_EQ(*to, c.to) << c.minutes << " from " << c.from.date << " " << c.from.time;
    }
    // A -1 that the validity checks let through is refused here, since arithmetic needs a real
    // date and time.
    for (BarStamp bad : {BarStamp{20130615, 246000}, BarStamp{20130615, -1}, BarStamp{20130230, 100000},
                         BarStamp{-1, 100000}, BarStamp{0, 0}})
        EXPECT_FALSE(AddMinutes(5, bad).has_value()) << bad.date << " " << bad.time;
}

TEST(Clock, TimesAlignToTheStartOrEndOfTheirPeriod)
{
    struct Case {
        int minutes;
        int side;
        BarStamp from;
        BarStamp to;
    };
    // Side 0 goes back to the start and leaves a time on a boundary where it is. Side 1 goes to
    // the end, which lies after the given time even on a boundary: 09:55 with 5 gives 10:00.
    const Case cases[] = {
        {15, 0, {20130614, 93742}, {20130614, 93000}},  {15, 1, {20130614, 93742}, {20130614, 94500}},
        {5, 1, {20130614, 95500}, {20130614, 100000}},  {60, 0, {20130614, 0}, {20130614, 0}},
        {30, 1, {20131231, 235000}, {20140101, 0}},     {1, 0, {20130614, 235959}, {20130614, 235900}},
        {60, 1, {20130614, 235959}, {20130615, 0}},
    };
    for (const Case& c : cases) {
        const auto to = AlignTimeToPeriod(c.minutes, c.side, c.from);
        ASSERT_TRUE(to.has_value()) << c.from.time;
        EXPECT_EQ(*to, c.to) << c.minutes << " side " << c.side << " " << c.from.date << " " << c.from.time;
    }
    EXPECT_FALSE(AlignTimeToPeriod(5, 0, {20130614, -1}).has_value());
    EXPECT_FALSE(AlignTimeToPeriod(5, 1, {20130614, 250000}).has_value());

    // The result is signed, negative when the second moment is earlier. From 28 Feb to 1 Mar 2012
    // it is two days, because that year has a 29 Feb.
    EXPECT_EQ(MinutesBetween({20131231, 233000}, {20140101, 3000}), 60);
    EXPECT_EQ(MinutesBetween({20140101, 3000}, {20131231, 233000}), -60);
    EXPECT_EQ(MinutesBetween({20120228, 0}, {20120301, 0}), 2 * 1440);
    EXPECT_FALSE(MinutesBetween({20130230, 0}, {20130301, 0}).has_value());
}

IPCS_QUOTA_DATA_REQUEST Request(int barType, int timeType, int startDate, int endDate, int startTime = 0,
                                int endTime = 0)
{
    IPCS_QUOTA_DATA_REQUEST request;
    request.requestType = barType;
    request.requestTimeType = timeType;
    request.startDate = startDate;
    request.endDate = endDate;
    request.startTime = startTime;
    request.endTime = endTime;
    return request;
}

// Dates are first widened to whole periods and then cut to the span from 1 Jan 2011 to today, so
// the ends of a range need not be period boundaries.
TEST(RequestRange, DatesAreAlignedAndKeptWithinHistoryAndToday)
{
    constexpr int today = 20130615;
    struct Case {
        const char* what;
        IPCS_QUOTA_DATA_REQUEST request;
        std::optional<RequestRange> range;
    };
    // In the first case the start of the week lies in December 2010 and is raised to 20110101. The
    // year case widens 1 Mar to 31 Dec 2013 and is cut back to 15 June. With QTT_UP_TO_END the
    // start date is not checked, so 0 is accepted; an unknown time type returns even 5 and 6
    // untouched.
    const Case cases[] = {
        {"weeks from December 2010 into the future", Request(QRT_WEEK, QTT_RANGE, 20101215, 20991231),
         RequestRange{20110101, today}},
        {"months of a past range", Request(QRT_MONTH, QTT_RANGE, 20120215, 20120315), RequestRange{20120201, 20120331}},
        {"quarters from a start", Request(QRT_QUARTER, QTT_FROM_START, 20120815, 20000101), RequestRange{20120701, today}},
        {"up to today", Request(QRT_DAY, QTT_UP_TO_END, 20120101, -1), RequestRange{20110101, today}},
        {"weeks up to a past date", Request(QRT_WEEK, QTT_UP_TO_END, 0, 20130101), RequestRange{20110101, 20130105}},
        {"years up to this year", Request(QRT_YEAR, QTT_UP_TO_END, 0, 20130301), RequestRange{20110101, today}},
        {"-1 stands for today on both ends", Request(QRT_MONTH, QTT_RANGE, -1, -1), RequestRange{20130601, today}},
        {"unknown time type keeps the dates", Request(QRT_DAY, 7, 5, 6), RequestRange{5, 6}},
        {"range with a bad start", Request(QRT_DAY, QTT_RANGE, 20130230, 20130301), std::nullopt},
        {"range with a bad end", Request(QRT_DAY, QTT_RANGE, 20130201, 20131301), std::nullopt},
        {"from a bad start", Request(QRT_DAY, QTT_FROM_START, 0, 20130301), std::nullopt},
        {"up to a bad end", Request(QRT_DAY, QTT_UP_TO_END, 20130101, 21010101), std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetRequestDateRange(c.request, today), c.range) << c.what;

    // Today itself has to be a real date. -1 cannot be used for it, as it would have to be
    // replaced by today again.
    for (int badToday : {-1, 0, 20130230})
        EXPECT_FALSE(GetRequestDateRange(Request(QRT_DAY, QTT_UP_TO_END, 0, -1), badToday).has_value()) << badToday;
}

TEST(RequestRange, TimesFollowTheTimeType)
{
    constexpr int now = 101500;
    // The clock is part of each case so that one of them can pass -1, a clock that is not known,
    // and expect no range.
    struct Case {
        const char* what;
        IPCS_QUOTA_DATA_REQUEST request;
        int now;
        std::optional<RequestRange> range;
    };
    // Unlike dates, an explicit end is not cut to the present: 143000 stays although now is
    // 101500. An open start becomes 0 and an open end becomes now, and QTT_UP_TO_END begins at 0
    // whatever start was given. The end of 99 is refused because it means 99 seconds.
    const Case cases[] = {
        {"range", Request(QRT_MIN5, QTT_RANGE, 0, 0, 93000, 113000), now, RequestRange{93000, 113000}},
        {"range open at both ends", Request(QRT_MIN5, QTT_RANGE, 0, 0, -1, -1), now, RequestRange{0, now}},
        {"range with a bad start", Request(QRT_MIN5, QTT_RANGE, 0, 0, 250000, 113000), now, std::nullopt},
        {"range with a bad end", Request(QRT_MIN5, QTT_RANGE, 0, 0, 93000, 126000), now, std::nullopt},
        {"from a start", Request(QRT_MIN5, QTT_FROM_START, 0, 0, 93000, 0), now, RequestRange{93000, now}},
        {"from a start without a clock", Request(QRT_MIN5, QTT_FROM_START, 0, 0, 93000, 0), -1, std::nullopt},
        {"up to now", Request(QRT_MIN5, QTT_UP_TO_END, 0, 0, 93000, -1), now, RequestRange{0, now}},
        {"up to an end", Request(QRT_MIN5, QTT_UP_TO_END, 0, 0, 93000, 143000), now, RequestRange{0, 143000}},
        {"up to a bad end", Request(QRT_MIN5, QTT_UP_TO_END, 0, 0, 0, 99), now, std::nullopt},
        {"unknown time type keeps the times", Request(QRT_MIN5, 9, 0, 0, 7, 8), now, RequestRange{7, 8}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetRequestTimeRange(c.request, c.now), c.range) << c.what;
}

} // namespace

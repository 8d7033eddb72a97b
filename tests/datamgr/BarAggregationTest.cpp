// Bar building: day bars grouped across two years with the unfinished group
// parked between calls, the limit, minute bars over trading sections with a
// lunch break, trimming, and today's bar from the live quote.
#include "datamgr/BarAggregation.h"

#include "datamgr/BarPeriods.h"

#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <vector>

namespace {

// Hand-made records go through the bar builders and the lists that come back are compared with
// literal values. The day-bar tests mostly share two yearly lists, calling AggregateDayBars once
// per year and then FinishParkedGroup where a group is still open. The same DayAggregation and
// result list must be passed to each of these calls, because the open group's bar sits in the list
// while its day count sits in the state. The minute-bar tests also check what is left of the
// sections and ticks, since the builder takes out what it has handled. DayBar derives money and
// the price limits from volume and open, so a grouped bar shows which days it summed and which day
// opened it.
QuoteBar DayBar(int date, float open, float high, float low, float close, float average, float volume)
{
    QuoteBar bar;
    ClearRecord(bar);
    bar.date = date;
    bar.max_rise = open * 1.1f;
    bar.max_fall = open * 0.9f;
    bar.open = open;
    bar.high = high;
    bar.low = low;
    bar.close = close;
    bar.average = average;
    bar.volume = volume;
    bar.money = volume * 10;
    bar.hold = 1;
    bar.buy_num = 2;
    bar.sell_num = 3;
    return bar;
}

// Two years of day bars: late 2012 (Wed 28 Nov, Fri 30 Nov, Mon 3 Dec, Mon 31
// Dec) and early 2013 (Wed 2 Jan, Thu 31 Jan, Fri 1 Feb). 31 Dec and 2 Jan
// share a week; 31 Jan and 1 Feb share another.
BarList Year2012()
{
    // The volumes rise in steps of ten over both years, so a group's total tells its members: 90
    // for the week across the year end is 40 + 50, and 70 for December is 30 + 40.
    return {DayBar(20121128, 1, 5, 0.5f, 2, 2, 10), DayBar(20121130, 2, 3, 1, 3, 3, 20),
            DayBar(20121203, 3, 9, 2, 4, 4, 30), DayBar(20121231, 4, 6, 1.5f, 5, 6, 40)};
}
BarList Year2013()
{
    // The list is in ascending order, like the one for 2012, and stays so even when the
    // aggregation walks from the newest bar to the oldest.
    return {DayBar(20130102, 5, 7, 4, 6, 6, 50), DayBar(20130131, 6, 8, 3, 7, 8, 60),
            DayBar(20130201, 7, 9, 6, 8, 8, 70)};
}

// One expected bar. Money, order counts and price limits are not compared here; the tests that
// care about them check those fields on a single bar.
struct Expected {
    int date;
    float open;
    float high;
    float low;
    float close;
    float average;
    float volume;
};

void ExpectBars(const BarList& bars, const std::vector<Expected>& expected, const char* what)
{
    // A size mismatch must end the helper, or the iterator below could run past the end of the
    // bars. The ASSERT returns from this function only, so the calling test goes on.
    ASSERT_EQ(bars.size(), expected.size()) << what;
    auto bar = bars.begin();
    for (const Expected& e : expected) {
        SCOPED_TRACE(testing::Message() << what << ", bar of " << e.date);
        EXPECT_EQ(bar->date, e.date);
        EXPECT_FLOAT_EQ(bar->open, e.open);
        EXPECT_FLOAT_EQ(bar->high, e.high);
        EXPECT_FLOAT_EQ(bar->low, e.low);
        EXPECT_FLOAT_EQ(bar->close, e.close);
        EXPECT_FLOAT_EQ(bar->average, e.average);
        EXPECT_FLOAT_EQ(bar->volume, e.volume);
        ++bar;
    }
}

// The reply builder's walk: one call per year, then the parked group finished.
BarList AggregateTwoYears(int barType, int direction, DayAggregation& state, int limit = 0)
{
    // Direction 0 starts with the older year and direction 1 with the newer one. The years must
    // arrive in walking order, or the parked group would meet a year that does not adjoin it.
    BarList first = direction == 0 ? Year2012() : Year2013();
    BarList second = direction == 0 ? Year2013() : Year2012();
    BarList result;
    // EXPECT is used because a fatal ASSERT works only in functions returning void, and this one
    // returns the list.
    EXPECT_EQ(AggregateDayBars(barType, direction, limit, 20110101, 20131231, first, result, state),
              AggregateResult::SourceUsed);
    EXPECT_TRUE(first.empty());
    EXPECT_EQ(AggregateDayBars(barType, direction, limit, 20110101, 20131231, second, result, state),
              AggregateResult::SourceUsed);
    EXPECT_TRUE(second.empty());
    // After the last year no later bar can close the open group, so it is closed here. Without
    // this its average would still be the sum of its days.
    FinishParkedGroup(direction, result, state);
    EXPECT_EQ(state.groupCount, 0);
    return result;
}

// Each case runs both years through one bar type and direction. Apart from dates the two
// directions must agree: open comes from the oldest day, close from the newest, high and low are
// the extremes, and volume is the sum.
TEST(AggregateDayBars, GroupsAcrossTwoYearsInBothDirections)
{
    struct Case {
        const char* what;
        int barType;
        int direction;
        std::vector<Expected> bars;
    };
    // The averages are plain means over the days of a group, not weighted by volume. The last
    // quarter of 2012 gives (2 + 3 + 4 + 6) / 4 = 3.75, and the first of 2013 gives (6 + 8 + 8) /
    // 3 = 22 / 3.
    const Case cases[] = {
        {"months ascending", QRT_MONTH, 0,
         {{20121128, 1, 5, 0.5f, 3, 2.5f, 30},
          {20121203, 3, 9, 1.5f, 5, 5, 70},
          {20130102, 5, 8, 3, 7, 7, 110},
          {20130201, 7, 9, 6, 8, 8, 70}}},
        // Taken newest first, a group is dated by its newest bar and closes where that bar closed.
        {"months descending", QRT_MONTH, 1,
         {{20121130, 1, 5, 0.5f, 3, 2.5f, 30},
          {20121231, 3, 9, 1.5f, 5, 5, 70},
          {20130131, 5, 8, 3, 7, 7, 110},
          {20130201, 7, 9, 6, 8, 8, 70}}},
        {"weeks ascending, one week across the year end", QRT_WEEK, 0,
         {{20121128, 1, 5, 0.5f, 3, 2.5f, 30},
          {20121203, 3, 9, 2, 4, 4, 30},
          {20121231, 4, 7, 1.5f, 6, 6, 90},
          {20130131, 6, 9, 3, 8, 8, 130}}},
        {"weeks descending", QRT_WEEK, 1,
         {{20121130, 1, 5, 0.5f, 3, 2.5f, 30},
          {20121203, 3, 9, 2, 4, 4, 30},
          {20130102, 4, 7, 1.5f, 6, 6, 90},
          {20130201, 6, 9, 3, 8, 8, 130}}},
        {"quarters ascending", QRT_QUARTER, 0,
         {{20121128, 1, 9, 0.5f, 5, 3.75f, 100}, {20130102, 5, 9, 3, 8, 22.0f / 3, 180}}},
        // A year bar is dated by its newest day in both directions.
        {"years ascending", QRT_YEAR, 0,
         {{20121231, 1, 9, 0.5f, 5, 3.75f, 100}, {20130201, 5, 9, 3, 8, 22.0f / 3, 180}}},
        {"years descending", QRT_YEAR, 1,
         {{20121231, 1, 9, 0.5f, 5, 3.75f, 100}, {20130201, 5, 9, 3, 8, 22.0f / 3, 180}}},
        {"days", QRT_DAY, 0,
         {{20121128, 1, 5, 0.5f, 2, 2, 10},
          {20121130, 2, 3, 1, 3, 3, 20},
          {20121203, 3, 9, 2, 4, 4, 30},
          {20121231, 4, 6, 1.5f, 5, 6, 40},
          {20130102, 5, 7, 4, 6, 6, 50},
          {20130131, 6, 8, 3, 7, 8, 60},
          {20130201, 7, 9, 6, 8, 8, 70}}},
    };
    for (const Case& c : cases) {
        // Each case needs a fresh state, since the count of produced bars and the open group carry
        // over from call to call.
        DayAggregation state;
        const BarList bars = AggregateTwoYears(c.barType, c.direction, state);
        ExpectBars(bars, c.bars, c.what);
        // The count includes the group closed by FinishParkedGroup, so at the end it equals the
        // length of the list.
        EXPECT_EQ(state.produced, static_cast<int>(c.bars.size())) << c.what;
    }

    // The sums of a group and what it keeps from its opening bar.
    DayAggregation state;
    const BarList weeks = AggregateTwoYears(QRT_WEEK, 0, state);
    // The third week joins 31 Dec and 2 Jan. Its money is 400 + 500 = 900, its order counts are 2
    // + 2 and 3 + 3, and its price limits are those of 31 Dec, which opened at 4.
    const QuoteBar& acrossYearEnd = *std::next(weeks.begin(), 2);
    EXPECT_FLOAT_EQ(acrossYearEnd.money, 900);
    EXPECT_FLOAT_EQ(acrossYearEnd.buy_num, 4);
    EXPECT_FLOAT_EQ(acrossYearEnd.sell_num, 6);
    EXPECT_FLOAT_EQ(acrossYearEnd.max_rise, 4 * 1.1f);
    EXPECT_FLOAT_EQ(acrossYearEnd.max_fall, 4 * 0.9f);
}

// Looks at the state between two calls, which the two-year walk above never shows. A group is
// closed only when a bar of another period arrives, so the last one of a year stays open.
TEST(AggregateDayBars, TheUnfinishedGroupIsParkedAndResumed)
{
    BarList source = Year2012();
    BarList result;
    DayAggregation state;
    ASSERT_EQ(AggregateDayBars(QRT_MONTH, 0, 0, 20110101, 20131231, source, result, state),
              AggregateResult::SourceUsed);
    // November is finished; December waits for the next year with its average still a sum.
    ExpectBars(result, {{20121128, 1, 5, 0.5f, 3, 2.5f, 30}, {20121203, 3, 9, 1.5f, 5, 10, 70}}, "after 2012");
    // Two December days are in the open group. Its bar is already in the result list but is not
    // counted as produced, so a caller that counts list entries gets one more than the state does.
    EXPECT_EQ(state.groupCount, 2);
    EXPECT_EQ(state.produced, 1);

    source = Year2013();
    ASSERT_EQ(AggregateDayBars(QRT_MONTH, 0, 0, 20110101, 20131231, source, result, state),
              AggregateResult::SourceUsed);
    // December comes out finished, divided by its own two days, before January.
    EXPECT_FLOAT_EQ(std::next(result.begin())->average, 5);
    EXPECT_EQ(std::next(result.begin(), 2)->date, 20130102);
    // February now waits with its single day, while November, December and January make up the
    // three produced bars.
    EXPECT_EQ(state.groupCount, 1);
    EXPECT_EQ(state.produced, 3);
}

// The limit counts finished groups over both calls. The first call finishes two weeks and parks
// the third; in the second, 2 Jan joins it and 31 Jan closes it, which makes three.
TEST(AggregateDayBars, TheLimitStopsWithTheBarInHandLeft)
{
    DayAggregation state;
    BarList source = Year2012();
    BarList result;
    ASSERT_EQ(AggregateDayBars(QRT_WEEK, 0, 3, 20110101, 20131231, source, result, state),
              AggregateResult::SourceUsed);
    source = Year2013();
    ASSERT_EQ(AggregateDayBars(QRT_WEEK, 0, 3, 20110101, 20131231, source, result, state),
              AggregateResult::LimitReached);
    EXPECT_EQ(state.produced, 3);
    // Nothing is open after the stop, because the bar that would start the next group was not
    // taken. A later call can therefore begin with it.
    EXPECT_EQ(state.groupCount, 0);
    ASSERT_EQ(result.size(), 3u);
    EXPECT_FLOAT_EQ(result.back().average, 6); // the week across the year end, finished
    ASSERT_EQ(source.size(), 2u);
    EXPECT_EQ(source.front().date, 20130131); // the bar that opened the fourth week

    // Days: the bar that reaches the limit is used; older ones stay when walking back.
    DayAggregation days;
    source = Year2013();
    result.clear();
    // Walking back takes 1 Feb and then 31 Jan, yet the result is in ascending order, so each
    // older bar is placed in front of those already there.
    ASSERT_EQ(AggregateDayBars(QRT_DAY, 1, 2, 20110101, 20131231, source, result, days),
              AggregateResult::LimitReached);
    ASSERT_EQ(result.size(), 2u);
    EXPECT_EQ(result.front().date, 20130131);
    EXPECT_EQ(result.back().date, 20130201);
    ASSERT_EQ(source.size(), 1u);
    EXPECT_EQ(source.front().date, 20130102);

    // A year bar that reaches the limit says so.
    DayAggregation years;
    source = Year2013();
    result.clear();
    // All three days fall into a single year bar, so a limit of one is reached although the whole
    // year was read.
    EXPECT_EQ(AggregateDayBars(QRT_YEAR, 1, 1, 20110101, 20131231, source, result, years),
              AggregateResult::LimitReached);
}

TEST(AggregateDayBars, BarsOutsideTheRangeAreTakenAndIgnored)
{
    DayAggregation state;
    BarList source = Year2012();
    BarList result;
    // Only 30 Nov and 3 Dec are in range.
    ASSERT_EQ(AggregateDayBars(QRT_DAY, 0, 0, 20121129, 20121230, source, result, state), AggregateResult::SourceUsed);
    ExpectBars(result, {{20121130, 2, 3, 1, 3, 3, 20}, {20121203, 3, 9, 2, 4, 4, 30}}, "days in range");
    EXPECT_TRUE(source.empty());

    DayAggregation months;
    source = Year2012();
    result.clear();
    ASSERT_EQ(AggregateDayBars(QRT_MONTH, 0, 0, 20121129, 20121230, source, result, months),
              AggregateResult::SourceUsed);
    FinishParkedGroup(0, result, months);
    // Each month keeps one day in range, so its values are that day's own: November has volume 20
    // rather than 30, and December has 30 rather than 70.
    ExpectBars(result, {{20121130, 2, 3, 1, 3, 3, 20}, {20121203, 3, 9, 2, 4, 4, 30}}, "months in range");

    // Year bars drop only what lies before the start; the first bar opens the year.
    DayAggregation years;
    source = Year2012();
    result.clear();
    // 28 Nov opens the bar and only 30 Nov is dropped: the volume is 10 + 30 + 40 = 80 and the
    // average (2 + 4 + 6) / 3 = 4. No FinishParkedGroup is needed, as the year bar comes out of
    // this call with its average divided.
    ASSERT_EQ(AggregateDayBars(QRT_YEAR, 0, 0, 20121201, 20121231, source, result, years), AggregateResult::SourceUsed);
    ExpectBars(result, {{20121231, 1, 9, 0.5f, 5, 4, 80}}, "year from December");
}

// January has the same month and quarter index in each year, so a comparison by index alone would
// merge the parked group of 2012 with the first bar of 2013. The year has to differ too.
TEST(AggregateDayBars, AMonthIsNeverJoinedByTheSameMonthOfAnotherYear)
{
    // A commodity that traded only in January 2012 and again from January 2013.
    BarList first = {DayBar(20120110, 1, 2, 1, 2, 2, 10), DayBar(20120120, 2, 3, 1, 3, 3, 10)};
    BarList second = {DayBar(20130105, 5, 6, 4, 5, 5, 10)};
    for (int barType : {QRT_MONTH, QRT_QUARTER}) {
        // The calls empty their sources, so each bar type works on its own copies.
        BarList a = first;
        BarList b = second;
        BarList result;
        DayAggregation state;
        AggregateDayBars(barType, 0, 0, 20110101, 20131231, a, result, state);
        AggregateDayBars(barType, 0, 0, 20110101, 20131231, b, result, state);
        FinishParkedGroup(0, result, state);
        ExpectBars(result, {{20120110, 1, 3, 1, 3, 2.5f, 20}, {20130105, 5, 6, 4, 5, 5, 10}},
                   barType == QRT_MONTH ? "months" : "quarters");
    }
}

// An empty source and an unserved request give different results: the first reports SourceEmpty,
// while the second reports SourceUsed although no bar was touched. SourceUsed alone therefore does
// not prove that the source was consumed.
TEST(AggregateDayBars, EmptySourcesOtherTypesAndDirectionsLeaveTheListsAlone)
{
    DayAggregation state;
    BarList empty;
    BarList result = {DayBar(20120101, 1, 1, 1, 1, 1, 1)};
    EXPECT_EQ(AggregateDayBars(QRT_MONTH, 0, 0, 20110101, 20131231, empty, result, state),
              AggregateResult::SourceEmpty);
    // Two bar types that day bars are not grouped into, then two directions other than 0 and 1
    // with types that are otherwise served.
    for (const auto& [barType, direction] : {std::pair{QRT_DAY_N, 0}, std::pair{QRT_MIN5, 1}, std::pair{QRT_MONTH, 2},
                                             std::pair{QRT_DAY, -1}}) {
        BarList source = Year2012();
        EXPECT_EQ(AggregateDayBars(barType, direction, 0, 20110101, 20131231, source, result, state),
                  AggregateResult::SourceUsed);
        EXPECT_EQ(source.size(), 4u) << barType << " " << direction;
        EXPECT_EQ(result.size(), 1u) << barType << " " << direction;
    }
    EXPECT_EQ(state.produced, 0);
}

// ---- minute bars ----

QuoteBar TemplateBar()
{
    // Supplies what ticks do not carry: the price limits copied into the bars, the base of hold,
    // and the open that serves as price until the first tick arrives.
    QuoteBar bar;
    ClearRecord(bar);
    bar.date = 20130614;
    bar.max_rise = 11;
    bar.max_fall = 9;
    bar.open = 10;
    bar.hold = 1000;
    return bar;
}

TickRecord Tick(int date, int time, float cur, float volume, float create = 0, float deleted = 0)
{
    TickRecord tick;
    ClearRecord(tick);
    tick.date = date;
    tick.time = time;
    tick.cur = cur;
    tick.volume = volume;
    tick.create = create;
    tick.deleted = deleted;
    return tick;
}

TradeSession Section(int startDate, int startTime, int endDate, int endTime)
{
    return {startDate, startTime, endDate, endTime, startDate};
}

// Periods of 30 minutes give five bars from 09:00 to 11:30 and three from 13:30 to 15:00. A bar is
// stamped with the end of its period, and no bar ends inside the break.
TEST(AggregateMinuteBars, PeriodsCoverEachSectionAndSkipTheLunchBreak)
{
    constexpr int d = 20130614;
    SessionList sessions = {Section(d, 90000, d, 113000), Section(d, 133000, d, 150000)};
    // Ticks are in time order and each goes to the first period whose end is not before it. So
    // 09:30:00 still belongs to the first bar, 09:30:01 to the second, and the one at 12:00 waits
    // for the bar ending at 14:00.
    TickList ticks = {
        Tick(d, 85959, 10.5f, 1, 2, 1), // before the first period end: first bar
        Tick(d, 93000, 11, 2, 5, 1),    // exactly at the period end: still the first bar
        Tick(d, 93001, 9.5f, 3),
        Tick(d, 120000, 10.2f, 1), // in the lunch break: the next period that ends
        Tick(d, 133500, 10, 1),
        Tick(d, 150500, 12, 1), // after the last section: stays
    };
    BarList bars;
    ASSERT_TRUE(AggregateMinuteBars(30, TemplateBar(), sessions, ticks, bars));
    EXPECT_TRUE(sessions.empty());
    ASSERT_EQ(ticks.size(), 1u);
    EXPECT_EQ(ticks.front().time, 150500);

    const int times[] = {93000, 100000, 103000, 110000, 113000, 140000, 143000, 150000};
    ASSERT_EQ(bars.size(), std::size(times));
    auto bar = bars.begin();
    for (int time : times) {
        EXPECT_EQ(bar->date, d);
        EXPECT_EQ(bar->time, time);
        ++bar;
    }
    const QuoteBar& first = bars.front();
    EXPECT_FLOAT_EQ(first.open, 10.5f);
    EXPECT_FLOAT_EQ(first.high, 11);
    EXPECT_FLOAT_EQ(first.low, 10.5f);
    EXPECT_FLOAT_EQ(first.close, 11);
    // The mean of the tick prices, (10.5 + 11) / 2 = 10.75. Weighting by volume would give about
    // 10.83.
    EXPECT_FLOAT_EQ(first.average, 10.75f);
    EXPECT_FLOAT_EQ(first.volume, 3);
    // Price times volume times 100 for each tick, here 1050 + 2200 = 3250.
    EXPECT_FLOAT_EQ(first.money, 10.5f * 100 + 11 * 2 * 100);
    // The create and deleted values of earlier ticks are not added up: 1000 - 5 + 1 = 996, where
    // using both ticks would give 995.
    EXPECT_FLOAT_EQ(first.hold, 1000 - 5 + 1); // from the last tick
    EXPECT_FLOAT_EQ(first.max_rise, 11);

    // An empty period repeats the previous close with nothing traded.
    const QuoteBar& quiet = *std::next(bars.begin(), 2);
    EXPECT_FLOAT_EQ(quiet.open, 9.5f);
    EXPECT_FLOAT_EQ(quiet.high, 9.5f);
    EXPECT_FLOAT_EQ(quiet.close, 9.5f);
    EXPECT_FLOAT_EQ(quiet.volume, 0);
    EXPECT_FLOAT_EQ(quiet.money, 0);
    EXPECT_FLOAT_EQ(quiet.max_rise, 11);

    // Holds the tick from the break and the one at 13:35, hence open 10.2 and volume 2. The two
    // bars after it have no ticks and repeat its close of 10 to the end of the day.
    const QuoteBar& afterLunch = *std::next(bars.begin(), 5);
    EXPECT_FLOAT_EQ(afterLunch.open, 10.2f);
    EXPECT_FLOAT_EQ(afterLunch.close, 10);
    EXPECT_FLOAT_EQ(afterLunch.volume, 2);
    EXPECT_FLOAT_EQ(bars.back().close, 10);
}

// With no ticks at all there is no previous close to repeat, so the bars stand at the template's
// open of 10.
TEST(AggregateMinuteBars, AQuietStartUsesTheTemplateAndSectionsMayCrossMidnight)
{
    SessionList sessions = {Section(20130614, 91000, 20130614, 93000)};
    TickList ticks;
    BarList bars;
    ASSERT_TRUE(AggregateMinuteBars(15, TemplateBar(), sessions, ticks, bars));
    ASSERT_EQ(bars.size(), 2u);
    EXPECT_EQ(bars.front().time, 91500); // the unaligned start falls into 09:00-09:15
    for (const QuoteBar& bar : bars) {
        EXPECT_FLOAT_EQ(bar.open, 10);
        EXPECT_FLOAT_EQ(bar.close, 10);
        EXPECT_FLOAT_EQ(bar.max_fall, 9);
        // The template's hold of 1000 is not carried into bars that come before any tick.
        EXPECT_FLOAT_EQ(bar.hold, 0);
    }

    sessions = {Section(20131231, 233000, 20140101, 3000)};
    bars.clear();
    ASSERT_TRUE(AggregateMinuteBars(30, TemplateBar(), sessions, ticks, bars));
    ASSERT_EQ(bars.size(), 2u);
    // The period from 23:30 ends at midnight, which is written as time 0 of the new day, not as
    // 240000 of the old one. The inner parentheses keep the commas in the braces from splitting
    // the macro's arguments.
    EXPECT_EQ((BarStamp{bars.front().date, bars.front().time}), (BarStamp{20140101, 0}));
    EXPECT_EQ((BarStamp{bars.back().date, bars.back().time}), (BarStamp{20140101, 3000}));
}

// An unusable period refuses the whole request and leaves the inputs as they were. A damaged
// section is only skipped, so the good ones in the same list still give bars.
TEST(AggregateMinuteBars, DamagedSectionsAndUnusablePeriodsGiveNoBars)
{
    const TickList someTicks = {Tick(20130614, 93500, 10, 1)};
    SessionList sessions = {Section(20130614, 100000, 20130614, 93000)};
    TickList ticks = someTicks;
    BarList bars;
    EXPECT_FALSE(AggregateMinuteBars(7, TemplateBar(), sessions, ticks, bars));
    EXPECT_FALSE(AggregateMinuteBars(0, TemplateBar(), sessions, ticks, bars));
    EXPECT_EQ(sessions.size(), 1u);
    EXPECT_EQ(ticks.size(), 1u);

    sessions = {
        Section(20130614, 100000, 20130614, 93000),  // ends before it starts
        Section(20130614, 90000, 20990614, 90000),   // decades long
        Section(20130614, 256000, 20130614, 263000), // not a time of day
        Section(20130230, 90000, 20130230, 93000),   // not a date
        Section(20130614, 90000, 20130614, 94000),   // the only real one
    };
    // The tick is still there from the refused calls. Periods of 20 minutes end at 09:20 and
    // 09:40, and the tick at 09:35 falls into the second.
    ASSERT_TRUE(AggregateMinuteBars(20, TemplateBar(), sessions, ticks, bars));
    EXPECT_TRUE(sessions.empty());
    ASSERT_EQ(bars.size(), 2u);
    EXPECT_EQ(bars.front().time, 92000);
    EXPECT_EQ(bars.back().time, 94000);
    EXPECT_FLOAT_EQ(bars.back().close, 10);
    EXPECT_TRUE(ticks.empty());
}

// ---- trimming and today's bar ----

TEST(TrimBarList, BoundsOnBothSides)
{
    const BarList bars = {QuoteBar{20130613, 150000, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
                          QuoteBar{20130614, 93000, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
                          QuoteBar{20130614, 100000, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}};
    // Side 0 trims the front and side 1 the back; timesLeft lists the times of the bars that must
    // remain, in order.
    struct Case {
        const char* what;
        BarStamp bound;
        int side;
        std::vector<int> timesLeft;
    };
    // The front loses bars up to and including the bound, the back only bars after it. Trimming
    // two copies at 09:30 thus splits the list with no bar in both: 10:00 in one, the two earlier
    // bars in the other.
    const Case cases[] = {
        {"front, bound at a bar removes it", {20130614, 93000}, 0, {100000}},
        {"back, bound at a bar keeps it", {20130614, 93000}, 1, {150000, 93000}},
        {"front, bound before all", {20130613, 145959}, 0, {150000, 93000, 100000}},
        {"back, bound after all", {20130615, 0}, 1, {150000, 93000, 100000}},
        {"front, bound after all", {20130614, 100000}, 0, {}},
        {"back, bound before all", {20130613, 145959}, 1, {}},
        {"the date counts before the time", {20130613, 235959}, 1, {150000}},
        {"other sides do nothing", {20130614, 93000}, 2, {150000, 93000, 100000}},
    };
    for (const Case& c : cases) {
        BarList trimmed = bars;
        TrimBarList(c.bound.date, c.bound.time, c.side, trimmed);
        std::vector<int> times;
        for (const QuoteBar& bar : trimmed)
            times.push_back(bar.time);
        EXPECT_EQ(times, c.timesLeft) << c.what;
    }
    BarList empty;
    TrimBarList(20130614, 0, 0, empty);
    TrimBarList(20130614, 0, 1, empty);
    EXPECT_TRUE(empty.empty());
}

// The fixed 500 and 11 show up as hold and max_rise of the bar; the two arguments are the prices
// whose absence, given as 0, is tested.
BasePrices Base(float lastClose, float open)
{
    return {9.8f, lastClose, 500, 11, 9, open};
}

RealtimeQuote Quote(float high, float low, float cur, float average, float hold)
{
    RealtimeQuote quote;
    ClearRecord(quote);
    quote.high = high;
    quote.low = low;
    quote.cur = cur;
    quote.average = average;
    quote.volume = 40;
    quote.money = 4000;
    quote.hold = hold;
    quote.buy = 7;
    quote.sell = 8;
    return quote;
}

// Runs from no input at all, through a day base alone, to a base with a quote. Zero means a price
// that is not known yet and must not reach the bar as a price.
TEST(TodayBar, MadeFromTheDayBaseAndTheQuote)
{
    QuoteBar bar;
    // Filling the bar with a non-zero pattern makes the check for clearing meaningful, even though
    // the call fails.
    std::memset(&bar, 0x5a, sizeof bar);
    EXPECT_FALSE(MakeBarFromQuote(20130614, nullptr, nullptr, bar));
    EXPECT_EQ(bar.date, 0); // cleared
    const BasePrices noClose = Base(0, 10);
    // An open of 10 is not enough; without a last close no bar is made.
    EXPECT_FALSE(MakeBarFromQuote(20130614, &noClose, nullptr, bar));

    const BasePrices noOpen = Base(10, 0);
    ASSERT_TRUE(MakeBarFromQuote(20130614, &noOpen, nullptr, bar));
    EXPECT_EQ(bar.date, 20130614);
    EXPECT_EQ(bar.time, 0);
    EXPECT_FLOAT_EQ(bar.open, 10); // the last close stands in for a missing open
    EXPECT_FLOAT_EQ(bar.close, 10);
    EXPECT_FLOAT_EQ(bar.hold, 500);
    EXPECT_FLOAT_EQ(bar.max_rise, 11);
    EXPECT_FLOAT_EQ(bar.volume, 0);

    const BasePrices base = Base(10, 10.2f);
    const RealtimeQuote quote = Quote(10.8f, 0, 10.5f, 10.4f, 0); // no low or hold yet
    ASSERT_TRUE(MakeBarFromQuote(20130614, &base, &quote, bar));
    EXPECT_FLOAT_EQ(bar.open, 10.2f);
    EXPECT_FLOAT_EQ(bar.high, 10.8f);
    // The quote's low of 0 is replaced by the day's open, 10.2, and its hold of 0 by the 500 of
    // the base.
    EXPECT_FLOAT_EQ(bar.low, 10.2f);
    EXPECT_FLOAT_EQ(bar.close, 10.5f);
    EXPECT_FLOAT_EQ(bar.average, 10.4f);
    EXPECT_FLOAT_EQ(bar.hold, 500);
    EXPECT_FLOAT_EQ(bar.volume, 40);
    EXPECT_FLOAT_EQ(bar.money, 4000);
    EXPECT_FLOAT_EQ(bar.buy_num, 7);
    EXPECT_FLOAT_EQ(bar.sell_num, 8);
}

// The list's last bar, 1 Feb, is older than the day given, so one bar is added, with the quote's
// own hold of 600 since it is not zero.
TEST(TodayBar, AppendedOnlyAfterAnOlderLastBar)
{
    const BasePrices base = Base(10, 10.2f);
    const RealtimeQuote quote = Quote(10.8f, 10, 10.5f, 10.4f, 600);
    BarList bars = Year2013();
    AppendTodayBar(20130614, &base, &quote, bars);
    ASSERT_EQ(bars.size(), 4u);
    EXPECT_EQ(bars.back().date, 20130614);
    EXPECT_FLOAT_EQ(bars.back().hold, 600);

    AppendTodayBar(20130614, &base, &quote, bars); // today is already there
    AppendTodayBar(20130613, &base, &quote, bars); // older than the last bar
    AppendTodayBar(20130615, nullptr, &quote, bars); // no day base
    EXPECT_EQ(bars.size(), 4u);

    BarList empty;
    // An empty list has no last bar to compare with and stays empty, even with a complete base and
    // quote.
    AppendTodayBar(20130614, &base, &quote, empty);
    EXPECT_TRUE(empty.empty());
}

} // namespace

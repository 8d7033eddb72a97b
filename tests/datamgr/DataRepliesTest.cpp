// Data replies built from history files and the quote store's caches.
#include "datamgr/DataReplies.h"

#include "DataTestSupport.h"

#include <gtest/gtest.h>

using namespace datatest;

namespace {

// Calls BuildReply directly on history files and the quote store, with no manager, records or
// waiting in between. SetUp brings the stores online, a test then writes bars, sessions or ticks
// to a file or processes answers into the caches, and Build turns one request into a reply. What
// is asserted is therefore which stored data a request selects, and how days and ticks are joined
// into longer bars.
class RepliesTest : public ::testing::Test, public StoresRig {
protected:
    void SetUp() override { GoOnline(); }

    // Checks that the result and the reply agree: 1 goes with a filled reply, 0 with an empty one.
    // The checks are EXPECTs because ASSERT cannot be used in a function that returns a value, so
    // the reply comes back even after a failure.
    std::unique_ptr<IPCS_QUOTA_DATA_RESPOND> Build(const IPCS_QUOTA_DATA_REQUEST& request, int expect = 1)
    {
        auto reply = std::make_unique<IPCS_QUOTA_DATA_RESPOND>();
        EXPECT_EQ(BuildReply(Sources(), request, reply.get()), expect);
        EXPECT_EQ(reply->IsEmptyReply(), expect == 0);
        return reply;
    }
    // The answers carry the ids of the market's latest requests, so the store must already have
    // asked for both; going online does that. A second call replaces the cached values.
    void CacheBaseAndQuote(const std::string& market, float lastClose, float cur)
    {
        quotes.Process(*BasePricesAnswer(posted.LastIdFor(QC_BASE_PRICES, market), market, "A", lastClose));
        quotes.Process(*QuoteAnswer(posted.LastIdFor(QC_QUOTES, market), market, "A", cur));
    }
};

std::vector<int> DatesOf(const std::vector<QuoteBar>& bars)
{
    std::vector<int> out;
    for (const auto& b : bars)
        out.push_back(b.date);
    return out;
}

std::vector<int> TimesOf(const std::vector<QuoteBar>& bars)
{
    std::vector<int> out;
    for (const auto& b : bars)
        out.push_back(b.time);
    return out;
}

} // namespace

// A week is cut by the calendar and not by the year file, so days from two files must meet in one
// bar. The week of 23 December has a single filed day and keeps that day's average of 10.
TEST_F(RepliesTest, WeekBarsJoinTheDaysOfAWeekAcrossTwoYears)
{
    // The week from Sunday 29 December 2024 holds two days of each year.
    ASSERT_EQ(File()->WriteYearBars(2024, {DayBar(20241223, 5, 10), DayBar(20241230, 6, 1), DayBar(20241231, 9, 2)}), 1);
    ASSERT_EQ(File()->WriteCurrentYearBars({DayBar(20250102, 7, 3), DayBar(20250103, 8, 4)}), 1);
    struct Case {
        int timeType;
        int num;
        int weekDate; // forwards the oldest day names the week, backwards the newest
    };
    // A num of 0 sets no limit for the first two time types. The range names its week by the
    // newest day, like the backwards walk.
    for (const Case c : {Case{QTT_RANGE, 0, 20250103}, Case{QTT_FROM_START, 0, 20241230},
                         Case{QTT_UP_TO_END, 5, 20250103}}) {
        auto request = Request(QRT_WEEK, c.timeType, c.num);
        request->startDate = 20241201;
        request->endDate = 20250110;
        request->startTime = request->endTime = 0;
        const auto reply = Build(*request);
        ASSERT_EQ(reply->BarCount(), 2) << c.timeType;
        EXPECT_EQ(DatesOf(reply->bars), (std::vector<int>{20241223, c.weekDate})) << c.timeType;
        EXPECT_FLOAT_EQ(reply->bars[0].average, 10.f);
        const QuoteBar& week = reply->bars[1];
        EXPECT_FLOAT_EQ(week.average, 2.5f) << c.timeType; // (1 + 2 + 3 + 4) / 4, not a sum
        EXPECT_FLOAT_EQ(week.open, 5.f);                     // 30 December's
        EXPECT_FLOAT_EQ(week.close, 8.f);                    // 3 January's
        // High and low are the extremes over all four days, while open and close come from the
        // first and the last.
        EXPECT_FLOAT_EQ(week.high, 10.f);
        EXPECT_FLOAT_EQ(week.low, 4.f);
        EXPECT_FLOAT_EQ(week.volume, 400.f);
    }
}

// Groups are counted back from the newest day, so with N = 2 the five days give 5+6 June and 3+4
// June, and 2 June would be left over. A bar carries the date of its newest day, and its average
// is the mean of its days: (3 + 4) / 2 = 3.5.
TEST_F(RepliesTest, NDayBarsGroupTradingDaysFromTheNewest)
{
    std::vector<QuoteBar> days;
    for (int i = 0; i < 5; ++i)
        days.push_back(DayBar(20250602 + i, 10.f + static_cast<float>(i), static_cast<float>(i)));
    ASSERT_EQ(File()->WriteCurrentYearBars(days), 1);
    auto request = Request(QRT_DAY_N, QTT_UP_TO_END, 2);
    request->N = 2;
    request->endDate = 20250610;
    const auto reply = Build(*request);
    ASSERT_EQ(reply->BarCount(), 2);
    EXPECT_EQ(DatesOf(reply->bars), (std::vector<int>{20250604, 20250606})); // 3+4 June, 5+6 June
    EXPECT_FLOAT_EQ(reply->bars[1].open, 12.f); // 5 June's open (close 13 - 1)
    EXPECT_FLOAT_EQ(reply->bars[1].close, 14.f);
    EXPECT_FLOAT_EQ(reply->bars[1].average, 3.5f);
}

// Bars are named by their end time. The 9:45 bar has no tick of its own and repeats the close
// before it, so 12 appears twice.
TEST_F(RepliesTest, MinuteBarsOfEachTimeType)
{
    const int d = 20250610;
    ASSERT_EQ(File()->WriteCurrentYearBars({DayBar(20250609, 9), DayBar(d, 10)}), 1);
    ASSERT_EQ(File()->WriteSessions(d, {Section(d, 90000, 100000)}), 1);
    ASSERT_EQ(File()->WriteTicks(d, {Tick(d, 90500, 10), Tick(d, 92000, 12), Tick(d, 95000, 11)}), 1);
    // The day's 15-minute bars end 9:15 (10), 9:30 (12), 9:45 (flat 12), 10:00 (11).
    struct Case {
        const char* what;
        int timeType, num, startDate, startTime, endDate, endTime;
        std::vector<int> times;
        std::vector<float> closes;
    };
    // An end inside a bar takes that whole bar: 9:40 and 9:35 both bring in the one ending 9:45. A
    // start equal to a bar's end leaves that bar out, so from 9:30 the first is 9:45. In the last
    // case 9 June has a day bar but no sessions or ticks, and the first bar found is 9:15 on 10
    // June.
    const Case cases[] = {
        {"range, trimmed at both ends", QTT_RANGE, 10, d, 92000, d, 94000, {93000, 94500}, {12, 12}},
        {"from a start up to now", QTT_FROM_START, 10, d, 93000, -1, -1, {94500, 100000}, {12, 11}},
        {"the last two up to an end", QTT_UP_TO_END, 2, -1, -1, d, 93500, {93000, 94500}, {12, 12}},
        {"the first of a long range", QTT_FROM_START, 1, 20250609, 0, -1, -1, {91500}, {10}},
    };
    for (const Case& c : cases) {
        auto request = Request(QRT_MIN15, c.timeType, c.num);
        request->startDate = c.startDate;
        request->startTime = c.startTime;
        request->endDate = c.endDate;
        request->endTime = c.endTime;
        const auto reply = Build(*request);
        EXPECT_EQ(TimesOf(reply->bars), c.times) << c.what;
        std::vector<float> closes;
        for (const auto& b : reply->bars)
            closes.push_back(b.close);
        EXPECT_EQ(closes, c.closes) << c.what;
    }
}

// The start filters and the end does not. With both at 10:00 the entries at 10:05 and 11:00 still
// come, while 9:50 and the day before are left out.
TEST_F(RepliesTest, TicksAndDealsStartAtTheRequestsStartAndRunPastItsEnd)
{
    const std::vector<Entry> entries{{20250613, 140000, 1}, {kToday, 95000, 2}, {kToday, 100500, 3}, {kToday, 110000, 4}};
    quotes.Process(*EntriesAnswer(QC_TICKS_FROM, 0, "KBQ", "A", entries));
    quotes.Process(*EntriesAnswer(QC_DEALS_FROM, 0, "KBQ", "A", entries));
    for (int type : {QRT_TICKS, QRT_DEALS}) {
        auto request = Request(type, QTT_RANGE, 0);
        request->startDate = request->endDate = kToday;
        request->startTime = request->endTime = 100000;
        auto reply = Build(*request);
        std::vector<int> times;
        if (type == QRT_TICKS) {
            for (const auto& t : reply->ticks)
                times.push_back(t.time);
        } else {
            for (const auto& e : reply->deals)
                times.push_back(e.time);
            ASSERT_FALSE(reply->deals.empty());
            EXPECT_EQ(reply->deals[0].Buyer(), "B1");
        }
        EXPECT_EQ(times, (std::vector<int>{100500, 110000})) << type;

        request->startTime = 0; // the whole of today, nothing of the day before
        reply = Build(*request);
        EXPECT_EQ(type == QRT_TICKS ? reply->TickCount() : reply->DealCount(), 3) << type;
    }
    // No cached list: empty reply.
    Build(*Request(QRT_TICKS, QTT_UP_TO_END, 0, "KBQ", "B"), 0);
    // Commodity A's lists are cached, B's are not; the lookup is by commodity as well as market.
    Build(*Request(QRT_DEALS, QTT_UP_TO_END, 0, "KBQ", "B"), 0);
}

// Both markets get the same files and the same cached prices, so the trading hours alone decide
// whether a third bar appears.
TEST_F(RepliesTest, TodaysBarIsAppendedOnlyWhileTheMarketTrades)
{
    for (const std::string market : {"KBQ", "ZZ"}) {
        ASSERT_EQ(File(market)->WriteCurrentYearBars({DayBar(20250612, 9), DayBar(20250613, 10)}), 1);
        CacheBaseAndQuote(market, 10, 12);
    }
    const auto inside = Build(*Request(QRT_DAY, QTT_UP_TO_END, 10, "KBQ"));
    ASSERT_EQ(DatesOf(inside->bars), (std::vector<int>{20250612, 20250613, kToday}));
    EXPECT_FLOAT_EQ(inside->bars.back().close, 12.f);
    EXPECT_FLOAT_EQ(inside->bars.back().open, 10.f);
    // ZZ opens at 13:00.
    EXPECT_EQ(DatesOf(Build(*Request(QRT_DAY, QTT_UP_TO_END, 10, "ZZ"))->bars),
              (std::vector<int>{20250612, 20250613}));
    // An end before today never gets it.
    auto earlier = Request(QRT_DAY, QTT_UP_TO_END, 10, "KBQ");
    earlier->endDate = 20250613;
    EXPECT_EQ(Build(*earlier)->BarCount(), 2);
}

// Today's sessions come from the cache and count towards the number asked for. Three therefore
// means two filed days and today, and 11 June drops out.
TEST_F(RepliesTest, SessionsOfStoredDaysAndTodaysCachedOnes)
{
    ASSERT_EQ(File()->WriteCurrentYearBars({DayBar(20250611, 9), DayBar(20250612, 10), DayBar(20250613, 11)}), 1);
    for (int d : {20250611, 20250612, 20250613})
        ASSERT_EQ(File()->WriteSessions(d, {Section(d, 90000, 150000)}), 1);
    quotes.Process(*TodaySessionsAnswer(posted.LastIdFor(QC_SESSIONS, "KBQ"), "KBQ", {"A"}));

    const auto todayOnly = Build(*Request(QRT_SESSIONS, QTT_UP_TO_END, 1));
    ASSERT_EQ(todayOnly->SessionCount(), 1);
    EXPECT_EQ(todayOnly->sessions[0].trade_date, kToday);

    const auto three = Build(*Request(QRT_SESSIONS, QTT_UP_TO_END, 3));
    std::vector<int> dates;
    for (const auto& s : three->sessions)
        dates.push_back(s.trade_date);
    EXPECT_EQ(dates, (std::vector<int>{20250612, 20250613, kToday}));

    auto forwards = Request(QRT_SESSIONS, QTT_FROM_START, 5);
    forwards->startDate = 20250612;
    dates.clear();
    // Held in a variable because the loop needs the reply to live: looping over a temporary's
    // sessions would leave it reading freed memory.
    const auto forwardsReply = Build(*forwards);
    for (const auto& s : forwardsReply->sessions)
        dates.push_back(s.trade_date);
    EXPECT_EQ(dates, (std::vector<int>{20250612, 20250613, kToday}));
}

// An empty reply means there is nothing to serve, which is not the same as a value of zero: a
// missing quote is still served as zeros, but base prices with a last close of 0 are not.
TEST_F(RepliesTest, SimpleTypesAndEmptyReplies)
{
    // No quote yet: served with a cleared quote, not an empty reply.
    auto quote = Build(*Request(QRT_QUOTE, QTT_UP_TO_END, 0));
    EXPECT_FLOAT_EQ(quote->quote.cur, 0.f);
    CacheBaseAndQuote("KBQ", 0, 12); // last close 0: no day base
    quote = Build(*Request(QRT_QUOTE, QTT_UP_TO_END, 0));
    EXPECT_FLOAT_EQ(quote->quote.cur, 12.f);
    Build(*Request(QRT_BASE_PRICES, QTT_UP_TO_END, 0), 0);
    CacheBaseAndQuote("KBQ", 9.5f, 12);
    EXPECT_FLOAT_EQ(Build(*Request(QRT_BASE_PRICES, QTT_UP_TO_END, 0))->basePrices.last_close, 9.5f);

    const auto f10 = Build(*Request(QRT_F10, QTT_UP_TO_END, 0));
    // A commodity without such a text gets the standard notice, so the reply is filled.
    EXPECT_EQ(f10->f10Text.Str(), std::string(GetNoF10Text()));

    // Types without a builder end in an empty reply, as do a time type of 3 and, below, an N of 7
    // for minute bars.
    for (int type : {13, 18, 19, 20, 22, -1})
        Build(*Request(type, QTT_UP_TO_END, 5), 0);
    Build(*Request(QRT_DAY, 3, 5), 0);
    auto badN = Request(QRT_MIN_N, QTT_UP_TO_END, 5);
    badN->N = 7;
    Build(*badN, 0);
}

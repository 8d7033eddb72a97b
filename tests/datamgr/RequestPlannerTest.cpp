// The request planner over history files and a quote store on a hand-moved clock.
#include "datamgr/RequestPlanner.h"

#include "DataTestSupport.h"

#include <gtest/gtest.h>

using namespace datatest;

namespace {

// Calls CheckMatch with one request at a time and checks what comes out: the result, the packs to
// send and two lists of request ids to wait for. PlanOf flattens one call into a Plan, so a test
// can plan, write what was asked for into the history store, plan again and see the next step.
// Stored history and the state of the quote store are the two inputs the tests vary. The tests at
// the end call the bar-counting helpers directly, without the stores.
struct Plan {
    // Starts at a value that no test expects, so a 0 or 1 here can only have come from CheckMatch.
    int result = -1;
    std::vector<int> commands;
    std::vector<std::string> bodies;
    RequestIds awaited;
    RequestIds today;
};

Plan PlanOf(const DataSources& stores, const IPCS_QUOTA_DATA_REQUEST& request)
{
    Plan plan;
    // This list ends with the function, so each command and body is copied into the Plan before
    // returning.
    SendPacks packs;
    plan.result = CheckMatch(stores, request, &packs, &plan.awaited, &plan.today);
    for (const auto& p : packs) {
        plan.commands.push_back(p->pack->command);
        plan.bodies.emplace_back(PackBody(*p));
    }
    return plan;
}

// Adds to the yyyymmdd number itself, so the run must stay inside one month: 20250102 with 20 days
// ends at 20250121. Weekends are not skipped.
std::vector<QuoteBar> Days(int first, int n)
{
    std::vector<QuoteBar> bars;
    for (int i = 0; i < n; ++i)
        bars.push_back(DayBar(first + i, 10.f + static_cast<float>(i)));
    return bars;
}

class PlannerTest : public ::testing::Test, public StoresRig {};

} // namespace

TEST_F(PlannerTest, EmptyHistoryIsAskedThisYearFromJanuaryThenOneEarlierYearPerPlan)
{
    GoOnline();
    const auto request = Request(QRT_DAY, QTT_UP_TO_END, 100);
    Plan plan = PlanOf(Sources(), *request);
    ASSERT_EQ(plan.result, 1);
    ASSERT_EQ(plan.commands, std::vector<int>{QC_CURRENT_YEAR});
    EXPECT_EQ(BodyDateTime(plan.bodies[0]), std::make_pair(20250101, 0));
    EXPECT_EQ(BodyCommodity(plan.bodies[0]), "A");
    EXPECT_EQ(plan.awaited.size(), 1u);

    ASSERT_EQ(File()->WriteCurrentYearBars(Days(20250102, 20)), 1);
    // Before each turn 20, 50 and 80 days are stored, all short of 100, so each plan asks for one
    // more year. The write at the end of a turn is what moves the next plan one year back.
    for (int year = 2024; year >= 2022; --year) {
        plan = PlanOf(Sources(), *request);
        ASSERT_EQ(plan.commands, std::vector<int>{QC_YEAR_BARS}) << year;
        EXPECT_EQ(BodyDateTime(plan.bodies[0]), std::make_pair(year * 10000 + 101, 0));
        ASSERT_EQ(File()->WriteYearBars(year, Days(year * 10000 + 301, 30)), 1);
    }
    // 20 + 3 x 30 days make the 100 bars: nothing more to fetch. The request
    // ends today while KBQ trades, so it waits for the next base prices and quote.
    plan = PlanOf(Sources(), *request);
    EXPECT_EQ(plan.result, 1);
    EXPECT_TRUE(plan.commands.empty());
    EXPECT_EQ(plan.today, (RequestIds{posted.LastIdFor(QC_BASE_PRICES, "KBQ"), posted.LastIdFor(QC_QUOTES, "KBQ")}));

    // Week bars need seven days each: the same history is far from enough.
    EXPECT_EQ(PlanOf(Sources(), *Request(QRT_WEEK, QTT_UP_TO_END, 100)).commands, std::vector<int>{QC_YEAR_BARS});
}

TEST_F(PlannerTest, AYearWrittenBeforeTheEndIsAskedAgainFromItsWriteDate)
{
    GoOnline();
    // The clock must be moved before the write, because the store remembers the day of writing and
    // the later plan starts from it.
    historytest::SetToday(20250601);
    ASSERT_EQ(File()->WriteCurrentYearBars(Days(20250102, 5)), 1); // written on 1 June
    historytest::SetToday(kToday);
    // Three bars are asked for and five are stored, so the count alone would need no fetch. The
    // request comes from the early write date, and it starts at 1 June instead of 1 January.
    const Plan plan = PlanOf(Sources(), *Request(QRT_DAY, QTT_UP_TO_END, 3));
    ASSERT_EQ(plan.commands, std::vector<int>{QC_CURRENT_YEAR});
    EXPECT_EQ(BodyDateTime(plan.bodies[0]).first, 20250601);
}

TEST_F(PlannerTest, AMinuteBarDayMissingSessionsAndTicksPlansBothInOneCall)
{
    GoOnline();
    // Day bars for 9 to 11 June cover both days asked for below, so neither plan contains a year
    // request.
    ASSERT_EQ(File()->WriteCurrentYearBars(Days(20250609, 3)), 1);
    auto request = Request(QRT_MIN15, QTT_RANGE, 10);
    request->startDate = request->endDate = 20250610;
    request->startTime = 90000;
    request->endTime = 150000;
    Plan plan = PlanOf(Sources(), *request);
    ASSERT_EQ(plan.result, 1);
    // The order matters to the next check: sessions come first, so the ticks body is at index 1.
    ASSERT_EQ(plan.commands, (std::vector<int>{QC_SESSIONS, QC_TICKS_OF_DATE}));
    EXPECT_EQ(BodyDateTime(plan.bodies[1]).first, 20250610);
    EXPECT_EQ(plan.awaited.size(), 2u);
    EXPECT_TRUE(plan.today.empty()); // the request does not end today

    ASSERT_EQ(File()->WriteSessions(20250610, {Section(20250610, 90000, 150000)}), 1);
    // A single tick is enough for the day to count as stored, and the next plan no longer asks for
    // it.
    ASSERT_EQ(File()->WriteTicks(20250610, {Tick(20250610, 90500, 10)}), 1);
    plan = PlanOf(Sources(), *request);
    EXPECT_EQ(plan.result, 1);
    EXPECT_TRUE(plan.commands.empty());

    // The next day is missing both again.
    request->startDate = request->endDate = 20250611;
    EXPECT_EQ(PlanOf(Sources(), *request).commands, (std::vector<int>{QC_SESSIONS, QC_TICKS_OF_DATE}));
}

TEST_F(PlannerTest, SessionsOfStoredDaysPlanNothingAndAMissingDayPlansItsSessions)
{
    GoOnline();
    ASSERT_EQ(File()->WriteCurrentYearBars(Days(20250609, 4)), 1); // 9 to 12 June
    for (int d = 20250610; d <= 20250612; ++d)
        ASSERT_EQ(File()->WriteSessions(d, {Section(d, 90000, 150000)}), 1);
    auto request = Request(QRT_SESSIONS, QTT_UP_TO_END, 3);
    // The count runs back from this day: three days are 12, 11 and 10 June, exactly those with
    // stored sections.
    request->endDate = 20250612;
    Plan plan = PlanOf(Sources(), *request);
    EXPECT_EQ(plan.result, 1);
    EXPECT_TRUE(plan.commands.empty());

    request->requestNum = 4; // 9 June has none
    plan = PlanOf(Sources(), *request);
    ASSERT_EQ(plan.commands, std::vector<int>{QC_SESSIONS});
}

TEST_F(PlannerTest, TodayIsWaitedForOnlyWhileTheMarketTrades)
{
    GoOnline();
    ASSERT_EQ(File("KBQ", "A")->WriteCurrentYearBars(Days(20250602, 3)), 1);
    // Both markets get the same bars, so the different outcomes below come from the market and not
    // from the history.
    ASSERT_EQ(File("ZZ", "A")->WriteCurrentYearBars(Days(20250602, 3)), 1);
    // Two bars are wanted and three are stored, which leaves only today's part to wait for.
    EXPECT_EQ(PlanOf(Sources(), *Request(QRT_DAY, QTT_UP_TO_END, 2, "KBQ")).today.size(), 2u);
    EXPECT_TRUE(PlanOf(Sources(), *Request(QRT_DAY, QTT_UP_TO_END, 2, "ZZ")).today.empty());

    // Ticks and deals: today's, so only inside the window.
    EXPECT_EQ(PlanOf(Sources(), *Request(QRT_TICKS, QTT_UP_TO_END, 0, "ZZ")).result, 0);
    const Plan deals = PlanOf(Sources(), *Request(QRT_DEALS, QTT_UP_TO_END, 0, "KBQ"));
    EXPECT_EQ(deals.result, 1);
    ASSERT_EQ(deals.today.size(), 1u);
    EXPECT_EQ(deals.today[0], posted.LastId(QC_DEALS_FROM));
    // Asked again, the same deals request is re-armed, not a new one sent.
    EXPECT_EQ(PlanOf(Sources(), *Request(QRT_DEALS, QTT_UP_TO_END, 0, "KBQ")).today, deals.today);
    // Equal ids alone would not show how many packs went out; the single posted request does.
    EXPECT_EQ(posted.Of(QC_DEALS_FROM).size(), 1u);
}

TEST_F(PlannerTest, QuoteAndBasePricesWaitForTheMarketsPolledRequests)
{
    // Only the online state is set here, so the first plan runs before the start answers have been
    // processed.
    quotes.SetOnline(1);
    // Before the commodity lists there is nothing to wait for.
    EXPECT_EQ(PlanOf(Sources(), *Request(QRT_QUOTE, QTT_UP_TO_END, 0)).result, 0);
    // Hands the start answers to the quote store; after this the market's polled requests exist
    // and their ids can be waited for.
    AnswerOnlineStart(posted, [this](const INTER_PACK& m) { quotes.Process(m); });
    const Plan quote = PlanOf(Sources(), *Request(QRT_QUOTE, QTT_UP_TO_END, 0));
    EXPECT_EQ(quote.result, 1);
    EXPECT_EQ(quote.today, RequestIds{posted.LastIdFor(QC_QUOTES, "KBQ")});
    EXPECT_EQ(PlanOf(Sources(), *Request(QRT_BASE_PRICES, QTT_UP_TO_END, 0)).today,
              RequestIds{posted.LastIdFor(QC_BASE_PRICES, "KBQ")});
    const Plan f10 = PlanOf(Sources(), *Request(QRT_F10, QTT_UP_TO_END, 0));
    // A result of 1 with an empty today list: the request is accepted though no polled request has
    // to be awaited.
    EXPECT_EQ(f10.result, 1);
    EXPECT_TRUE(f10.today.empty());
}

TEST_F(PlannerTest, RequestsThatCannotBeServed)
{
    GoOnline();
    struct Case {
        int type, timeType, n;
        int result;
    };
    // For minute periods 20 passes because 60 / 20 = 3 exactly, while 7 leaves a remainder of 4.
    // Day periods only have to be positive, so 3 passes, and 0 and -3 fail.
    const Case cases[] = {
        {QRT_MIN_N, QTT_UP_TO_END, 0, 0},   // no period
        {QRT_MIN_N, QTT_UP_TO_END, 7, 0},   // does not divide the hour
        {QRT_MIN_N, QTT_UP_TO_END, 20, 1},
        {QRT_DAY_N, QTT_UP_TO_END, 0, 0},
        {QRT_DAY_N, QTT_UP_TO_END, -3, 0},
        {QRT_DAY_N, QTT_UP_TO_END, 3, 1},
        {QRT_DAY, 3, 0, 0},                 // no such time type
        {QRT_MIN1, 3, 0, 0},
        {QRT_SESSIONS, 3, 0, 1},            // sessions: served, nothing planned
        {QRT_UNSERVED_18, QTT_UP_TO_END, 0, 0},
        {QRT_UNSERVED_20, QTT_UP_TO_END, 0, 0},
        {22, QTT_UP_TO_END, 0, 0},
        {-1, QTT_UP_TO_END, 0, 0},
    };
    for (const Case& c : cases) {
        auto request = Request(c.type, c.timeType, 5);
        request->N = c.n;
        const Plan plan = PlanOf(Sources(), *request);
        EXPECT_EQ(plan.result, c.result) << "type " << c.type << " time type " << c.timeType << " N " << c.n;
        // Its result is 1 even with an unknown time type, so only the empty command list shows
        // that nothing was planned.
        if (c.type == QRT_SESSIONS) {
            EXPECT_TRUE(plan.commands.empty());
        }
    }
    auto bad = Request(QRT_DAY, QTT_RANGE, 5);
    // Month 13 makes the start date invalid, and one bad end of a range refuses the whole request.
    bad->startDate = 20251301;
    EXPECT_EQ(PlanOf(Sources(), *bad).result, 0);
}

TEST_F(PlannerTest, OfflineOrWithoutHistoryNothingIsAskedAndEveryOutputIsSet)
{
    // Offline: no request can be built, so bars are served from what is stored.
    quotes.SetOnline(0);
    for (int type : {QRT_DAY, QRT_WEEK, QRT_MIN1, QRT_SESSIONS}) {
        const Plan plan = PlanOf(Sources(), *Request(type, QTT_UP_TO_END, 50));
        EXPECT_EQ(plan.result, 1) << type;
        EXPECT_TRUE(plan.commands.empty()) << type;
        EXPECT_TRUE(plan.awaited.empty() && plan.today.empty()) << type;
    }
    // Unlike the bar types above, ticks and quotes give 0 when offline instead of falling back on
    // stored data.
    EXPECT_EQ(PlanOf(Sources(), *Request(QRT_TICKS, QTT_UP_TO_END, 0)).result, 0);
    EXPECT_EQ(PlanOf(Sources(), *Request(QRT_QUOTE, QTT_UP_TO_END, 0)).result, 0);

    // Online without a history store: today's data only.
    GoOnline();
    // The null history store must be tolerated for day and minute bars alike: both still return 1
    // and plan no fetch.
    const DataSources noHistory{&quotes, nullptr};
    const Plan day = PlanOf(noHistory, *Request(QRT_DAY, QTT_UP_TO_END, 50));
    EXPECT_EQ(day.result, 1);
    EXPECT_TRUE(day.commands.empty());
    EXPECT_EQ(day.today.size(), 2u);
    const Plan minutes = PlanOf(noHistory, *Request(QRT_MIN1, QTT_UP_TO_END, 50));
    EXPECT_EQ(minutes.result, 1);
    EXPECT_TRUE(minutes.commands.empty());
    EXPECT_EQ(minutes.today, RequestIds{posted.LastIdFor(QC_SESSIONS, "KBQ")}); // today's sections first
}

TEST(PlannerCounts, EnoughBarsDividesByTheDaysOfABar)
{
    struct Case {
        int type, n, num, days;
        bool enough;
    };
    // The days needed are bars times days per bar: two weeks need 14, so 13 fail, and two bars of
    // N = 5 need 10. One year bar is not covered even by 5000 days, but zero bars are covered by
    // zero days.
    const Case cases[] = {
        {QRT_DAY, 0, 10, 10, true},     {QRT_DAY, 0, 10, 9, false},      {QRT_WEEK, 0, 2, 14, true},
        {QRT_WEEK, 0, 2, 13, false},    {QRT_MONTH, 0, 1, 31, true},     {QRT_QUARTER, 0, 1, 121, false},
        {QRT_DAY_N, 5, 2, 10, true},    {QRT_DAY_N, 5, 2, 9, false},     {QRT_YEAR, 0, 1, 5000, false},
        {QRT_YEAR, 0, 0, 0, true},      {QRT_UNSERVED_13, 0, 1, 999, false},
    };
    for (const Case& c : cases) {
        auto request = Request(c.type, QTT_UP_TO_END, c.num);
        request->N = c.n;
        EXPECT_EQ(EnoughBars(*request, c.days), c.enough) << c.type << " " << c.days;
    }
}

TEST(PlannerCounts, SessionBarsCountedInTheWindowAcrossMidnight)
{
    const int d = 20250610;
    int count = 0;
    CountSessionBars(15, {d, 0}, {d, 235900}, {Section(d, 90000, 100000)}, &count);
    EXPECT_EQ(count, 4);
    // Cleared between calls so that a count left by the previous one cannot satisfy the next
    // check.
    count = 0;
    // Bars are open at the start and closed at the end, so 9:30 belongs to the bar that began at
    // 9:15. The bar beginning at the window's end, 9:45, is counted as well.
    CountSessionBars(15, {d, 93000}, {d, 94500}, {Section(d, 90000, 100000)}, &count);
    EXPECT_EQ(count, 3); // (9:15, 9:30], (9:30, 9:45], (9:45, 10:00]
    count = 0;
    // Runs from 23:00 to 01:00 on the next date: two hours in 30-minute bars give 4, with midnight
    // splitting none of them.
    const TradeSession night{d, 230000, d + 1, 10000, d + 1};
    CountSessionBars(30, {d, 0}, {d + 1, 235900}, {night}, &count);
    EXPECT_EQ(count, 4);
}

// The quote store fed with decoded answers on a hand-moved clock.
#include "datamgr/QuoteStore.h"

#include "DataTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

using datatest::Fields;
using datatest::MakeAnswer;

// Dates are decimal YYYYMMDD and times HHMMSS without leading zeros, so 90000 means 09:00:00.
struct MarketDates {
    std::string code;
    int open_date, open_time, close_date, close_time, next_date, next_time;
};

// Answers carry their values as text under field names, so the numbers are turned into strings
// here.
Fields MarketFields(const MarketDates& m)
{
    return {{"mark_code", m.code},
            {"mark_name", "Market " + m.code},
            {"open_date", std::to_string(m.open_date)},
            {"open_time", std::to_string(m.open_time)},
            {"close_date", std::to_string(m.close_date)},
            {"close_time", std::to_string(m.close_time)},
            {"next_date", std::to_string(m.next_date)},
            {"next_time", std::to_string(m.next_time)}};
}

// KBQ and ZZ share their trading hours and differ in next_date, so a clock moved to 3 January
// after 09:00 expires KBQ alone.
const MarketDates kToday{"KBQ", 20250102, 90000, 20250102, 150000, 20250103, 90000};
const MarketDates kOther{"ZZ", 20250102, 90000, 20250102, 150000, 20250104, 90000};

// One posted message. command stays 0 for anything that is not a send, which lets Sends and LastId
// skip those entries.
struct Event {
    int code = 0;    // message code
    int command = 0; // for sends
    std::string body;
    std::unique_ptr<INTER_PACK> message; // a clone, as the post callback queues
};

// Drives the store without a network: whatever it posts lands in events, the Answer helpers read
// request ids back out of those recorded bodies, and Feed hands the built answers to Process. Time
// moves only when a test advances it.
class QuoteStoreTest : public ::testing::Test {
protected:
    QuoteStoreTest()
    {
        store.SetPostCallback([this](const INTER_PACK* m) {
            Event e;
            e.code = m->Code();
            if (const auto* send = dynamic_cast<const INTER_PACK_NET_SEND*>(m)) {
                e.command = send->pack->command;
                e.body = std::string(PackBody(*send));
            }
            // The message belongs to the store, so a clone is kept for checks made after the
            // callback has returned.
            e.message.reset(m->Clone());
            events.push_back(std::move(e));
        });
    }

    // A failed ASSERT leaves only this helper, not the calling test, so a refused message is
    // reported but the test goes on.
    void Feed(const INTER_PACK& m)
    {
        ASSERT_TRUE(QuoteStore::Accept(&m));
        store.Process(m);
    }
    // The id of the latest request of a command sent so far (0 when none).
    RequestId LastId(int command) const
    {
        // Walks from the newest event back, so a repeated request yields its latest id. After
        // events.clear() this returns 0 even if the store still waits for an answer.
        for (auto it = events.rbegin(); it != events.rend(); ++it)
            if (it->command == command)
                return BodyRequestId(it->body);
        return 0;
    }
    // The pointers refer into the events vector: they dangle once another message is recorded or
    // events is cleared, so use them before feeding more.
    std::vector<const Event*> Sends(int command) const
    {
        std::vector<const Event*> out;
        for (const auto& e : events)
            if (e.command == command)
                out.push_back(&e);
        return out;
    }
    // These point at the heap clones, so they survive growth of events but not events.clear().
    std::vector<const IPCS_QUOTA_MARK*> PostedMarks() const
    {
        std::vector<const IPCS_QUOTA_MARK*> out;
        for (const auto& e : events)
            if (e.code == IPC_QUOTA_MARK)
                out.push_back(static_cast<const IPCS_QUOTA_MARK*>(e.message.get()));
        return out;
    }

    // The answer must quote the id of the pending time request, or the store ignores it.
    void AnswerTimeSync(int date, int time)
    {
        Feed(*MakeAnswer(QC_TIME_SYNC,
                         {{"version", "1"}, {"session_id", std::to_string(LastId(QC_TIME_SYNC))},
                          {"date", std::to_string(date)}, {"time", std::to_string(time)}},
                         0, {}));
    }
    void AnswerMarkets(const std::vector<MarketDates>& markets)
    {
        std::vector<Fields> items;
        for (const auto& m : markets)
            items.push_back(MarketFields(m));
        Feed(*MakeAnswer(QC_MARKETS, {{"version", "1"}, {"session_id", std::to_string(LastId(QC_MARKETS))}}, 258, items));
    }
    // Answers the latest commodity list request of that market.
    void AnswerCommodities(const std::string& market, const std::vector<std::pair<std::string, std::string>>& codeNames)
    {
        // Later matches overwrite id, so the market's newest request wins. LastId would not do:
        // with two markets listed it returns the id of whichever was asked last.
        RequestId id = 0;
        for (const auto* e : Sends(QC_COMMODITIES))
            if (BodyMarket(e->body) == market)
                id = BodyRequestId(e->body);
        std::vector<Fields> items;
        for (const auto& [code, name] : codeNames)
            items.push_back({{"comm_code", code}, {"comm_name", name}, {"trade_flag", "1"}, {"price", "12.50"}});
        Feed(*MakeAnswer(QC_COMMODITIES, {{"version", "1"}, {"session_id", std::to_string(id)}, {"mark_code", market}},
                         264, items));
    }
    // Online, synchronised at 08:00 on 2 January 2025, markets listed and
    // their commodities answered.
    void StartOnline(const std::vector<MarketDates>& markets, int time = 80000)
    {
        store.SetOnline(1);
        AnswerTimeSync(20250102, time);
        AnswerMarkets(markets);
        for (const auto& m : markets)
            AnswerCommodities(m.code, {{"B", "b"}, {"A", "a"}});
    }
    // Goes second by second so that periodic requests and state changes fall due in turn; a single
    // large jump would run Sweep and Tick just once. Sweep comes before Tick in each step.
    void RunSeconds(int seconds)
    {
        for (int i = 0; i < seconds; ++i) {
            time.Advance(1000);
            store.Requests().Sweep();
            store.Tick();
        }
    }

    // The tick counter starts 256 ms before its 32-bit wrap, so any test that runs on crosses it.
    // The local clock reads 07:59:59, a second short of the 08:00 the server usually reports. The
    // declaration order matters too: clock points at time, and store is built from clock and ids.
    ManualTime time{0xFFFFFF00u, DateTimeToTime(20250102, 75959), 0};
    DataClock clock{&time};
    RequestIdCounter ids;
    QuoteStore store{clock, ids};
    std::vector<Event> events;
};

TEST_F(QuoteStoreTest, OnlineStartAsksTimeThenMarketsThenEachMarketsLists)
{
    EXPECT_EQ(store.SetOnline(1), 0);
    // Both requests leave at once; the market list does not wait for the time answer.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].command, QC_TIME_SYNC);
    EXPECT_EQ(events[0].body, std::string("\x01\x01\x00\x00\x00", 5));
    EXPECT_EQ(events[1].command, QC_MARKETS);

    AnswerTimeSync(20250102, 80000);
    AnswerMarkets({kToday});
    ASSERT_EQ(Sends(QC_COMMODITIES).size(), 1u);
    EXPECT_EQ(BodyMarket(Sends(QC_COMMODITIES)[0]->body), "KBQ");
    EXPECT_TRUE(PostedMarks().empty()); // not before its commodities

    // Code A comes twice, with z before y. Both entries are kept, ordered by code and then by
    // name, which gives A/y ahead of A/z.
    AnswerCommodities("KBQ", {{"C", "c"}, {"A", "z"}, {"B", "b"}, {"A", "y"}});
    const IPCS_QUOTA_MARK* mark = store.FindMark("KBQ");
    ASSERT_NE(mark, nullptr);
    std::vector<std::string> stored;
    for (const auto& e : mark->entries)
        stored.push_back(ReadFixedText(e.comm_code) + "/" + ReadFixedText(e.comm_name));
    EXPECT_EQ(stored, (std::vector<std::string>{"A/y", "A/z", "B/b", "C/c"}));
    EXPECT_FLOAT_EQ(mark->entries[0].price, 12.5f);
    EXPECT_EQ(mark->MarkName(), "Market KBQ");

    // 289, 291, 321 for the sorted codes, then the market.
    const size_t n = events.size();
    // Without this check, n - 4 would wrap around for a short list and index far outside events.
    ASSERT_GE(n, 4u);
    EXPECT_EQ(events[n - 4].command, QC_BASE_PRICES);
    EXPECT_EQ(events[n - 3].command, QC_QUOTES);
    EXPECT_EQ(events[n - 2].command, QC_SESSIONS);
    EXPECT_EQ(events[n - 1].code, IPC_QUOTA_MARK);
    // The duplicate A is asked for twice, since the lists are built entry by entry from the sorted
    // market.
    const std::vector<std::string> codes{"A", "A", "B", "C"};
    EXPECT_EQ(BodyCodes(QC_BASE_PRICES, events[n - 4].body), codes);
    EXPECT_EQ(BodyCodes(QC_QUOTES, events[n - 3].body), codes);
    EXPECT_EQ(BodyCodes(QC_SESSIONS, events[n - 2].body), codes);
    // Bytes 13 to 16 hold the time, after 1 + 4 + 8 bytes of prefix, id and market. It must be the
    // market's close, 15:00; the other fields of the comparison body are irrelevant.
    EXPECT_EQ(events[n - 2].body.substr(13, 4), SessionsBody(0, "", DateTimeToTime(20250102, 150000), {}).substr(13, 4));
    EXPECT_EQ(PostedMarks().back()->state, MARKET_CLOSED); // 08:00, before the open
    EXPECT_EQ(PostedMarks().back()->Count(), 4);
}

TEST_F(QuoteStoreTest, TimeSyncTakesTheMidpointAcrossTheTickWrap)
{
    store.SetOnline(1); // sent at tick 0xFFFFFF00
    time.Advance(1000); // the answer is handled at tick 0x2E8, after the wrap
    AnswerTimeSync(20250102, 80000);
    // The round trip took 1000 ms, so the server time is pinned 500 ms after sending. The unsigned
    // sum wraps to 0xF4; averaging the two raw ticks would land half the counter range away.
    EXPECT_EQ(clock.ServerBaseTick(), 0xFFFFFF00u + 500u);
    EXPECT_EQ(store.ServerNow(), DateTimeToTime(20250102, 80000)); // 500 ms after the midpoint
    time.Advance(1500);
    // 2000 ms have now passed since the midpoint, which moves 08:00:00 to 08:00:02.
    EXPECT_EQ(store.ServerTimeOfDay(), 80002);
    EXPECT_EQ(store.ServerDate(), 20250102);
    ASSERT_FALSE(events.empty());
    // The correction is still the last event because advancing the clock posts nothing without a
    // Tick.
    const auto* correction = dynamic_cast<const IPCS_TIME_CORRE*>(events.back().message.get());
    ASSERT_NE(correction, nullptr);
    EXPECT_EQ(correction->serverDate, 20250102);
    EXPECT_EQ(correction->serverTime, 80000);
    // The message carries the tick in another type, so it is cast back to unsigned before
    // comparing across the wrap.
    EXPECT_EQ(static_cast<uint32_t>(correction->tick), 0xFFFFFF00u + 500u);
    EXPECT_EQ(store.Requests().FindTimeSync(), nullptr);
}

TEST_F(QuoteStoreTest, AStrayTimeAnswerIsIgnored)
{
    store.SetOnline(1);
    // The pending request has id 1, so 77 matches nothing. The clock must stay unsynchronised and
    // the request pending, ready for the real answer.
    Feed(*MakeAnswer(QC_TIME_SYNC, {{"session_id", "77"}, {"date", "20300101"}, {"time", "0"}}, 0, {}));
    EXPECT_FALSE(clock.ServerSynced());
    EXPECT_NE(store.Requests().FindTimeSync(), nullptr);
}

TEST_F(QuoteStoreTest, AKnownMarketDoesNotStopTheListFromBeingRead)
{
    StartOnline({kToday});
    events.clear();
    // With events cleared this answer carries id 0, and the store reads it all the same: market
    // lists are not tied to a pending id as time answers are.
    AnswerMarkets({kToday, kOther}); // KBQ unchanged first, ZZ new after it
    EXPECT_NE(store.FindMark("KBQ"), nullptr);
    EXPECT_EQ(store.FindMark("KBQ")->Count(), 2); // kept with its commodities
    EXPECT_NE(store.FindMark("ZZ"), nullptr);
    ASSERT_EQ(Sends(QC_COMMODITIES).size(), 1u);
    EXPECT_EQ(BodyMarket(Sends(QC_COMMODITIES)[0]->body), "ZZ");

    // Newer dates replace the description and ask its commodities again.
    MarketDates later = kToday;
    later.next_date = 20250105;
    AnswerMarkets({later});
    EXPECT_EQ(store.FindMark("KBQ")->next_date, 20250105);
    // The old commodities are dropped with the old description, so the count stays 0 until the new
    // request is answered.
    EXPECT_EQ(store.FindMark("KBQ")->Count(), 0);
    EXPECT_EQ(Sends(QC_COMMODITIES).size(), 2u);
}

TEST_F(QuoteStoreTest, ServerCodesThatCannotKeyAMapAreSkipped)
{
    store.SetOnline(1);
    AnswerTimeSync(20250102, 80000);
    MarketDates bad = kToday;
    // This code fails QuoteCodeIsValid. Only that entry is dropped, and the valid market after it
    // is still read.
    bad.code = "../x";
    AnswerMarkets({bad, kToday});
    EXPECT_EQ(store.Marks().size(), 1u);
    // The code with a space and the empty one are skipped one by one; A and B remain.
    AnswerCommodities("KBQ", {{"A", "a"}, {"a b", "bad"}, {"", "empty"}, {"B", "b"}});
    EXPECT_EQ(store.FindMark("KBQ")->Count(), 2);
}

TEST_F(QuoteStoreTest, ADuplicateCommodityAnswerStartsNoSecondPolling)
{
    StartOnline({kToday});
    const RequestId answered = LastId(QC_COMMODITIES);
    const size_t polled = store.Requests().Requests().size();
    // The request with this id was already answered. Neither the stored A and B may give way to Q,
    // nor may new polling requests appear.
    Feed(*MakeAnswer(QC_COMMODITIES, {{"session_id", std::to_string(answered)}, {"mark_code", "KBQ"}}, 264,
                     {{{"comm_code", "Q"}}}));
    EXPECT_EQ(store.Requests().Requests().size(), polled);
    EXPECT_EQ(store.FindMark("KBQ")->Count(), 2);
}

TEST_F(QuoteStoreTest, MarketStatesFollowTheServerClock)
{
    StartOnline({kToday}); // 08:00
    const size_t posted = PostedMarks().size();
    EXPECT_EQ(store.FindMark("KBQ")->state, MARKET_CLOSED);
    EXPECT_EQ(store.IsOutsideTradingWindow("KBQ"), 1);
    // The server clock started at exactly 08:00:00, so 3600 steps end on the open itself and one
    // more second is needed.
    RunSeconds(3600); // 09:00:00 is not strictly after the open
    EXPECT_EQ(store.FindMark("KBQ")->state, MARKET_CLOSED);
    RunSeconds(1);
    EXPECT_EQ(store.FindMark("KBQ")->state, MARKET_OPEN);
    EXPECT_EQ(store.IsOutsideTradingWindow("KBQ"), 0);
    // From 09:00:01 this reaches 15:00:01, one second past the close.
    RunSeconds(6 * 3600);
    EXPECT_EQ(store.FindMark("KBQ")->state, MARKET_CLOSED);
    EXPECT_EQ(store.IsOutsideTradingWindow("KBQ"), 0); // closed, but before its next date
    const auto marks = PostedMarks();
    // Thousands of ticks ran in between, yet only the two changes of state were posted.
    ASSERT_EQ(marks.size(), posted + 2); // one post per change
    EXPECT_EQ(marks[posted]->state, MARKET_OPEN);
    EXPECT_EQ(marks[posted + 1]->state, MARKET_CLOSED);

    RunSeconds(18 * 3600); // 09:00:01 next day: expired
    EXPECT_EQ(PostedMarks().back()->state, MARKET_EXPIRED);
    // The expired state reaches listeners through the post alone; by then the store no longer
    // holds the market.
    EXPECT_EQ(store.FindMark("KBQ"), nullptr);
    EXPECT_EQ(store.IsOutsideTradingWindow("KBQ"), 0); // not held
}

TEST_F(QuoteStoreTest, TheClockPostsNoMarketBeforeItsCommodities)
{
    store.SetOnline(1);
    AnswerTimeSync(20250102, 80000);
    AnswerMarkets({kToday});
    RunSeconds(5); // closed at 08:00, but nobody has seen it yet
    EXPECT_TRUE(PostedMarks().empty());
    AnswerCommodities("KBQ", {{"A", "a"}});
    ASSERT_EQ(PostedMarks().size(), 1u);
    EXPECT_EQ(PostedMarks()[0]->state, MARKET_CLOSED);
    // The closed state went out with the commodities, so further ticks have no change to report.
    RunSeconds(5);
    EXPECT_EQ(PostedMarks().size(), 1u);
}

TEST_F(QuoteStoreTest, AnExpiredMarketDropsOnlyItsOwnRequests)
{
    StartOnline({kToday, kOther}, 85959);
    RequestIds today;
    // Adds a deals request to KBQ's start requests, so the expiry has more than one kind to drop.
    store.EnsureDeals("KBQ", "A", &today);
    const auto keeps = [this](const std::string& market) {
        int n = 0;
        for (const auto& r : store.Requests().Requests())
            n += BodyMarket(r->Body()) == market && r->Command() != QC_MARKETS;
        return n;
    };
    const int otherBefore = keeps("ZZ");
    // Guards the later comparison, which would prove nothing if ZZ had no requests to lose.
    ASSERT_GT(otherBefore, 0);
    const size_t marketLists = Sends(QC_MARKETS).size();
    // From 08:59:59 this lands on 09:00:01 the next day. Sweep is not run, so any request that
    // disappears was dropped by Tick and not for its age.
    time.Advance((24 * 3600 + 2) * 1000u); // past KBQ's next, before ZZ's
    store.Tick();
    EXPECT_EQ(store.FindMark("KBQ"), nullptr);
    EXPECT_NE(store.FindMark("ZZ"), nullptr);
    EXPECT_EQ(keeps("KBQ"), 0);
    EXPECT_EQ(keeps("ZZ"), otherBefore);
    // Losing a market makes the store ask for the market list again.
    EXPECT_EQ(Sends(QC_MARKETS).size(), marketLists + 1);
    EXPECT_EQ(PostedMarks().back()->MarkCode(), "KBQ");
    EXPECT_EQ(PostedMarks().back()->state, MARKET_EXPIRED);
}

TEST_F(QuoteStoreTest, BasePricesQuotesAndSessionsAreCached)
{
    StartOnline({kToday});
    // Id 0 belongs to no request; these answers are filed by market and commodity code. B has a
    // last_close of 0 and is therefore not stored as a base price.
    Feed(*MakeAnswer(QC_BASE_PRICES, {{"session_id", "0"}, {"mark_code", "KBQ"}}, 290,
                     {{{"comm_code", "A"}, {"last_close", "10.00"}, {"last_hold", "300.00"}, {"open", "10.50"}},
                      {{"comm_code", "B"}, {"last_close", "0"}, {"last_hold", "5"}}}));
    ASSERT_NE(store.FindBasePrices("KBQ", "A"), nullptr);
    EXPECT_FLOAT_EQ(store.FindBasePrices("KBQ", "A")->open, 10.5f);
    EXPECT_EQ(store.FindBasePrices("KBQ", "B"), nullptr);

    Feed(*MakeAnswer(QC_QUOTES, {{"session_id", "0"}, {"mark_code", "KBQ"}}, 292,
                     {{{"comm_code", "A"}, {"cur", "11.00"}, {"hold", "0"}, {"sell_volume5", "7.00"}},
                      {{"comm_code", "B"}, {"cur", "2.00"}, {"hold", "0"}}}));
    const RealtimeQuote* a = store.FindQuote("KBQ", "A");
    ASSERT_NE(a, nullptr);
    EXPECT_FLOAT_EQ(a->cur, 11.f);
    EXPECT_FLOAT_EQ(a->hold, 300.f); // hold 0 takes the day base
    // Field names count from 1 and the array from 0, so sell_volume5 fills index 4.
    EXPECT_FLOAT_EQ(a->sell_volume[4], 7.f);
    // B has no stored base price to take a hold from, so its 0 stays.
    EXPECT_FLOAT_EQ(store.FindQuote("KBQ", "B")->hold, 0.f);

    // Sessions of a past date add nothing; today's are kept, first list wins.
    const Fields sections{{"comm_code", "A"}, {"time_num", "2"},
                          {"start_date1", "20250102"}, {"start_time1", "90000"},
                          {"end_date1", "20250102"}, {"end_time1", "113000"},
                          {"start_date2", "20250102"}, {"start_time2", "130000"},
                          {"end_date2", "20250102"}, {"end_time2", "150000"}};
    // The server date is 2 January, so a close_date of 1 January makes this answer stale, whatever
    // dates its sections carry.
    Feed(*MakeAnswer(QC_SESSIONS, {{"session_id", "0"}, {"mark_code", "KBQ"}, {"close_date", "20250101"}}, 322, {sections}));
    EXPECT_EQ(store.CopySessions("KBQ", "A", nullptr), 0);
    RequestIds todayIds;
    // 0 means nothing is cached yet. The caller gets the id of the request already pending to wait
    // for, not a second request.
    EXPECT_EQ(store.EnsureSessions("KBQ", "A", &todayIds), 0);
    ASSERT_EQ(todayIds.size(), 1u);
    EXPECT_EQ(todayIds[0], LastId(QC_SESSIONS)); // the pending 321 re-armed
    Feed(*MakeAnswer(QC_SESSIONS, {{"session_id", "0"}, {"mark_code", "KBQ"}, {"close_date", "20250102"}}, 322, {sections}));
    std::vector<TradeSession> got;
    ASSERT_EQ(store.CopySessions("KBQ", "A", &got), 1);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[1].start_time, 130000);
    EXPECT_EQ(got[1].trade_date, 20250102);
    EXPECT_EQ(store.EnsureSessions("KBQ", "A", &todayIds), 1);

    // Answers for a market the store does not hold change nothing.
    Feed(*MakeAnswer(QC_BASE_PRICES, {{"session_id", "0"}, {"mark_code", "NOPE"}}, 290,
                     {{{"comm_code", "A"}, {"last_close", "10.00"}}}));
    EXPECT_EQ(store.FindBasePrices("NOPE", "A"), nullptr);
}

// Tests edit these fields by position: date must stay first and direction last.
Fields Deal(int time, const std::string& price, const std::string& buyer = "B1")
{
    return {{"date", "20250102"}, {"time", std::to_string(time)}, {"cur", price}, {"volume", "1.00"},
            {"buyer", buyer}, {"seller", "S1"}, {"direction", "2.00"}};
}

TEST_F(QuoteStoreTest, DealsAndTicksAnswersReplaceTheTailFromTheirFirstRecord)
{
    StartOnline({kToday});
    const Fields head{{"session_id", "0"}, {"mark_code", "KBQ"}, {"comm_code", "A"}};
    Feed(*MakeAnswer(QC_DEALS_FROM, head, 372, {Deal(93000, "1"), Deal(93100, "2"), Deal(93200, "3")}));
    // This answer starts at 09:31:00, so the cached 09:31 and 09:32 deals go and 09:30 stays; two
    // new ones make three.
    Feed(*MakeAnswer(QC_DEALS_FROM, head, 372, {Deal(93100, "20"), Deal(93300, "4", "BUYER0123")}));
    std::vector<DealEntry> deals;
    ASSERT_EQ(store.CopyDeals("KBQ", "A", &deals), 1);
    ASSERT_EQ(deals.size(), 3u);
    EXPECT_FLOAT_EQ(deals[0].cur, 1.f);
    EXPECT_FLOAT_EQ(deals[1].cur, 20.f);
    EXPECT_EQ(deals[2].time, 93300);
    // The nine characters sent are cut to the eight the record holds.
    EXPECT_EQ(deals[2].Buyer(), "BUYER012");
    EXPECT_EQ(deals[2].direction, 2);

    // An empty answer makes an empty list: known, nothing yet.
    Feed(*MakeAnswer(QC_DEALS_FROM, {{"session_id", "0"}, {"mark_code", "KBQ"}, {"comm_code", "B"}}, 372, {}));
    // A null output only asks whether a list exists, which tells an empty list from one not yet
    // received.
    EXPECT_EQ(store.CopyDeals("KBQ", "B", nullptr), 1);

    const auto tick = [](int t, const std::string& price) {
        return Fields{{"date", "20250102"}, {"time", std::to_string(t)}, {"cur", price}, {"direction", "1.00"}};
    };
    Feed(*MakeAnswer(QC_TICKS_FROM, head, 300, {tick(93000, "1"), tick(93100, "2")}));
    // 09:29 precedes both cached ticks, so the whole list is replaced and one tick is left.
    Feed(*MakeAnswer(QC_TICKS_FROM, head, 300, {tick(92900, "9")}));
    std::vector<TickRecord> ticks;
    ASSERT_EQ(store.CopyTicks("KBQ", "A", &ticks), 1);
    ASSERT_EQ(ticks.size(), 1u);
    EXPECT_FLOAT_EQ(ticks[0].cur, 9.f);

    // The next ticks request starts at the last cached tick.
    RequestIds todayIds;
    ASSERT_EQ(store.EnsureTicks("KBQ", "A", &todayIds), 1);
    EXPECT_EQ(BodyCommodity(Sends(QC_TICKS_FROM).back()->body), "A");
    // The start time begins at offset 21, after 1 + 4 + 8 + 8 bytes, so ids and codes stay out of
    // the comparison.
    EXPECT_EQ(Sends(QC_TICKS_FROM).back()->body.substr(21),
              HistoryBody(0, "", "", DateTimeToTime(20250102, 92900)).substr(21));
}

TEST_F(QuoteStoreTest, CountsAndNumbersBeyondWhatARecordHoldsAreNotBelieved)
{
    StartOnline({kToday});
    // One section's keys under a count of a hundred thousand: one section.
    Feed(*MakeAnswer(QC_SESSIONS, {{"session_id", "0"}, {"mark_code", "KBQ"}, {"close_date", "20250102"}}, 322,
                     {{{"comm_code", "A"}, {"time_num", "100000"},
                       {"start_date1", "20250102"}, {"start_time1", "90000"},
                       {"end_date1", "20250102"}, {"end_time1", "150000"}}}));
    std::vector<TradeSession> sessions;
    ASSERT_EQ(store.CopySessions("KBQ", "A", &sessions), 1);
    ASSERT_EQ(sessions.size(), 1u);
    EXPECT_EQ(sessions[0].end_time, 150000);

    // A direction that is no 16-bit number is none.
    const Fields head{{"session_id", "0"}, {"mark_code", "KBQ"}, {"comm_code", "A"}};
    std::vector<Fields> records;
    // The first two lie outside -32768 to 32767, and 1e30 and nan cannot be converted to an
    // integer with a defined result. The last is in range and must survive.
    for (const char* direction : {"70000.00", "-40000.00", "1e30", "nan", "-2.00"}) {
        // Times run from 09:30 to 09:34, so the records stay distinct and in order.
        Fields deal = Deal(93000 + static_cast<int>(records.size()) * 100, "1");
        deal.back().second = direction;
        records.push_back(deal);
    }
    Feed(*MakeAnswer(QC_DEALS_FROM, head, 372, records));
    Feed(*MakeAnswer(QC_TICKS_FROM, head, 300, records));
    std::vector<DealEntry> deals;
    std::vector<TickRecord> ticks;
    ASSERT_EQ(store.CopyDeals("KBQ", "A", &deals), 1);
    ASSERT_EQ(store.CopyTicks("KBQ", "A", &ticks), 1);
    ASSERT_EQ(deals.size(), 5u);
    ASSERT_EQ(ticks.size(), 5u);
    const int16_t expected[] = {0, 0, 0, 0, -2};
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(deals[i].direction, expected[i]) << records[i].back().second;
        EXPECT_EQ(ticks[i].direction, expected[i]) << records[i].back().second;
    }
}

TEST_F(QuoteStoreTest, DealsOfEarlierDaysGoWhenTheMarketOpens)
{
    StartOnline({kToday});
    const Fields head{{"session_id", "0"}, {"mark_code", "KBQ"}, {"comm_code", "A"}};
    Fields yesterday = Deal(143000, "1");
    yesterday[0].second = "20250101";
    Feed(*MakeAnswer(QC_DEALS_FROM, head, 372, {yesterday}));
    EXPECT_EQ(store.CopyDeals("KBQ", "A", nullptr), 1);
    // The start was at 08:00:00, so 3601 seconds give the first tick strictly after the open.
    RunSeconds(3601); // 09:00:01, the market opens
    std::vector<DealEntry> deals;
    // The return value is left unchecked: no list and an empty list are both acceptable here.
    store.CopyDeals("KBQ", "A", &deals);
    EXPECT_TRUE(deals.empty());
}

TEST_F(QuoteStoreTest, AnOrderPollsQuotesAndTicksFast)
{
    StartOnline({kToday});
    RunSeconds(30); // the start requests are idle now
    events.clear();
    // action keeps its default here, which counts as placed; the last part of this test sets it to
    // 0 and expects no request at all.
    IPCS_PACK_CONSIGN order;
    WriteFixedText(order.marketCode, "KBQ");
    WriteFixedText(order.commodityCode, "A");
    Feed(order);
    IPCS_PACK_CONSIGN unknown;
    // An order for a market the store does not hold is polled as well.
    WriteFixedText(unknown.marketCode, "NOPE");
    WriteFixedText(unknown.commodityCode, "X");
    Feed(unknown);
    ASSERT_EQ(Sends(QC_TICKS_FROM).size(), 2u);
    // From the market's open, or today at 000000 for a market not held.
    EXPECT_EQ(Sends(QC_TICKS_FROM)[0]->body.substr(21), HistoryBody(0, "", "", DateTimeToTime(20250102, 90000)).substr(21));
    EXPECT_EQ(Sends(QC_TICKS_FROM)[1]->body.substr(21), HistoryBody(0, "", "", DateTimeToTime(20250102, 0)).substr(21));
    RunSeconds(30);
    // Both totals span the two orders and include whatever was sent the moment they were fed.
    // Ticks are asked for twice as often as quotes.
    EXPECT_EQ(Sends(QC_QUOTES).size(), 6u);
    EXPECT_EQ(Sends(QC_TICKS_FROM).size(), 12u);

    IPCS_PACK_CONSIGN notPlaced;
    notPlaced.action = 0;
    WriteFixedText(notPlaced.marketCode, "KBQ");
    WriteFixedText(notPlaced.commodityCode, "B");
    events.clear();
    Feed(notPlaced);
    EXPECT_TRUE(events.empty());
}

TEST_F(QuoteStoreTest, RefreshPeriodsComeFromTheBroadcastClamped)
{
    IPCS_QUOTA_REFRESH_TIME periods;
    periods.period = 3000;
    // 10 is below the floor and is raised to 100, while 3000 passes unchanged.
    periods.shortPeriod = 10;
    Feed(periods);
    EXPECT_EQ(store.Requests().ResponseTimeout(), 3000u);
    EXPECT_EQ(store.Requests().PeriodicInterval(), 100u);
}

TEST_F(QuoteStoreTest, MoreCommoditiesThanASixteenBitCountAreAllKept)
{
    store.SetOnline(1);
    AnswerTimeSync(20250102, 80000);
    AnswerMarkets({kToday});
    std::vector<std::pair<std::string, std::string>> many;
    // 70000 exceeds the 65535 a 16-bit count can hold. Counting down delivers the codes in
    // reverse, so finding C1 first also shows that they were sorted.
    for (int i = 70000; i > 0; --i)
        many.emplace_back("C" + std::to_string(i), "");
    AnswerCommodities("KBQ", many);
    ASSERT_EQ(store.FindMark("KBQ")->Count(), 70000);
    EXPECT_EQ(ReadFixedText(store.FindMark("KBQ")->entries[0].comm_code), "C1");
    size_t asked = 0;
    for (const auto* e : Sends(QC_BASE_PRICES))
        asked += BodyCodes(QC_BASE_PRICES, e->body).size();
    EXPECT_EQ(asked, 70000u);
    // Rounds up: the codes are split into full requests plus one for the remainder.
    EXPECT_EQ(Sends(QC_BASE_PRICES).size(), (70000 + kMaxCodesPerRequest - 1) / kMaxCodesPerRequest);
}

TEST_F(QuoteStoreTest, HistoryPacksForThePlanner)
{
    SendPacks packs;
    RequestIds awaited;
    // The failed call must leave packs empty and use up no id, otherwise the ids checked below
    // would not start at 3.
    EXPECT_EQ(store.MakeYearBarsPack("KBQ", "A", 2024, &packs, &awaited), 0); // offline: nothing
    store.SetOnline(1);
    // A four-digit value asks for a whole year from 1 January; the eight-digit one below asks for
    // the current year from that date, under a different command.
    ASSERT_EQ(store.MakeYearBarsPack("KBQ", "A", 2024, &packs, &awaited), 1);
    ASSERT_EQ(store.MakeYearBarsPack("KBQ", "A", 20250102, &packs, &awaited), 1);
    ASSERT_EQ(store.MakeTicksPack("KBQ", "A", 20250102, &packs, &awaited), 1);
    ASSERT_EQ(store.MakeSessionsPack("KBQ", "A", 20241231, &packs, &awaited), 1);
    EXPECT_EQ(awaited, (RequestIds{3, 4, 5, 6})); // after time sync and market list
    ASSERT_EQ(packs.size(), 4u);
    EXPECT_EQ(packs[0]->pack->command, QC_YEAR_BARS);
    EXPECT_EQ(PackBody(*packs[0]), HistoryBody(3, "KBQ", "A", DateTimeToTime(20240101, 0)));
    EXPECT_EQ(packs[1]->pack->command, QC_CURRENT_YEAR);
    EXPECT_EQ(PackBody(*packs[1]), HistoryBody(4, "KBQ", "A", DateTimeToTime(20250102, 0)));
    EXPECT_EQ(packs[2]->pack->command, QC_TICKS_OF_DATE);
    EXPECT_EQ(PackBody(*packs[3]), SessionsBody(6, "KBQ", DateTimeToTime(20241231, 0), {"A"}));
    EXPECT_EQ(PackBody(*packs[3]).size(), 27u);
}

TEST(QuoteStoreAccept, TakesOrdersPeriodsAndItsAnswersOnly)
{
    IPCS_PACK_CONSIGN order;
    IPCS_QUOTA_REFRESH_TIME periods;
    IPCS_TIME_CORRE other;
    EXPECT_TRUE(QuoteStore::Accept(&order));
    EXPECT_TRUE(QuoteStore::Accept(&periods));
    // The store posts time corrections itself and must not take them back as input.
    EXPECT_FALSE(QuoteStore::Accept(&other));
    EXPECT_FALSE(QuoteStore::Accept(nullptr));
    // No fields are needed: the command alone decides whether an answer is the store's.
    EXPECT_TRUE(QuoteStore::Accept(MakeAnswer(QC_TICKS_FROM, {}, 300, {}).get()));
    EXPECT_TRUE(QuoteStore::Accept(MakeAnswer(QC_F10, {}, 0, {}).get()));
    // Year bars are refused although the store builds their requests.
    EXPECT_FALSE(QuoteStore::Accept(MakeAnswer(QC_YEAR_BARS, {}, 294, {}).get()));
    IPCS_RECV_LIST empty;
    EXPECT_FALSE(QuoteStore::Accept(&empty));
}

TEST(QuoteStoreF10, FallbackTextIsNineteenGbkBytes)
{
    // The literal is split before F10 because a hex escape takes every hex digit that follows, so
    // F, 1 and 0 would be swallowed into it. The length is 12 + 3 + 4 = 19.
    EXPECT_EQ(std::string(GetNoF10Text()),
              "\xc4\xbf\xc7\xb0\xc3\xbb\xd3\xd0\xc9\xcc\xc6\xb7"
              "F10\xd0\xc5\xcf\xa2");
    EXPECT_EQ(std::strlen(GetNoF10Text()), 19u);
}

// --- offline ---------------------------------------------------------------

class OfflineStoreTest : public QuoteStoreTest {
protected:
    // Gives each test its own directory. mkdtemp rewrites the X characters in place, so the
    // pattern has to be a writable array; if it fails, root names a path that is not expected to
    // exist. The directory is set here because SetOnline(0) reads it.
    OfflineStoreTest()
    {
        char pattern[] = "/tmp/quotestore-XXXXXX";
        const char* made = ::mkdtemp(pattern);
        root = made ? made : "/nonexistent-quotestore-dir";
        store.SetProgramDirectory(root);
    }
    ~OfflineStoreTest() override
    {
        // With an error code remove_all reports failures instead of throwing, which would end the
        // program from a destructor.
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
    void DayFile(const std::string& market, const std::string& file, const std::string& name)
    {
        const auto dir = std::filesystem::path(root) / "Data" / "Day" / market;
        std::filesystem::create_directories(dir);
        std::ofstream out(dir / file, std::ios::binary);
        // The name starts at byte 12, after filler, and the zeros behind it end any name shorter
        // than its field.
        out << std::string(12, 'x') << name << std::string(40, '\0');
    }
    std::string root;
};

TEST_F(OfflineStoreTest, MarketsAndCommoditiesComeFromTheDayFolders)
{
    // Files are created in reverse order and with mixed-case extensions, so the sorted result
    // cannot come from creation order and the extension match must ignore case.
    DayFile("B", "Y2.dat", "name-y2");
    DayFile("B", "X1.DAT", "name-x1");
    // 40 characters in total, of which the first 32 are kept; the rest must not run into the
    // stored name.
    DayFile("A", "A2.Dat", std::string(32, 'N') + "overflow");
    DayFile("A", "A1.dat", "name-a1");
    DayFile("A", "notes.txt", "");
    DayFile("A", "bad name.dat", "");
    DayFile("bad dir", "Z.dat", "");

    EXPECT_EQ(store.SetOnline(0), 1);
    EXPECT_FALSE(store.IsOnline());
    ASSERT_EQ(store.Marks().size(), 2u);
    const IPCS_QUOTA_MARK* a = store.FindMark("A");
    const IPCS_QUOTA_MARK* b = store.FindMark("B");
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->state, MARKET_OFFLINE);
    ASSERT_EQ(a->Count(), 2);
    EXPECT_EQ(ReadFixedText(a->entries[0].comm_code), "A1");
    EXPECT_EQ(ReadFixedText(a->entries[0].comm_name), "name-a1");
    EXPECT_EQ(ReadFixedText(a->entries[1].comm_name), std::string(32, 'N'));
    ASSERT_EQ(b->Count(), 2);
    EXPECT_EQ(ReadFixedText(b->entries[0].comm_code), "X1");
    EXPECT_EQ(ReadFixedText(b->entries[1].comm_code), "Y2");

    const auto marks = PostedMarks();
    ASSERT_EQ(marks.size(), 2u);
    EXPECT_EQ(marks[0]->MarkCode(), "A");
    EXPECT_EQ(marks[1]->state, MARKET_OFFLINE);
    EXPECT_TRUE(Sends(QC_TIME_SYNC).empty());
    // An offline market always counts as outside its window, whatever the clock says.
    EXPECT_EQ(store.IsOutsideTradingWindow("A"), 1);
    RequestIds today;
    EXPECT_EQ(store.RefreshQuote("A", "A1", &today), 0);
    // A tick must not work out a trading state for a market that has no dates from a server.
    store.Tick();
    EXPECT_EQ(store.FindMark("A")->state, MARKET_OFFLINE);
}

TEST_F(OfflineStoreTest, NoDayFolderMeansNoMarkets)
{
    // The temporary directory exists but has no Data/Day below it; that is an empty result with
    // nothing posted, not an error.
    EXPECT_EQ(store.SetOnline(0), 0);
    EXPECT_TRUE(store.Marks().empty());
    EXPECT_TRUE(events.empty());
}

} // namespace

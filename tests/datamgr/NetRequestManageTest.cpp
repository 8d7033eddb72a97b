// Send schedules of the quote store's requests on a hand-moved clock.
#include "datamgr/NetRequestManage.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// One message as it left the list, with its own copy of the body and the clock's tick at that
// moment, so tests can compare resends and measure the gaps between them.
struct Sent {
    int command;
    std::string body;
    uint32_t tick;
};

class RequestListTest : public ::testing::Test {
protected:
    RequestListTest()
    {
        list.SetSender([this](const INTER_PACK* m) {
            const auto* send = dynamic_cast<const INTER_PACK_NET_SEND*>(m);
            ASSERT_TRUE(send && send->pack);
            sent.push_back({send->pack->command, std::string(PackBody(*send)), time.tick});
        });
        // Without this the list refuses every request, as the test for the disabled list shows.
        list.SetEnabled(true);
    }

    // The data manager's idle tick: a sweep every second.
    void RunSeconds(int seconds)
    {
        for (int i = 0; i < seconds; ++i) {
            // The clock moves before the sweep, so the n-th sweep sees n full seconds gone by.
            time.Advance(1000);
            list.Sweep();
        }
    }
    int SentOf(int command) const
    {
        int n = 0;
        for (const auto& s : sent)
            n += s.command == command;
        return n;
    }
    const NetRequest* Find(RequestId id) const
    {
        for (const auto& r : list.Requests())
            if (r->requestId == id)
                return r.get();
        return nullptr;
    }

    // Declared in this order because members are built in order: the clock points at the time, and
    // the list takes the clock and the id counter. The tick starts 4096 ms before its 32-bit wrap,
    // so it passes zero during the fifth second.
    ManualTime time{0xFFFFF000u, 1735801200, 0}; // the tick wraps a few seconds in
    DataClock clock{&time};
    RequestIdCounter ids;
    NetRequestManage list{clock, ids};
    std::vector<Sent> sent;
};

TEST_F(RequestListTest, FirstRequestIsTimeSyncWithIdOne)
{
    ASSERT_EQ(list.RequestTimeSync(), 1);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].command, QC_TIME_SYNC);
    // The length is given because the literal contains zero bytes and would otherwise end after
    // the second one.
    EXPECT_EQ(sent[0].body, std::string("\x01\x01\x00\x00\x00", 5));
    EXPECT_TRUE(list.IsTimeSyncAnswer(1));
    EXPECT_FALSE(list.IsTimeSyncAnswer(2));
}

TEST_F(RequestListTest, StartRequestsAreResentThreeTimesWhileUnanswered)
{
    list.RequestTimeSync();
    list.RequestMarkList();
    list.RequestCommodities("KB");
    list.RequestCommodities("ZZ");
    list.Remove(BodyRequestId(sent[3].body)); // ZZ answered at once
    RunSeconds(60);
    // One first send plus three resends. After that the request stays quiet, however long it goes
    // unanswered.
    EXPECT_EQ(SentOf(QC_TIME_SYNC), 4);
    EXPECT_EQ(SentOf(QC_MARKETS), 4);
    EXPECT_EQ(SentOf(QC_COMMODITIES), 5); // KB 4 times, ZZ once
    // Each resend waits more than the time-out and keeps the first bytes.
    std::vector<Sent> syncs;
    for (const auto& s : sent)
        if (s.command == QC_TIME_SYNC)
            syncs.push_back(s);
    for (size_t i = 1; i < syncs.size(); ++i) {
        // The unsigned difference stays right across the wrap: from 0xFFFFF000 to 1904 is 6000.
        // With a sweep every second and a wait of more than 5000 ms, the sixth sweep is the first
        // that can resend.
        EXPECT_GT(syncs[i].tick - syncs[i - 1].tick, 5000u);
        EXPECT_EQ(syncs[i].body, syncs[0].body);
    }
}

TEST_F(RequestListTest, PolledListsGoOutFourTimesPerArmingAnsweredOrNot)
{
    ASSERT_EQ(list.RequestBasePrices("KB", {"A", "B", "C"}), 1);
    EXPECT_EQ(sent.back().body.size(), 39u);
    const RequestId id = BodyRequestId(sent.back().body);
    RunSeconds(60);
    EXPECT_EQ(SentOf(QC_BASE_PRICES), 4);
    ASSERT_NE(Find(id), nullptr);
    EXPECT_EQ(Find(id)->flags, 0); // idle, kept for re-arming

    RequestIds today;
    // Any commodity in the list finds the request, here the middle one. Re-arming reports the id
    // and starts a new round of four sends, hence 8 below.
    ASSERT_EQ(list.RearmBasePrices("KB", "B", &today), 1);
    EXPECT_EQ(today, RequestIds{id});
    RunSeconds(60);
    EXPECT_EQ(SentOf(QC_BASE_PRICES), 8);

    // Without a list to receive the id, re-arming is refused.
    EXPECT_EQ(list.RearmBasePrices("KB", "B", nullptr), 0);
    EXPECT_EQ(list.RearmBasePrices("XX", "B", &today), 0);
    EXPECT_EQ(list.RearmQuote("KB", "B", &today), 0); // no 291 pending
}

TEST_F(RequestListTest, SessionsStopWhenAnswered)
{
    ASSERT_EQ(list.RequestSessions("KB", 1735801200, {"A"}), 1);
    EXPECT_EQ(list.RequestSessions("KB", 0, {"A"}), 0);
    // Long enough for the first resend at six seconds but not for a second one.
    RunSeconds(7);
    EXPECT_EQ(SentOf(QC_SESSIONS), 2);
    list.Remove(BodyRequestId(sent[0].body));
    RunSeconds(60);
    // Unlike the polled lists, a sessions request is gone once answered, so the count stands
    // still.
    EXPECT_EQ(SentOf(QC_SESSIONS), 2);
    RequestIds today;
    EXPECT_EQ(list.RearmSessions("KB", "A", 0, &today), 0);
}

TEST_F(RequestListTest, FastQuotesAfterAnOrderSendSixTimesAtTheShortInterval)
{
    list.RequestQuotes("KB", {"A"});
    RunSeconds(60); // the first arming's 4 sends are done
    sent.clear();
    ASSERT_EQ(list.RearmQuoteFast("KB", "A"), 1);
    RunSeconds(30);
    ASSERT_EQ(SentOf(QC_QUOTES), 6);
    // Gaps of at most two seconds, well under the 5000 ms time-out that spaces the ordinary sends.
    for (size_t i = 1; i < sent.size(); ++i)
        EXPECT_LE(sent[i].tick - sent[i - 1].tick, 2000u);
    EXPECT_EQ(list.Requests().front()->flags, 0);
    // The quote answer does not remove it: its flags are not exactly 4.
    list.RearmQuoteFast("KB", "A");
    list.RemovePeriodic(BodyRequestId(sent[0].body));
    EXPECT_EQ(list.Requests().size(), 1u);
}

TEST_F(RequestListTest, TicksFromOnceThenOnceMoreWhenFoundAgain)
{
    RequestIds today;
    ASSERT_EQ(list.RequestTicksFrom("KB", "A", 1735801200, &today), 1);
    ASSERT_EQ(today.size(), 1u);
    RunSeconds(30);
    EXPECT_EQ(SentOf(QC_TICKS_FROM), 1);

    // The pending request is found and sent once more instead of a second one being made. Its id
    // is appended again, so today now holds it twice, and the later start time is ignored.
    ASSERT_EQ(list.RequestTicksFrom("KB", "A", 1735809999, &today), 1);
    EXPECT_EQ(today, (RequestIds{today[0], today[0]}));
    RunSeconds(30);
    ASSERT_EQ(SentOf(QC_TICKS_FROM), 2);
    EXPECT_EQ(sent[1].body, sent[0].body); // the start time it was first sent with
    EXPECT_EQ(list.Requests().size(), 1u);
}

TEST_F(RequestListTest, PeriodicTicksSendSixTimes)
{
    ASSERT_EQ(list.RequestTicksPeriodic("KB", "A", 1735801200), 1);
    RunSeconds(30);
    EXPECT_EQ(SentOf(QC_TICKS_FROM), 6);
    // A pending ticks request is re-armed, not doubled.
    ASSERT_EQ(list.RequestTicksPeriodic("KB", "A", 1735801200), 1);
    RunSeconds(30);
    EXPECT_EQ(SentOf(QC_TICKS_FROM), 12);
    EXPECT_EQ(list.Requests().size(), 1u);
}

TEST_F(RequestListTest, OneDealsRequestPerCommodityKeptAndRearmed)
{
    RequestIds today;
    for (int poll = 0; poll < 100; ++poll) {
        ASSERT_EQ(list.RequestDealsFrom("KB", "A", 1735801200, &today), 1);
        RunSeconds(1);
    }
    list.RequestDealsFrom("KB", "B", 1735801200, &today);
    EXPECT_EQ(list.Requests().size(), 2u);
    // Polled once a second, a re-arm goes out whenever the time-out has passed.
    EXPECT_GE(SentOf(QC_DEALS_FROM), 100 / 6);
    EXPECT_LE(SentOf(QC_DEALS_FROM), 100 / 5 + 2);
    // A pending ticks request is no deals request.
    list.RequestTicksFrom("KB", "C", 1735801200, nullptr);
    const int before = SentOf(QC_DEALS_FROM);
    list.RequestDealsFrom("KB", "C", 1735801200, &today);
    EXPECT_EQ(SentOf(QC_DEALS_FROM), before + 1);
}

TEST_F(RequestListTest, AnOverlongListIsSplitAndReArmedByTheCommodity)
{
    std::vector<std::string> codes;
    for (size_t i = 0; i < kMaxCodesPerRequest + 5; ++i)
        codes.push_back("C" + std::to_string(i));
    const std::string last = codes.back();
    // One call makes two requests, each with its own id. The codes count from C0 and the second
    // body starts at C8186, so the first carries C0 to C8185.
    ASSERT_EQ(list.RequestQuotes("KB", codes), 1);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(BodyCodes(QC_QUOTES, sent[0].body).size(), kMaxCodesPerRequest);
    EXPECT_EQ(BodyCodes(QC_QUOTES, sent[1].body), (std::vector<std::string>{"C8186", "C8187", "C8188", "C8189", "C8190"}));
    RequestIds today;
    // The last code is asked for first, so the second request's id must come first in today.
    list.RearmQuote("KB", last, &today);
    list.RearmQuote("KB", "C0", &today);
    EXPECT_EQ(today, (RequestIds{BodyRequestId(sent[1].body), BodyRequestId(sent[0].body)}));
}

TEST_F(RequestListTest, DisabledOrWithoutSenderNothingIsSent)
{
    list.SetEnabled(false);
    RequestIds today;
    SendPacks packs;
    RequestIds awaited;
    EXPECT_EQ(list.RequestTimeSync(), 0);
    EXPECT_EQ(list.RequestMarkList(), 0);
    EXPECT_EQ(list.RequestCommodities("KB"), 0);
    EXPECT_EQ(list.RequestBasePrices("KB", {"A"}), 0);
    EXPECT_EQ(list.RequestTicksFrom("KB", "A", 1, &today), 0);
    EXPECT_EQ(list.RequestDealsFrom("KB", "A", 1, &today), 0);
    EXPECT_EQ(list.RequestTicksPeriodic("KB", "A", 1), 0);
    EXPECT_EQ(list.MakeHistoryPack(QC_YEAR_BARS, "KB", "A", 1, &packs, &awaited), 0);
    list.SetEnabled(true);
    EXPECT_EQ(list.RequestCommodities(""), 0);
    EXPECT_EQ(list.RequestQuotes("KB", {}), 0);
    EXPECT_EQ(list.RequestTicksFrom("KB", "", 1, &today), 0);
    // Enabled again but with nowhere to send: this is refused too, before a request is stored or
    // an id is taken.
    list.SetSender(nullptr);
    EXPECT_EQ(list.RequestTimeSync(), 0);
    EXPECT_TRUE(sent.empty());
    EXPECT_TRUE(today.empty() && packs.empty());
    EXPECT_TRUE(list.Requests().empty());
    EXPECT_EQ(ids.Last(), 0); // refusals take no id
}

TEST_F(RequestListTest, HistoryPacksShareTheCounterAndAreNotKept)
{
    list.RequestTimeSync();
    SendPacks packs;
    RequestIds awaited;
    ASSERT_EQ(list.MakeHistoryPack(QC_YEAR_BARS, "KB", "A", 1735660800, &packs, &awaited), 1);
    ASSERT_EQ(list.MakeSessionsPack("KB", "A", 1735660800, &packs, &awaited), 1);
    // The time sync took id 1, and the history packs draw on the same counter. They are handed to
    // the caller, so the list neither sends nor stores them, as the last two checks show.
    EXPECT_EQ(awaited, (RequestIds{2, 3}));
    ASSERT_EQ(packs.size(), 2u);
    EXPECT_EQ(packs[0]->pack->command, QC_YEAR_BARS);
    EXPECT_EQ(PackBody(*packs[0]), HistoryBody(2, "KB", "A", 1735660800));
    EXPECT_EQ(PackBody(*packs[1]), SessionsBody(3, "KB", 1735660800, {"A"}));
    EXPECT_EQ(list.Requests().size(), 1u);
    EXPECT_EQ(sent.size(), 1u);
}

TEST_F(RequestListTest, RemovingAMarketKeepsTheOthersAndTheStartRequests)
{
    list.RequestMarkList();
    list.RequestQuotes("KB", {"A"});
    list.RequestQuotes("ZZ", {"A"});
    list.RequestTicksFrom("KB", "A", 1, nullptr);
    list.RemoveMarket("KB");
    ASSERT_EQ(list.Requests().size(), 2u);
    EXPECT_TRUE(list.Requests().front()->MatchesQuote("ZZ"));
    // The market list request names no market and survives, even though it was made first and
    // stands last in the list.
    EXPECT_EQ(list.Requests().back()->Command(), QC_MARKETS);
    // Nothing of the removed market is found again.
    RequestIds today;
    EXPECT_EQ(list.RearmQuote("KB", "A", &today), 0);
    EXPECT_EQ(list.RearmQuote("ZZ", "A", &today), 1);
    const size_t before = sent.size();
    list.RequestTicksFrom("KB", "A", 1, &today);
    // A new request goes out because the earlier one left with its market; otherwise this call
    // would have re-armed it.
    EXPECT_EQ(sent.size(), before + 1);
}

TEST_F(RequestListTest, BroadcastPeriodsAreClampedAndDriveTheSchedule)
{
    // Zero and negative periods are raised to 100 ms.
    list.SetResponseTimeout(0);
    list.SetPeriodicInterval(-5);
    EXPECT_EQ(list.ResponseTimeout(), 100u);
    EXPECT_EQ(list.PeriodicInterval(), 100u);
    list.SetResponseTimeout(2000);
    list.RequestBasePrices("KB", {"A"});
    RunSeconds(3);
    // The 2000 ms time-out must be exceeded, so the only resend falls on the third sweep. The 100
    // ms periodic interval does not apply here, or each sweep would have sent.
    EXPECT_EQ(SentOf(QC_BASE_PRICES), 2);
}

TEST(RequestIdCounter, CountsFromOneAndSkipsZeroWhenItWraps)
{
    RequestIdCounter ids;
    EXPECT_EQ(ids.Next(), 1);
    EXPECT_EQ(ids.Next(), 2);
    // The step after the highest value would give 0, which Last reports while no id has been
    // handed out, so the counter moves on to 1.
    RequestIdCounter wrapping(0xFFFFFFFFu);
    EXPECT_EQ(wrapping.Next(), 1);
}

} // namespace

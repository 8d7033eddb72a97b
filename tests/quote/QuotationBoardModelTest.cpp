// The quotation board's rules on a fake host: requests on the market
// description, the timer script, the replies into the map, coalesced
// refreshes and the row actions.
#include "quote/QuotationBoardModel.h"
#include "quote/QuotListModel.h"
#include "quote/QuoteViewMessages.h"

#include "FakeTimers.h"

#include "common/CommandMessages.h"
#include "common/PackRegist.h"
#include "common/StatusMessages.h"
#include "common/FixedText.h"
#include "common/QuotaDataRequest.h"
#include "common/QuotaDataRespond.h"
#include "common/QuotaMark.h"
#include "common/SyncMessages.h"
#include "gridkit/UGKeys.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace quote;

namespace {

// Serves as a requester identity: the board is built with one instance, and a second instance
// plays somebody else's requester. What Accept returns matters little here, since the tests
// compare and pass on the pointer.
class NullReceiver : public IPackRegist {
public:
    bool Accept(const INTER_PACK*) override { return true; }
};

// Records what the board asks of its surroundings instead of doing it. Time comes from FakeTimers,
// so nothing fires until a test calls Advance.
class FakeHost : public IQuotationBoardHost {
public:
    void SetTimer(unsigned id, unsigned ms) override { timers.Set(id, ms); }
    void KillTimer(unsigned id) override { timers.Kill(id); }
    // Whole seconds: the base plus the fake milliseconds divided by 1000. Changing clockBase moves
    // the wall clock without firing a timer, which the session test relies on.
    int64_t Now() override { return clockBase + timers.NowMs() / 1000; }
    uint32_t TickMs() override { return static_cast<uint32_t>(timers.NowMs()); }
    bool Send(const INTER_PACK& m) override
    {
        // The pack belongs to the caller, so a clone is kept; it can be inspected after the
        // sender's object is gone.
        sent.emplace_back(m.Clone());
        return true;
    }
    // Posted messages are recorded but not dispatched. A test has to call the matching handler
    // itself, for example OnQuoteRefresh or OnOpenRow.
    void PostSelf(unsigned msg, platform::WPARAM w, platform::LPARAM l) override { posted.push_back({msg, w, l}); }
    void SetQuoteMap(const QuoteMap& map) override
    {
        ++mapsHandedOver;
        lastMapSize = map.size();
    }
    void BeginListUpdate() override { ++listUpdates; }

    // Filters the sent packs by code, then by request type; a negative type lets all of them
    // through. The pointers refer into sent, so they dangle once sent is cleared.
    std::vector<const IPCS_QUOTA_DATA_REQUEST*> Requests(int type = -1) const
    {
        std::vector<const IPCS_QUOTA_DATA_REQUEST*> out;
        for (const auto& m : sent)
            if (m->Code() == IPC_QUOTA_DATA_REQUEST) {
                const auto* r = static_cast<const IPCS_QUOTA_DATA_REQUEST*>(m.get());
                if (type < 0 || r->requestType == type)
                    out.push_back(r);
            }
        return out;
    }
    // Counts what has been recorded since posted was last cleared, including messages whose
    // handler a test has already called by hand.
    int Posted(unsigned msg) const
    {
        int n = 0;
        for (const auto& p : posted)
            n += p.msg == msg ? 1 : 0;
        return n;
    }

    struct Post {
        unsigned msg;
        platform::WPARAM w;
        platform::LPARAM l;
    };
    FakeTimers timers;
    int64_t clockBase = 0;
    std::vector<std::unique_ptr<INTER_PACK>> sent;
    std::vector<Post> posted;
    int mapsHandedOver = 0;
    size_t lastMapSize = 0;
    int listUpdates = 0;
};

// Builds a market description with codes counting up from 600001. The code is "60000" plus i + 1,
// so it keeps six digits only up to nine commodities.
IPCS_QUOTA_MARK Mark(int state, int commodities, int openDate = 20261226, int openTime = 90000)
{
    IPCS_QUOTA_MARK mark;
    mark.state = state;
    WriteFixedText(mark.mark_code, "KBQ");
    mark.open_date = openDate;
    mark.open_time = openTime;
    // The count is set before the loop, which writes into entries by index.
    mark.SetCount(static_cast<unsigned>(commodities));
    for (int i = 0; i < commodities; ++i) {
        WriteFixedText(mark.entries[static_cast<size_t>(i)].comm_code, "60000" + std::to_string(i + 1));
        WriteFixedText(mark.entries[static_cast<size_t>(i)].comm_name, "N" + std::to_string(i + 1));
    }
    return mark;
}

class BoardFixture : public ::testing::Test {
protected:
    BoardFixture() : list_(grid_), board_(host_, &self_)
    {
        // The list shares the board's column table, which is handed over before the setup calls
        // that follow.
        list_.SetColumnTable(&board_.ColumnTable());
        list_.SetupDefaults(0);
        list_.SetupSheet(1);
        // The list's messages land in the same record as the board's own, so Posted counts both
        // sources.
        list_.SetPost([this](unsigned m, platform::WPARAM w, platform::LPARAM l) { host_.PostSelf(m, w, l); });
        board_.SetList(&list_);
        // Closes the loop: the board sets a timer through the host, Advance fires it, and the id
        // comes back to OnTimer.
        host_.timers.onTimer = [this](unsigned id) { board_.OnTimer(id); };
    }

    // Goes the way of a broadcast: Accept decides, then Handle applies. A failed ASSERT_TRUE
    // leaves only this helper, so Handle is skipped but the calling test carries on.
    void Deliver(const INTER_PACK& m)
    {
        ASSERT_TRUE(board_.Accept(&m)) << m.Code();
        board_.Handle(m);
    }
    std::unique_ptr<IPCS_QUOTA_DATA_RESPOND> Reply(const IPCS_QUOTA_DATA_REQUEST& request)
    {
        auto reply = IPCS_QUOTA_DATA_RESPOND::EmptyReplyFor(request);
        // An empty reply counts as unserved until marked. Without this the board would ignore its
        // contents, as the unserved reply in the coalescing test shows.
        reply->MarkServed();
        return reply;
    }
    // Does the work of the message loop for a posted refresh, then empties the record so that
    // later counts start from zero.
    void RunRefresh()
    {
        board_.OnQuoteRefresh(1);
        host_.posted.clear();
    }

    // Declaration order matters: list_ is constructed on grid_, and board_ takes host_ and self_,
    // so the members they refer to come first and are destroyed last.
    FakeHost host_;
    NullReceiver self_;
    gridkit::GridModel grid_;
    QuotListModel list_;
    QuotationBoardModel board_;
};

} // namespace

TEST_F(BoardFixture, OpenMarketRequestsEverythingAndWarmsUp)
{
    Deliver(Mark(MARKET_OPEN, 3));
    const auto requests = host_.Requests();
    // Four request types for each of three commodities.
    ASSERT_EQ(requests.size(), 12u);
    const int types[] = {16, 15, 21, 14};
    for (size_t i = 0; i < requests.size(); ++i) {
        const IPCS_QUOTA_DATA_REQUEST& r = *requests[i];
        // Requests are grouped by type, not by commodity. Index 7, for example, gives types[7 / 3]
        // = 21 and commodity 7 % 3 + 1 = 2, so 600002.
        EXPECT_EQ(r.requestType, types[i / 3]) << i;
        EXPECT_EQ(r.commodityCode.Str(), "60000" + std::to_string(i % 3 + 1));
        EXPECT_EQ(r.marketCode.Str(), "KBQ");
        EXPECT_EQ(r.requestModule, 6);
        EXPECT_EQ(r.requester, static_cast<IPackRegist*>(&self_));
        EXPECT_EQ(r.requestId, -1);
    }
    const IPCS_QUOTA_DATA_REQUEST& sessions = *host_.Requests(14).front();
    EXPECT_EQ(std::make_tuple(sessions.endDate, sessions.endTime, sessions.requestNum, sessions.requestTimeType),
              std::make_tuple(-1, -1, 1, 2));
    EXPECT_EQ(host_.Requests(21).front()->requestTimeType, 1);
    EXPECT_EQ(host_.Posted(UM_QUOTE_REFRESH), 0); // after a pause of the replies
    // 30 ms without a further message is long enough for the coalesced refresh to be posted.
    host_.timers.Advance(30);
    EXPECT_EQ(host_.Posted(UM_QUOTE_REFRESH), 1);
    EXPECT_EQ(host_.timers.Period(1), 1000u);
    EXPECT_EQ(host_.timers.Period(3), 1000u);

    RunRefresh();
    ASSERT_EQ(grid_.GetNumberRows(), 3);
    // QuickGetText takes the column first, then the row. The name comes from the description,
    // while column 3 shows a dash because no reply has arrived.
    EXPECT_EQ(grid_.QuickGetText(2, 0), "N1");
    EXPECT_EQ(grid_.QuickGetText(3, 0), "-");
    EXPECT_EQ(host_.lastMapSize, 3u);

    // Snapshot rounds: every second for six seconds, then every 5000 ms.
    std::vector<int64_t> rounds;
    // The opening requests already include one snapshot per commodity, so counting starts from
    // there and not from zero.
    size_t seen = host_.Requests(15).size();
    for (int s = 1; s <= 16; ++s) {
        host_.timers.Advance(1000);
        const size_t now = host_.Requests(15).size();
        if (now != seen)
            rounds.push_back(s);
        // A round covers all three commodities or does not happen, so the growth is a multiple of
        // three.
        EXPECT_EQ((now - seen) % 3, 0u);
        seen = now;
    }
    // The sixth one-second round is followed by the longer period: 6 + 5 = 11, then 11 + 5 = 16.
    // Timer 3 has ended by then.
    EXPECT_EQ(rounds, (std::vector<int64_t>{1, 2, 3, 4, 5, 6, 11, 16}));
    EXPECT_EQ(host_.timers.Period(1), 5000u);
    EXPECT_FALSE(host_.timers.Running(3));
}

TEST_F(BoardFixture, OtherStatesRefreshOnceOrNotAtAll)
{
    Deliver(Mark(MARKET_OPEN, 2));
    RunRefresh();
    host_.sent.clear();
    Deliver(Mark(MARKET_EXPIRED, 2));
    EXPECT_TRUE(host_.sent.empty());
    EXPECT_FALSE(host_.timers.Running(1));
    EXPECT_TRUE(host_.timers.Running(3)); // the warm-up goes on and restarts timer 1
    // Six more seconds complete the warm-up begun by the open state. It then sets timer 1 to its
    // long period although the market has expired.
    host_.timers.Advance(6000);
    EXPECT_EQ(host_.timers.Period(1), 5000u);

    host_.sent.clear();
    Deliver(Mark(MARKET_CLOSED, 2));
    // A closed market gets one round of base data, snapshots and type 21, but no session request:
    // three types for two commodities make the six counted below.
    EXPECT_EQ(host_.Requests(16).size(), 2u);
    EXPECT_EQ(host_.Requests(15).size(), 2u);
    EXPECT_EQ(host_.Requests(21).size(), 2u);
    EXPECT_EQ(host_.Requests(14).size(), 0u);
    EXPECT_FALSE(host_.timers.Running(1));
    EXPECT_EQ(host_.Requests().size(), 6u);

    // A description without commodities only stops timer 1.
    host_.sent.clear();
    // Timer 1 is started by hand, because the closed state has stopped it and the check needs a
    // running timer to see it killed.
    host_.SetTimer(1, 1000);
    Deliver(Mark(MARKET_OPEN, 0));
    EXPECT_TRUE(host_.sent.empty());
    EXPECT_FALSE(host_.timers.Running(1));
}

TEST_F(BoardFixture, AnOrderGivesFiveSnapshots)
{
    Deliver(Mark(MARKET_OPEN, 3));
    // Timers 1 and 3 would add their own snapshot rounds for all commodities, so they are silenced
    // to leave only those caused by the order.
    host_.timers.Kill(1);
    host_.timers.Kill(3);
    host_.sent.clear();
    IPCS_PACK_CONSIGN order;
    WriteFixedText(order.commodityCode, "600002");
    Deliver(order);
    // Twenty seconds is ample time for the series to end, so a sixth snapshot would show up here
    // too.
    host_.timers.Advance(20000);
    const auto snapshots = host_.Requests(15);
    ASSERT_EQ(snapshots.size(), 5u);
    for (const auto* r : snapshots)
        EXPECT_EQ(r->commodityCode.Str(), "600002");
    EXPECT_FALSE(host_.timers.Running(2));
    // The total equals the snapshot count, which proves that the order caused no other kind of
    // message.
    EXPECT_EQ(host_.sent.size(), 5u);
}

TEST_F(BoardFixture, RepliesOfOthersRefusedOwnAppliedAndCoalesced)
{
    Deliver(Mark(MARKET_OPEN, 3));
    RunRefresh();
    const int mapsBefore = host_.mapsHandedOver;
    const int updatesBefore = host_.listUpdates;

    IPCS_QUOTA_DATA_REQUEST request;
    request.requester = &self_;
    request.marketCode.Assign("KBQ", 3);
    request.commodityCode.Assign("600001", 6);
    request.requestType = QRT_QUOTE;
    NullReceiver other;
    IPCS_QUOTA_DATA_REQUEST foreign;
    foreign.CopyFrom(request);
    // The requester is replaced after CopyFrom, so it is the one field set differently from the
    // board's own request.
    foreign.requester = &other;
    EXPECT_FALSE(board_.Accept(Reply(foreign).get()));

    // No fake time passes within the loop, so all hundred replies fall into one burst. The volumes
    // run from 100 to 199 and the last one must win.
    for (int i = 0; i < 100; ++i) {
        auto reply = Reply(request);
        reply->quote.volume = static_cast<float>(100 + i);
        reply->quote.cur = 12.5f;
        Deliver(*reply);
    }
    host_.timers.Advance(30);
    EXPECT_EQ(host_.Posted(UM_QUOTE_REFRESH), 1);
    // The posted refresh has not been handled yet, so another second must not add a second one.
    host_.timers.Advance(1000);
    EXPECT_EQ(host_.Posted(UM_QUOTE_REFRESH), 1);
    board_.OnQuoteRefresh(1);
    EXPECT_EQ(host_.mapsHandedOver, mapsBefore + 1);
    EXPECT_EQ(host_.listUpdates, updatesBefore + 1);
    EXPECT_EQ(grid_.QuickGetText(5, 0), "199");

    // Base data, a last deal; a commodity the map lacks changes nothing;
    // an unserved reply brings no zeros.
    request.requestType = QRT_BASE_PRICES;
    auto base = Reply(request);
    base->basePrices.last_close = 11.5f;
    Deliver(*base);
    request.requestType = QRT_DEALS;
    auto deals = Reply(request);
    // Two deals are sent but only the second gets a volume. Finding 7 in the record shows that the
    // last entry of the array is the one taken.
    deals->SetDealCount(2);
    deals->deals[1].volume = 7;
    Deliver(*deals);
    request.requestType = QRT_QUOTE;
    Deliver(*IPCS_QUOTA_DATA_RESPOND::EmptyReplyFor(request));
    request.commodityCode.Assign("999999", 6);
    Deliver(*Reply(request));
    const QuoteRecord* r = board_.Map().Find("KBQ", "600001");
    ASSERT_NE(r, nullptr);
    EXPECT_FLOAT_EQ(static_cast<float>(r->lastClose), 11.5f);
    EXPECT_EQ(r->lastDealVolume, 7);
    // Still the last served snapshot: the unserved reply did not reset it to zero.
    EXPECT_EQ(r->volume, 199);
    EXPECT_EQ(board_.Map().size(), 3u);
}

TEST_F(BoardFixture, ABurstOfRepliesWaitsForItsPauseUpToTheCap)
{
    Deliver(Mark(MARKET_OPEN, 1));
    RunRefresh();
    // With the periodic timers off, the refresh timing depends on the replies alone.
    host_.timers.Kill(1);
    host_.timers.Kill(3);
    IPCS_QUOTA_DATA_REQUEST request;
    request.requester = &self_;
    request.marketCode.Assign("KBQ", 3);
    request.commodityCode.Assign("600001", 6);
    request.requestType = QRT_QUOTE;
    // A reply every 20 ms: the refresh waits for a pause, but not past 200 ms.
    int64_t postedAt = -1;
    // Twenty steps of 20 ms allow 400 ms, well past the cap. If nothing is posted, postedAt stays
    // -1 and the lower bound below fails.
    for (int i = 0; i < 20 && postedAt < 0; ++i) {
        Deliver(*Reply(request));
        host_.timers.Advance(20);
        if (host_.Posted(UM_QUOTE_REFRESH) > 0)
            postedAt = host_.timers.NowMs();
    }
    // Time is read in steps of 20 ms, so the upper bound leaves a little room above the 200 ms
    // cap.
    EXPECT_GE(postedAt, 200);
    EXPECT_LE(postedAt, 260);
    // Until the refresh has run, later replies post nothing more.
    Deliver(*Reply(request));
    host_.timers.Advance(100);
    EXPECT_EQ(host_.Posted(UM_QUOTE_REFRESH), 1);
    board_.OnQuoteRefresh(1);
    Deliver(*Reply(request));
    // Running the refresh re-arms the coalescing, so a single reply followed by a pause posts
    // again.
    host_.timers.Advance(30);
    EXPECT_EQ(host_.Posted(UM_QUOTE_REFRESH), 2);
}

TEST_F(BoardFixture, PendingBaseDataFollowsTheSessionsAndTheOffset)
{
    const int64_t nine = LocalDateTime(20261226, 90000);
    host_.clockBase = nine - 3600; // 08:00 local
    Deliver(Mark(MARKET_OPEN, 1, 20261226, 83000));
    IPCS_TIME_CORRE corr;
    corr.serverDate = 20261226;
    // Server time is 07:59:30 when the local clock says 08:00:00. The offset is local minus
    // server, hence +30.
    corr.serverTime = 75930; // the local clock is 30 s ahead
    Deliver(corr);
    EXPECT_EQ(board_.ClockOffset(), 30);

    IPCS_QUOTA_DATA_REQUEST request;
    request.requester = &self_;
    request.marketCode.Assign("KBQ", 3);
    request.commodityCode.Assign("600001", 6);
    request.requestType = QRT_SESSIONS;
    auto sessions = Reply(request);
    sessions->SetSessionCount(1);
    // The start 09:00:59 counts as 09:00:00. Adding the 10 s of grace and the 30 s offset gives
    // 09:00:40 local time, the limit used in the cases below.
    sessions->sessions[0] = {20261226, 90059, 20261226, 113000, 20261226}; // seconds are dropped
    Deliver(*sessions);
    // The session reply starts the timer that looks after pending base data, but it posts no
    // refresh of its own.
    EXPECT_EQ(host_.timers.Period(4), 5000u);
    host_.timers.Advance(30);
    EXPECT_EQ(host_.Posted(UM_QUOTE_REFRESH), 1); // the description's only

    // Before the open nothing is pending; from the open until 10 s after the
    // first session's start on the server's clock (09:00:40 locally) every
    // commodity is; later only one still missing its previous close or open.
    struct Case {
        int64_t now;
        bool withoutBase, withBase;
    };
    const Case cases[] = {
        {nine - 3600, false, false}, // 08:00, before the 08:30 open
        {nine - 60, true, true},
        {nine + 39, true, true},
        {nine + 40, true, false},
    };
    for (const Case& c : cases) {
        // Only the wall clock moves; no timer fires, so CollectPending is tested on its own. A
        // failure prints the distance from nine o'clock in seconds.
        host_.clockBase = c.now;
        EXPECT_EQ(!board_.CollectPending().empty(), c.withoutBase) << c.now - nine;
    }
    request.requestType = QRT_BASE_PRICES;
    auto base = Reply(request);
    // Both prices are filled in, since a zero in either would keep the commodity pending after the
    // limit.
    base->basePrices.last_close = 10;
    base->basePrices.open = 10;
    Deliver(*base);
    for (const Case& c : cases) {
        host_.clockBase = c.now;
        EXPECT_EQ(!board_.CollectPending().empty(), c.withBase) << c.now - nine;
    }

    // The timer asks for the pending day base and stops when none is left.
    host_.sent.clear();
    host_.timers.Kill(1);
    host_.timers.Kill(3);
    // The clock was left at the last case, past the limit, and the base data is there. The timer's
    // next tick therefore finds nothing pending, sends no request and stops itself.
    host_.timers.Advance(5000);
    EXPECT_FALSE(host_.timers.Running(4));
    EXPECT_TRUE(host_.Requests(16).empty());
}

TEST_F(BoardFixture, RowActionsEnterAndTheFigureMessage)
{
    Deliver(Mark(MARKET_OPEN, 3));
    RunRefresh();
    host_.sent.clear();
    std::string market, code;
    // No row has been selected yet, and the first row's commodity is reported.
    EXPECT_TRUE(board_.GetSelectedCommodity(&market, &code));
    EXPECT_EQ(code, "600001");

    board_.OnKeyDown(gridkit::VK_RETURN);
    ASSERT_EQ(host_.Posted(UM_QUOTE_OPEN_ROW), 1);
    EXPECT_EQ(host_.posted.back().l, 0);
    // The message posted by Enter is not dispatched here, so the handler is called directly, with
    // another row to show that its argument decides: row 2 is 600003.
    board_.OnOpenRow(2);
    ASSERT_EQ(host_.sent.size(), 2u);
    // Order matters: the current commodity is announced first, and the switch to the other view
    // follows.
    const auto& show = static_cast<const IPCS_COMM_CURR_SHOW&>(*host_.sent[0]);
    EXPECT_EQ(show.Code(), IPC_COMM_CURR_SHOW);
    EXPECT_EQ(show.CommodityCode(), "600003");
    EXPECT_EQ(show.MarketCode(), "KBQ");
    const auto& view = static_cast<const IPCS_SWITCH_QUOTA_VIEW&>(*host_.sent[1]);
    EXPECT_EQ(view.Code(), IPC_SWITCH_QUOTA_VIEW);
    EXPECT_EQ(std::make_tuple(view.targetView, view.sourceView), std::make_tuple(5, 1));
    EXPECT_EQ(view.commodityCode.Str(), "600003");

    // A row without a record sends nothing.
    host_.sent.clear();
    // The board has only rows 0 to 2.
    board_.OnRowSelected(7);
    EXPECT_TRUE(host_.sent.empty());

    IPCS_QUOTA_FIGURE_INIT figure;
    // Only the commodity code is set; the board finds the row without a market code. Rows count
    // from zero, so 600002 is row 1.
    figure.commodityCode.Assign("600002", 6);
    Deliver(figure);
    EXPECT_EQ(list_.MarkedRow(), 1);
    EXPECT_TRUE(board_.GetSelectedCommodity(&market, &code));
    EXPECT_EQ(code, "600002");
}

TEST_F(BoardFixture, RefreshPeriodFromABroadcast)
{
    IPCS_QUOTA_REFRESH_TIME timing;
    timing.period = 0;
    timing.shortPeriod = 500;
    timing.count = 2;
    Deliver(timing);
    // A period of zero is raised to 100, while the other two values are taken over as sent.
    EXPECT_EQ(board_.RefreshTime().period, 100);
    EXPECT_EQ(board_.RefreshTime().shortPeriod, 500);
    EXPECT_EQ(board_.RefreshTime().count, 2);
}

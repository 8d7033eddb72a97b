// The quotation board's rules against the test exchange: the market
// description, the day base and the snapshots come from the data manager,
// which asks the exchange, and the list shows the market's commodities with
// their values once the replies are in.
#include "quote/QuotListModel.h"
#include "quote/QuotationBoardModel.h"

#include "FakeTimers.h"

#include "common/QuotaDataRespond.h"
#include "common/QuotaMark.h"
#include "common/QuotaSettings.h"
#include "common/RecvList.h"
#include "datamgr/DataMgr.h"
#include "exchange-sim/DecodedAnswer.h"
#include "exchange-sim/SimFixture.h"
#include "protocol/IProtocol.h"
#include "support/ManagerPump.h"
#include "support/ScratchDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <deque>

using namespace quote;
using namespace std::chrono_literals;

namespace {

class NullReceiver : public IPackRegist {
public:
    bool Accept(const INTER_PACK*) override { return true; }
};

class BoardExchange : public simtest::SimFixture, private IQuotationBoardHost {
protected:
    void Customise(exsim::SimOptions& o) override { o.market.commodities = 6; }

    BoardExchange()
    {
        mgr.SetRunWorker(false);
        mgr.SetRequestIds(ids);
        list.SetColumnTable(&board.ColumnTable());
        list.SetupDefaults(0);
        list.SetupSheet(1);
        board.SetList(&list);
    }
    ~BoardExchange() override { mgr.Release(); }

    // IQuotationBoardHost: the board's requests are broadcast to the manager.
    void SetTimer(unsigned id, unsigned ms) override { timers.Set(id, ms); }
    void KillTimer(unsigned id) override { timers.Kill(id); }
    int64_t Now() override { return time(nullptr); }
    uint32_t TickMs() override { return static_cast<uint32_t>(timers.NowMs()); }
    bool Send(const INTER_PACK& m) override
    {
        if (mgr.Accept(&m))
            mgr.Push(&m);
        return true;
    }
    void PostSelf(unsigned, platform::WPARAM, platform::LPARAM) override {}
    void SetQuoteMap(const QuoteMap&) override { ++refreshes; }

    // What the manager posts: sends go to the exchange, the rest is
    // broadcast to the manager and the board, as the controller would.
    void Sink(const INTER_PACK* m)
    {
        if (const auto* send = dynamic_cast<const INTER_PACK_NET_SEND*>(m))
            outbox.emplace_back(static_cast<INTER_PACK_NET_SEND*>(send->Clone()));
        else if (m->Category() == IPC_CATEGORY_TRANSMIT)
            broadcast.emplace_back(m->Clone());
    }

    void Pump(const std::function<bool()>& done)
    {
        testsupport::PumpManager(mgr, *client, *protocol, broadcast, outbox, 20ms, done, [this](const INTER_PACK& m) {
            if (board.Accept(&m))
                board.Handle(m);
        });
    }

    std::unique_ptr<IProtocol> protocol{CreateProtocol()};
    std::unique_ptr<simtest::SimClient> client;
    DataClock clock;
    RequestIdCounter ids;
    testsupport::ScratchDir dir{"quote-board"};
    std::deque<std::unique_ptr<INTER_PACK_NET_SEND>> outbox;
    std::deque<std::unique_ptr<INTER_PACK>> broadcast;
    DataMgr mgr{clock, dir.Str(), [this](const INTER_PACK* m) { Sink(m); }};
    FakeTimers timers;
    int refreshes = 0;
    NullReceiver self;
    gridkit::GridModel grid;
    QuotListModel list{grid};
    QuotationBoardModel board{*this, &self};
};

} // namespace

TEST_F(BoardExchange, TheListShowsTheMarketAndItsValues)
{
    client = Connect(exsim::Service::Quote);
    mgr.Start(1);
    IPCS_QUOTA_REFRESH_TIME periods; // short polls of the store
    periods.period = 200;
    periods.shortPeriod = 200;
    ASSERT_TRUE(mgr.Accept(&periods));
    mgr.Push(&periods);
    board.Handle(periods);

    const exsim::Market& market = sim.GetMarket();
    Pump([&] { return !board.Market().commodities.empty(); });
    ASSERT_EQ(board.Market().marketCode, market.Code());
    ASSERT_EQ(static_cast<int>(board.Market().commodities.size()), market.Count());
    board.OnQuoteRefresh(1);
    ASSERT_EQ(grid.GetNumberRows(), market.Count());
    EXPECT_EQ(grid.QuickGetText(3, 0), "-"); // no day base yet

    // Every commodity's day base and snapshot arrive through the manager.
    auto served = [&] {
        for (const auto& [key, r] : board.Map())
            if (r.lastClose <= 0 || r.high <= 0)
                return false;
        return true;
    };
    Pump(served);
    ASSERT_TRUE(served());
    board.OnQuoteRefresh(1);
    for (int i = 0; i < market.Count(); ++i) {
        const std::string code = market.Commodity(i).code;
        const int row = list.RowOfCode(code);
        ASSERT_GE(row, 0) << code;
        EXPECT_EQ(row, i); // key order
        const exsim::BasePriceItem base = market.BasePrices(i);
        const exsim::QuoteItem quote = market.Quote(i);
        EXPECT_EQ(grid.QuickGetText(3, row), FormatQuoteNumber(base.lastClose, true, true, false)) << code;
        EXPECT_EQ(grid.QuickGetText(5, row), quote.volume > 0 ? FormatQuoteNumber(quote.volume, false, true, false)
                                                               : std::string("-"))
            << code;
    }
    EXPECT_EQ(refreshes, 2);
}

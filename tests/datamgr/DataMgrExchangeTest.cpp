// The data manager against the test exchange over 127.0.0.1: its requests
// go out through the client's frame layer, the answers come back through the
// client's decoders, and what it posts for everyone (markets, the server
// time) is broadcast back to it, as the controller would.
#include "datamgr/DataMgr.h"

#include "HistoryTestSupport.h"
#include "common/QuotaDataRespond.h"
#include "common/QuotaMark.h"
#include "common/QuotaSettings.h"
#include "common/RecvList.h"
#include "datamgr/QuoteRequests.h"
#include "datamgr/QuoteStore.h"
#include "exchange-sim/DecodedAnswer.h"
#include "exchange-sim/SimFixture.h"
#include "protocol/IProtocol.h"
#include "support/ManagerPump.h"

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <filesystem>

namespace {

using namespace std::chrono_literals;

class DataMgrExchange : public simtest::SimFixture {
protected:
    void Customise(exsim::SimOptions& o) override { o.market.commodities = 10; }

    DataMgrExchange()
    {
        mgr.SetRunWorker(false);
        mgr.SetRequestIds(ids);
    }
    ~DataMgrExchange() override { mgr.Release(); }

    void Sink(const INTER_PACK* m)
    {
        if (const auto* send = dynamic_cast<const INTER_PACK_NET_SEND*>(m)) {
            sent.push_back(send->pack->command);
            outbox.emplace_back(static_cast<INTER_PACK_NET_SEND*>(send->Clone()));
        } else if (const auto* reply = dynamic_cast<const IPCS_QUOTA_DATA_RESPOND*>(m)) {
            replies.emplace_back(static_cast<IPCS_QUOTA_DATA_RESPOND*>(reply->Clone()));
        } else if (m->Category() == IPC_CATEGORY_TRANSMIT) {
            if (const auto* mark = dynamic_cast<const IPCS_QUOTA_MARK*>(m))
                marks.push_back(mark->MarkCode());
            broadcast.emplace_back(m->Clone());
        }
    }

    // Sends what the manager posted and hands every answer back, until
    // `done` holds or 10 s have passed.
    void Pump(const std::function<bool()>& done)
    {
        testsupport::PumpManager(mgr, *client, *protocol, broadcast, outbox, 50ms, done);
    }
    void Feed(const INTER_PACK& m)
    {
        ASSERT_TRUE(mgr.Accept(&m));
        mgr.Push(&m);
    }

    std::unique_ptr<IProtocol> protocol{CreateProtocol()};
    std::unique_ptr<simtest::SimClient> client;
    DataClock clock;
    RequestIdCounter ids;
    historytest::ScratchDir dir;
    std::deque<std::unique_ptr<INTER_PACK_NET_SEND>> outbox;
    std::deque<std::unique_ptr<INTER_PACK>> broadcast;
    std::vector<int> sent;
    std::vector<std::string> marks;
    std::vector<std::unique_ptr<IPCS_QUOTA_DATA_RESPOND>> replies;
    DataMgr mgr{clock, dir.Path(), [this](const INTER_PACK* m) { Sink(m); }};
};

TEST_F(DataMgrExchange, DayBarsAreFetchedYearByYearFiledAndAnsweredTwice)
{
    client = Connect(exsim::Service::Quote);
    mgr.Start(1);
    Pump([&] { return !marks.empty(); });
    ASSERT_FALSE(marks.empty());
    ASSERT_EQ(sent.at(0), QC_TIME_SYNC);
    IPCS_QUOTA_REFRESH_TIME periods; // short polls, so the wait on today's quote is short too
    periods.period = 200;
    periods.shortPeriod = 200;
    Feed(periods);

    const std::string market = sim.GetMarket().Code();
    const IPCS_QUOTA_MARK* mark = mgr.Quotes()->FindMark(market);
    ASSERT_NE(mark, nullptr);
    ASSERT_GT(mark->Count(), 0);
    const std::string code = ReadFixedText(mark->entries[0].comm_code);

    IPCS_QUOTA_DATA_REQUEST request;
    request.requestType = QRT_DAY;
    request.requestTimeType = QTT_UP_TO_END;
    request.requestNum = 300; // more than this year holds
    request.startDate = request.startTime = request.endDate = request.endTime = -1;
    request.requestId = 7;
    INTER_PACK::SetString(request.marketCode, market.c_str());
    INTER_PACK::SetString(request.commodityCode, code.c_str());
    Feed(request);
    Pump([&] { return !replies.empty() && mgr.Records().empty(); });

    ASSERT_GE(replies.size(), 2u); // at once, then with the fetched years
    EXPECT_TRUE(mgr.Records().empty());
    const IPCS_QUOTA_DATA_RESPOND& last = *replies.back();
    EXPECT_FALSE(last.IsEmptyReply());
    EXPECT_EQ(last.request.requestId, 7);
    ASSERT_GT(last.BarCount(), 0);
    for (int i = 1; i < last.BarCount(); ++i)
        EXPECT_LT(last.bars[static_cast<size_t>(i - 1)].date, last.bars[static_cast<size_t>(i)].date);
    // This year first, then earlier years, each once.
    const auto first295 = std::find(sent.begin(), sent.end(), QC_CURRENT_YEAR);
    const auto first293 = std::find(sent.begin(), sent.end(), QC_YEAR_BARS);
    ASSERT_NE(first295, sent.end());
    if (first293 != sent.end()) {
        EXPECT_LT(first295, first293);
    }
    EXPECT_EQ(std::count(sent.begin(), sent.end(), QC_CURRENT_YEAR), 1);
    EXPECT_TRUE(std::filesystem::exists(dir.Path() + "/base1/" + market + "/" + code + ".dat"));

    // Asked again, the filed history answers at once and nothing is fetched.
    const size_t historySends = static_cast<size_t>(std::count(sent.begin(), sent.end(), QC_YEAR_BARS));
    const size_t before = replies.size();
    request.requestId = 8;
    Feed(request);
    Pump([&] { return replies.size() > before; });
    ASSERT_GT(replies.size(), before);
    EXPECT_EQ(replies[before]->BarCount(), last.BarCount());
    EXPECT_EQ(static_cast<size_t>(std::count(sent.begin(), sent.end(), QC_YEAR_BARS)), historySends);
}

} // namespace

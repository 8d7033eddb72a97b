// The quote store's online start against the test exchange over 127.0.0.1:
// its requests go out through the client's frame layer, the answers come
// back through the client's decoders, as the controller would pass them.
#include "datamgr/QuoteStore.h"

#include "exchange-sim/DecodedAnswer.h"
#include "exchange-sim/SimFixture.h"
#include "protocol/IProtocol.h"

#include <gtest/gtest.h>

#include <chrono>
#include <deque>

namespace {

using namespace std::chrono_literals;

class QuoteStoreExchange : public simtest::SimFixture {
protected:
    void Customise(exsim::SimOptions& o) override { o.market.commodities = 30; }

    // Sends what the store posted, hands every answer back, until `done`
    // holds or the exchange falls silent.
    void Pump(const std::function<bool()>& done)
    {
        const auto end = std::chrono::steady_clock::now() + 10s;
        while (!done() && std::chrono::steady_clock::now() < end) {
            while (!outbox.empty()) {
                ASSERT_TRUE(client->SendPack(*outbox.front()->pack));
                outbox.pop_front();
            }
            const auto answer = client->Next(500ms);
            if (!answer)
                continue;
            IPCS_RECV_LIST list;
            simtest::DecodeAnswer(*protocol, *answer, &list);
            if (QuoteStore::Accept(&list))
                store.Process(list);
        }
    }

    std::unique_ptr<IProtocol> protocol{CreateProtocol()};
    std::unique_ptr<simtest::SimClient> client;
    DataClock clock;
    RequestIdCounter ids;
    QuoteStore store{clock, ids};
    std::deque<std::unique_ptr<INTER_PACK_NET_SEND>> outbox;
    std::vector<std::string> order; // "send <command>" and "post <code>", in order
    std::vector<std::unique_ptr<IPCS_QUOTA_MARK>> posted;
};

TEST_F(QuoteStoreExchange, OnlineStartSyncsTimeListsMarketsAndPostsEachAfterItsCommodities)
{
    client = Connect(exsim::Service::Quote);
    store.SetPostCallback([this](const INTER_PACK* m) {
        if (const auto* send = dynamic_cast<const INTER_PACK_NET_SEND*>(m)) {
            order.push_back("send " + std::to_string(send->pack->command));
            outbox.emplace_back(static_cast<INTER_PACK_NET_SEND*>(send->Clone()));
        } else {
            order.push_back("post " + std::to_string(m->Code()));
            if (const auto* mark = dynamic_cast<const IPCS_QUOTA_MARK*>(m))
                posted.emplace_back(static_cast<IPCS_QUOTA_MARK*>(mark->Clone()));
        }
    });
    store.SetOnline(1);
    const std::string market = sim.GetMarket().Code();
    Pump([&] {
        const auto& requests = store.Requests().Requests();
        const bool sessionsAnswered = std::none_of(requests.begin(), requests.end(), [](const auto& r) {
            return r->Command() == QC_SESSIONS;
        });
        return !posted.empty() && sessionsAnswered && store.FindQuote(market, ReadFixedText(posted[0]->entries[0].comm_code));
    });

    // Time first, with id 1; then the market list.
    ASSERT_GE(order.size(), 2u);
    EXPECT_EQ(order[0], "send 5");
    EXPECT_EQ(order[1], "send 257");
    const auto received = sim.Received();
    const auto first = std::find_if(received.begin(), received.end(), [](const auto& p) { return p.command != 1; });
    ASSERT_NE(first, received.end());
    EXPECT_EQ(first->command, QC_TIME_SYNC);
    EXPECT_EQ(first->body, std::string("\x01\x01\x00\x00\x00", 5));
    EXPECT_TRUE(clock.ServerSynced());
    EXPECT_LE(std::llabs(static_cast<long long>(store.ServerNow() - std::time(nullptr))), 2);

    // The market with every commodity, sorted, posted after its 289/291/321.
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0]->MarkCode(), market);
    ASSERT_EQ(posted[0]->Count(), sim.GetMarket().Count());
    for (int i = 1; i < posted[0]->Count(); ++i)
        EXPECT_LT(ReadFixedText(posted[0]->entries[i - 1].comm_code), ReadFixedText(posted[0]->entries[i].comm_code));
    const auto at = [&](const std::string& what) { return std::find(order.begin(), order.end(), what) - order.begin(); };
    EXPECT_LT(at("send 263"), at("send 289"));
    EXPECT_LT(at("send 289"), at("send 291"));
    EXPECT_LT(at("send 291"), at("send 321"));
    EXPECT_LT(at("send 321"), at("post 28"));
    EXPECT_LT(at("post 38"), at("post 28"));

    // The polled answers are cached under the server's codes.
    const std::string code = ReadFixedText(posted[0]->entries[0].comm_code);
    EXPECT_NE(store.FindBasePrices(market, code), nullptr);
    ASSERT_NE(store.FindQuote(market, code), nullptr);
    EXPECT_GT(store.FindQuote(market, code)->cur, 0.f);
    EXPECT_EQ(store.FindMark(market)->MarkName(), sim.GetMarket().NameGbk());

    // Today's deals through the kept 371 request.
    RequestIds today;
    ASSERT_EQ(store.EnsureDeals(market, code, &today), 1);
    Pump([&] { return store.CopyDeals(market, code, nullptr) == 1; });
    EXPECT_EQ(store.CopyDeals(market, code, nullptr), 1);
}

} // namespace

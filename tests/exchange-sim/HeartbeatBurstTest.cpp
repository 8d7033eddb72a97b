// What the exchange offers tests of the client's controller: heartbeats
// stamped per connection by the test's own clock, and bursts sent back to
// back in order.
#include "SimFixture.h"

#include <atomic>

namespace {

using namespace exsim;
using namespace simtest;

// Checks that the exchange records heartbeats with a time taken from the test's own clock and a
// connection identity, and that a burst keeps its order. The clock is an atomic that the test
// changes while the exchange may be reading it, so each change has to follow a wait for the
// heartbeats that belong to the old time.
class HeartbeatBurst : public SimFixture {
protected:
    void Customise(SimOptions& o) override { o.heartbeatClock = [this] { return clockMs.load(); }; }
    std::atomic<int64_t> clockMs{1000};
};

TEST_F(HeartbeatBurst, HeartbeatsAreStampedPerConnectionWithTheGivenClock)
{
    SimClient quote, trade, second;
    ASSERT_TRUE(quote.Connect(sim.QuotePort()));
    ASSERT_TRUE(trade.Connect(sim.TradePort()));
    ASSERT_TRUE(second.Connect(sim.QuotePort()));
    ASSERT_TRUE(quote.Send(2, kKindBinary, 4, "", 0)); // no hello needed for a heartbeat
    // Must come before the clock moves, or the first heartbeat could be stamped 31000 instead of
    // 1000.
    ASSERT_TRUE(sim.WaitForHeartbeats(Service::Quote, 1, std::chrono::seconds(3)));
    clockMs = 31000;
    ASSERT_TRUE(trade.Send(3, kKindBinary, 4, "", 0));
    ASSERT_TRUE(second.Send(2, kKindBinary, 4, "", 0));
    ASSERT_TRUE(sim.WaitForHeartbeats(Service::Trade, 1, std::chrono::seconds(3)));
    // The count is a running total for the service, so 2 includes the heartbeat already waited for
    // above.
    ASSERT_TRUE(sim.WaitForHeartbeats(Service::Quote, 2, std::chrono::seconds(3)));
    EXPECT_FALSE(sim.WaitForHeartbeats(Service::Trade, 2, std::chrono::milliseconds(100)));

    const auto got = sim.Heartbeats();
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].service, Service::Quote);
    EXPECT_EQ(got[0].ms, 1000);
    int quoteConnections = 0;
    for (const auto& h : got) {
        if (h.service == Service::Quote)
            ++quoteConnections;
        // Only the first record has a fixed place. The other two come from different connections
        // and may be recorded in either order, so they are checked for the later time and the
        // services are counted.
        if (&h != &got[0]) {
            EXPECT_EQ(h.ms, 31000);
        }
    }
    EXPECT_EQ(quoteConnections, 2);
    EXPECT_NE(got[0].connection, got[1].connection);
    EXPECT_NE(got[1].connection, got[2].connection);
    EXPECT_FALSE(quote.Next(std::chrono::milliseconds(100))); // never answered
}

TEST_F(HeartbeatBurst, BurstArrivesWholeAndInOrder)
{
    auto c = Connect(Service::Quote);
    std::vector<Packet> burst;
    for (int i = 0; i < 300; ++i) {
        Packet p;
        p.command = 7;
        // The body carries the position, so a lost, repeated or swapped packet shows at the exact
        // index.
        p.body = std::to_string(i);
        burst.push_back(p);
    }
    sim.SendBurst(Service::Quote, burst);
    for (int i = 0; i < 300; ++i) {
        const auto p = c->Next();
        ASSERT_TRUE(p) << i;
        EXPECT_EQ(p->command, 7);
        EXPECT_EQ(p->body, std::to_string(i));
    }
}

} // namespace

// The exchange under load and hostile peers: silent connections, peers that
// never read, a process out of descriptors.
#include "SimFixture.h"

#include <sys/resource.h>

#include <algorithm>
#include <thread>

namespace {

using namespace exsim;
using namespace simtest;
using std::chrono::milliseconds;

class UnderLoad : public SimFixture {
protected:
    void Customise(SimOptions& o) override
    {
        o.helloTimeout = milliseconds(300);
        o.maxQueuedBytes = 512 * 1024;
    }
    bool WaitUntil(const std::function<bool()>& done, milliseconds limit = milliseconds(5000))
    {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (!done()) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            std::this_thread::sleep_for(milliseconds(10));
        }
        return true;
    }
    size_t LogLinesWith(const std::string& text)
    {
        const auto lines = Log();
        return static_cast<size_t>(
            std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(text) != l.npos; }));
    }
};

TEST_F(UnderLoad, AConnectionWithoutHelloIsClosedAtTheDeadline)
{
    SimClient silent;
    ASSERT_TRUE(silent.Connect(sim.QuotePort()));
    auto greeted = Connect(Service::Quote);
    ASSERT_TRUE(WaitUntil([&] { return LogLinesWith("no hello within 300 ms: closed") == 1; }));
    EXPECT_EQ(sim.ConnectionCount(Service::Quote), 1);
    // The one that said hello is still served.
    ASSERT_TRUE(greeted->Send(2, kKindBinary, 263, MarketRequest(7, "KBQ")));
    EXPECT_TRUE(greeted->NextOf(263));
}

TEST_F(UnderLoad, APeerThatNeverReadsIsClosed)
{
    auto c = Connect(Service::Quote);
    // Each answer is some KiB: far more than the socket buffers and the
    // queue's cap together, and the client reads none of it.
    const std::string request = CodesRequest(1, "KBQ", {"800001", "800002", "800003", "800004", "800005"});
    for (int i = 0; i < 20000 && sim.ConnectionCount(Service::Quote) == 1; ++i)
        if (!c->Send(2, kKindBinary, 263, MarketRequest(static_cast<uint32_t>(i), "KBQ")) ||
            !c->Send(2, kKindBinary, 289, request))
            break; // closed under us
    ASSERT_TRUE(WaitUntil([&] { return sim.ConnectionCount(Service::Quote) == 0; }));
    EXPECT_EQ(LogLinesWith("unsent bytes: the peer does not read, closed"), 1u);
    auto next = Connect(Service::Quote); // the exchange goes on serving
    ASSERT_TRUE(next->Send(2, kKindBinary, 263, MarketRequest(8, "KBQ")));
    EXPECT_TRUE(next->NextOf(263));
}

TEST_F(UnderLoad, OutOfDescriptorsTheListenerRestsInsteadOfSpinning)
{
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
    const int lowest = dup(0);
    ASSERT_GE(lowest, 0);
    close(lowest);
    // Room for the client's socket only: the exchange's accept then fails.
    // Plain calls only while the limit is tight (the sanitizers need
    // descriptors of their own for some checks).
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(sim.QuotePort());
    rlimit tight = saved;
    tight.rlim_cur = static_cast<rlim_t>(lowest + 1);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &tight), 0);
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    const bool connected = fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    std::this_thread::sleep_for(milliseconds(450));
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &saved), 0);
    const size_t tries = LogLinesWith("cannot accept");
    ASSERT_TRUE(connected);
    EXPECT_GE(tries, 1u);
    EXPECT_LE(tries, 10u); // a try per rest, not a busy loop
    // With descriptors back, the waiting connection is taken, and others too.
    ASSERT_TRUE(WaitUntil([&] { return sim.ConnectionCount(Service::Quote) == 1; }));
    ::close(fd);
    auto next = Connect(Service::Quote);
    ASSERT_TRUE(next->Send(2, kKindBinary, 263, MarketRequest(9, "KBQ")));
    EXPECT_TRUE(next->NextOf(263));
}

} // namespace

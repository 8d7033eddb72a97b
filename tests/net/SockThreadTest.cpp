// Registration through the request rings, the socket limit, and stopping.
#include "net/SockThread.h"
#include "net/TcpClient.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <memory>
#include <mutex>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace std::chrono_literals;

namespace {

// One callback call as it was recorded. The socket pointer serves as a key to compare against and
// is not followed when events are counted.
struct Event {
    int code;
    SockObject* socket;
    intptr_t value;
};

// The loop's thread appends to g_events while the test thread counts, so both sides take this
// lock.
std::mutex g_mutex;
std::vector<Event> g_events;

// The callback given to most loops here. It answers 0 for every code, so a test looks at what was
// reported afterwards instead of steering the loop.
int Record(SockThread*, int code, SockObject* socket, intptr_t value)
{
    std::lock_guard lock(g_mutex);
    g_events.push_back({code, socket, value});
    return 0;
}

// Counts the events with this code. A null socket means events of any socket count, otherwise just
// those of the given one.
int CountEvents(int code, const SockObject* socket = nullptr)
{
    std::lock_guard lock(g_mutex);
    int n = 0;
    for (const Event& e : g_events)
        if (e.code == code && (socket == nullptr || e.socket == socket))
            ++n;
    return n;
}

// One end of a connected local stream pair; the other end is kept to write to.
struct Pair {
    // A test declares its pairs before its loop. Locals are destroyed in reverse order, so the
    // loop's thread has ended before the sockets it watches go away.
    TcpClient sock;
    int other = -1;
    Pair()
    {
        int fds[2];
        // If no pair can be made, other stays -1 and sock stays unconnected, which the loop
        // refuses to register, so the test fails at its first registration.
        if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, fds) == 0) {
            sock.Adopt(fds[0]);
            other = fds[1];
        }
    }
    // Closes the far end alone, as the near descriptor was handed to sock through Adopt.
    ~Pair()
    {
        if (other >= 0)
            ::close(other);
    }
};

class SockThreadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The event list is shared by the tests of this process. A leftover event could match a
        // new socket that happens to get the same address.
        std::lock_guard lock(g_mutex);
        g_events.clear();
    }
};

} // namespace

TEST_F(SockThreadTest, SixtyFourthSocketIsRefusedUntilOneLeaves)
{
    std::vector<std::unique_ptr<Pair>> pairs;
    // One pair more than the loop takes: indexes 0 to 62 fill it and index 63 is the one refused.
    for (int i = 0; i < 64; ++i)
        pairs.push_back(std::make_unique<Pair>());
    SockThread loop(&Record, nullptr);
    ASSERT_EQ(loop.Start(), 1);
    for (int i = 0; i < 63; ++i)
        ASSERT_EQ(loop.AddAndWait(&pairs[i]->sock), 1) << i;
    // A refusal shows in three places: the return value, the socket's own result of -1 and one
    // TooManySockets event. The active count stays at 63.
    EXPECT_EQ(loop.AddAndWait(&pairs[63]->sock), 0);
    EXPECT_EQ(pairs[63]->sock.RegisterResult(), -1);
    EXPECT_EQ(CountEvents(SockEvent::TooManySockets, &pairs[63]->sock), 1);
    EXPECT_EQ(loop.GetActiveCount(), 63);
    ASSERT_EQ(loop.RemoveAndWait(&pairs[62]->sock), 1); // the last entry
    // The refusal leaves no lasting mark on the socket. The removal brings the count to 62, so the
    // same request now succeeds and brings it back to 63.
    EXPECT_EQ(loop.AddAndWait(&pairs[63]->sock), 1);
    EXPECT_EQ(loop.RegisteredCount(), 63);
    EXPECT_EQ(loop.Stop(1000), 1);
}

TEST_F(SockThreadTest, RemovalsAreServedBeforeAdditionsOfTheSamePass)
{
    Pair p;
    SockThread loop(&Record, nullptr);
    // Queued before the loop runs, so both are served in its first pass.
    ASSERT_EQ(loop.PushAdd(&p.sock), 1);
    ASSERT_EQ(loop.PushRemove(&p.sock), 1);
    // A queued addition already counts as active although nothing is registered yet, and the
    // queued removal does not lower the count.
    EXPECT_EQ(loop.GetActiveCount(), 1);
    ASSERT_EQ(loop.Start(), 1);
    // Polls for at most about a second (500 times 2 ms), so a loop that never serves the request
    // fails the test instead of hanging it.
    for (int i = 0; i < 500 && loop.RegisteredCount() == 0; ++i)
        std::this_thread::sleep_for(2ms);
    EXPECT_EQ(loop.RegisteredCount(), 1);
    EXPECT_EQ(loop.GetActiveCount(), 1);
    // The removal came first, found no entry and was refused; then the addition succeeded. In the
    // opposite order both would succeed and the registered count would end at 0.
    EXPECT_EQ(CountEvents(SockEvent::RemoveFailed, &p.sock), 1);
    EXPECT_EQ(p.sock.RegisterResult(), 1);
    EXPECT_EQ(loop.Stop(1000), 1);
}

TEST_F(SockThreadTest, DirectRegistrationAndWaitingWithoutALoop)
{
    Pair a;
    Pair b;
    SockThread loop(&Record, nullptr);
    EXPECT_EQ(loop.AddAndWait(&a.sock), 0); // returns at once: nothing would serve it
    // With no loop thread running, Register and Unregister work on the table directly from the
    // calling thread and answer at once.
    EXPECT_EQ(loop.Register(&a.sock), 1);
    EXPECT_EQ(loop.Register(&b.sock), 1);
    EXPECT_EQ(loop.Unregister(&b.sock), 1); // the last entry
    EXPECT_EQ(loop.Unregister(&b.sock), 0);
    EXPECT_EQ(loop.RegisteredCount(), 1);
    TcpClient unconnected;
    // A client that has adopted no descriptor has nothing to watch, so it is refused both here and
    // later through the ring.
    EXPECT_EQ(loop.Register(&unconnected), 0);
    ASSERT_EQ(loop.Start(), 1);
    EXPECT_EQ(loop.Start(), 0);
    EXPECT_EQ(loop.Register(&a.sock), 0); // not from another thread while running
    EXPECT_EQ(loop.AddAndWait(&unconnected), 0);
    // Exactly one event, from the request the running loop refused. The direct Register of the
    // same client above reported its failure by return value alone.
    EXPECT_EQ(CountEvents(SockEvent::AddFailed, &unconnected), 1);
    EXPECT_EQ(loop.Stop(1000), 1);
    // Stopping a loop that has already stopped counts as success, so a second call does no harm.
    EXPECT_EQ(loop.Stop(1000), 1);
}

TEST_F(SockThreadTest, PendingDataIsReportedAfterRegisteringAndPauseHoldsIt)
{
    Pair p;
    // The bytes are written before the socket is registered, so the loop has to report data that
    // was waiting already, not just data that arrives later.
    ASSERT_EQ(::write(p.other, "abc", 3), 3);
    SockThread loop(&Record, nullptr);
    ASSERT_EQ(loop.Start(), 1);
    loop.Pause();
    // A paused loop still serves registration requests; otherwise this call could not return 1.
    // What the pause holds back is the reporting of reads.
    ASSERT_EQ(loop.AddAndWait(&p.sock), 1);
    std::this_thread::sleep_for(250ms);
    EXPECT_EQ(CountEvents(SockEvent::Read, &p.sock), 0);
    loop.Resume();
    for (int i = 0; i < 500 && CountEvents(SockEvent::Read, &p.sock) == 0; ++i)
        std::this_thread::sleep_for(2ms);
    // At least one, not exactly one: the three bytes stay unread until ReadBytes below, so further
    // passes may report them again.
    EXPECT_GE(CountEvents(SockEvent::Read, &p.sock), 1);
    unsigned char buf[8];
    EXPECT_EQ(p.sock.ReadBytes(buf, 8), 3);
    // The socket stays writable the whole time, yet Write is reported a single time after
    // registration.
    EXPECT_EQ(CountEvents(SockEvent::Write, &p.sock), 1);
    EXPECT_EQ(loop.Stop(1000), 1);
}

TEST_F(SockThreadTest, ManyThreadsAddAndRemoveConcurrently)
{
    constexpr int kThreads = 8;
    constexpr int kRounds = 60;
    std::vector<std::unique_ptr<Pair>> pairs;
    // Thread t uses pairs t and t + 8, for example 3 and 11. No two threads share a socket, so
    // what they contend for is the loop and its request rings.
    for (int i = 0; i < kThreads * 2; ++i)
        pairs.push_back(std::make_unique<Pair>());
    SockThread loop(&Record, nullptr, 20);
    ASSERT_EQ(loop.Start(), 1);
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            SockObject* waited = &pairs[static_cast<size_t>(t)]->sock;
            SockObject* queued = &pairs[static_cast<size_t>(t + kThreads)]->sock;
            // Each round takes one socket through the waiting calls and another through PushAdd.
            // The wait below relies on RegisterResult reading 0 until the queued addition has been
            // served.
            for (int r = 0; r < kRounds; ++r) {
                if (loop.AddAndWait(waited) != 1 || loop.PushAdd(queued) != 1)
                    ++failures;
                if (loop.RemoveAndWait(waited) != 1)
                    ++failures;
                // A removal queued before the addition is served would be
                // served first and refused: wait for the addition.
                while (queued->RegisterResult() == 0)
                    std::this_thread::yield();
                if (loop.RemoveAndWait(queued) != 1)
                    ++failures;
            }
        });
    }
    for (auto& th : threads)
        th.join();
    EXPECT_EQ(failures.load(), 0);
    // Every thread waited for its removals to be answered before it ended, so both counts are
    // final here and need no polling.
    EXPECT_EQ(loop.RegisteredCount(), 0);
    EXPECT_EQ(loop.GetActiveCount(), 0);
}

TEST_F(SockThreadTest, DestroyingARunningLoopJoinsIt)
{
    Pair p;
    auto loop = std::make_unique<SockThread>(&Record, nullptr);
    ASSERT_EQ(loop->Start(), 1);
    ASSERT_EQ(loop->AddAndWait(&p.sock), 1);
    loop.reset(); // must not leave a thread reading freed state (asan/tsan)
    // The pair outlives the loop, so the write still succeeds. A loop thread left behind would be
    // woken by this byte.
    ASSERT_EQ(::write(p.other, "x", 1), 1);
    SUCCEED();
}

TEST_F(SockThreadTest, ASocketIsRegisteredOnceAndItsPeerCloseReportedOnce)
{
    Pair p;
    {
        // This loop is destroyed with the socket still registered in it. The next loop must accept
        // the same socket, so the old entry may not keep hold of it.
        SockThread stopped(&Record, nullptr);
        EXPECT_EQ(stopped.Register(&p.sock), 1);
        EXPECT_EQ(stopped.Register(&p.sock), 0);
        EXPECT_EQ(stopped.RegisteredCount(), 1);
    }
    SockThread loop(&Record, nullptr, 20);
    ASSERT_EQ(loop.Start(), 1);
    ASSERT_EQ(loop.AddAndWait(&p.sock), 1);
    EXPECT_EQ(loop.AddAndWait(&p.sock), 0);
    // The result belongs to the latest request, not to the registration: it reads -1 although the
    // socket is still registered from the first call.
    EXPECT_EQ(p.sock.RegisterResult(), -1);
    EXPECT_EQ(loop.RegisteredCount(), 1);
    {
        std::lock_guard lock(g_mutex);
        std::vector<intptr_t> refusals;
        for (const Event& e : g_events)
            if (e.code == SockEvent::AddFailed && e.socket == &p.sock)
                refusals.push_back(e.value);
        // One refusal carrying EEXIST as its value. The direct Register that was refused above
        // added no event, or there would be two.
        EXPECT_EQ(refusals, std::vector<intptr_t>{EEXIST});
    }
    ::close(p.other);
    // Keeps the destructor of Pair from closing this number again, since by then it may belong to
    // another descriptor.
    p.other = -1;
    for (int i = 0; i < 500 && CountEvents(SockEvent::Close, &p.sock) == 0; ++i)
        std::this_thread::sleep_for(2ms);
    std::this_thread::sleep_for(200ms); // ten more passes
    // A descriptor whose peer has closed stays ready, so each later pass could find the same close
    // again.
    EXPECT_EQ(CountEvents(SockEvent::Close, &p.sock), 1);
    // The close report does not unregister the socket. Its entry stays until it is removed here,
    // after which a second removal finds nothing.
    EXPECT_EQ(loop.RemoveAndWait(&p.sock), 1);
    EXPECT_EQ(loop.RegisteredCount(), 0);
    EXPECT_EQ(loop.RemoveAndWait(&p.sock), 0); // no entry left behind
}

namespace {

// What the loop's own callback got from the registration calls.
struct FromCallback {
    // Stored last by the callback and loaded first by the test, which makes the four plain ints
    // below visible to the test thread without a lock.
    std::atomic<bool> done{false};
    // The calls answer 0 or 1, so -1 would show that a call was never made.
    int unregister = -1;
    int reregister = -1;
    int removeAndWait = -1;
    int addAndWait = -1;
} g_fromCallback;

int CallDirectlyOnWrite(SockThread* loop, int code, SockObject* socket, intptr_t)
{
    // Acts on the first Write event alone. The flag is not reset, so this callback serves a single
    // test in a process.
    if (code == SockEvent::Write && !g_fromCallback.done.load()) {
        g_fromCallback.unregister = loop->Unregister(socket);
        g_fromCallback.reregister = loop->Register(socket);
        // This runs on the thread that serves the requests. Waiting here would wait for itself, so
        // the two waiting calls have to return 0 at once.
        g_fromCallback.removeAndWait = loop->RemoveAndWait(socket);
        g_fromCallback.addAndWait = loop->AddAndWait(socket);
        g_fromCallback.done.store(true);
    }
    return 0;
}

} // namespace

TEST_F(SockThreadTest, RegistrationCallsFromTheCallbackChangeNothing)
{
    // The dispatch that called back goes on with the socket after the
    // callback: removing it there would let its owner free it under the loop.
    Pair p;
    SockThread loop(&CallDirectlyOnWrite, nullptr, 20);
    ASSERT_EQ(loop.Start(), 1);
    ASSERT_EQ(loop.AddAndWait(&p.sock), 1);
    for (int i = 0; i < 500 && !g_fromCallback.done.load(); ++i)
        std::this_thread::sleep_for(2ms);
    ASSERT_TRUE(g_fromCallback.done.load());
    EXPECT_EQ(g_fromCallback.unregister, 0);
    EXPECT_EQ(g_fromCallback.reregister, 0);
    EXPECT_EQ(g_fromCallback.removeAndWait, 0);
    EXPECT_EQ(g_fromCallback.addAndWait, 0);
    // Neither the refused Unregister nor the refused additions touched the table, and the removal
    // from the test thread below still works.
    EXPECT_EQ(loop.RegisteredCount(), 1);
    EXPECT_EQ(loop.RemoveAndWait(&p.sock), 1);
    EXPECT_EQ(loop.Stop(1000), 1);
}

namespace {
// Runs the loop's destructor on the loop's own thread, which cannot join itself. The destructor is
// expected to abort, so the return is not reached for Write.
int DeleteLoopOnWrite(SockThread* loop, int code, SockObject*, intptr_t)
{
    if (code == SockEvent::Write)
        delete loop;
    return 0;
}
} // namespace

TEST(SockThreadDeathTest, DestroyingTheLoopFromItsCallbackAborts)
{
    // The threadsafe style starts the test program afresh for the child, so the child does not
    // inherit a forked copy of a process that had threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The statement runs in the child process, so pair and loop are created inside it. The child
    // must die and its error output must contain the given text.
    EXPECT_DEATH(
        {
            Pair p;
            auto* loop = new SockThread(&DeleteLoopOnWrite, nullptr, 20);
            loop->Start();
            loop->PushAdd(&p.sock);
            std::this_thread::sleep_for(5s); // the loop must not outlive its object
        },
        "destroyed from its own loop thread");
}

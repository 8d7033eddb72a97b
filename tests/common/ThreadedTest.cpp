// Threaded paths: the lock-free ring between one producer and one consumer,
// and the receiver's worker and locked queue under concurrent use.
#include "common/FixedRing.h"
#include "common/FrameMessages.h"
#include "common/PackRegist.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace {

TEST(FixedRing, HoldsCapacityLessOneInOrderAndWraps)
{
    FixedRing<int> ring(256);
    std::vector<int> values(600);
    for (int i = 0; i < 600; ++i)
        values[static_cast<size_t>(i)] = i;
    for (int i = 0; i < 255; ++i)
        ASSERT_TRUE(ring.Push(&values[static_cast<size_t>(i)]));
    EXPECT_FALSE(ring.Push(&values[255])); // full
    EXPECT_EQ(ring.Pop(), &values[0]);
    EXPECT_TRUE(ring.Push(&values[255]));
    EXPECT_EQ(ring.WriteIndex(), 0); // wrapped
    int expected = 1;
    while (int* v = ring.Pop())
        EXPECT_EQ(*v, expected++);
    EXPECT_EQ(expected, 256);
    EXPECT_TRUE(ring.Empty());
}

TEST(FixedRing, RefusesNullAndRingsWithoutSlots)
{
    int v = 1;
    FixedRing<int> none(0);
    EXPECT_FALSE(none.Push(&v));
    EXPECT_EQ(none.Pop(), nullptr);
    FixedRing<int> negative(-4);
    EXPECT_FALSE(negative.Push(&v));
    FixedRing<int> ring(4);
    EXPECT_FALSE(ring.Push(nullptr));
    EXPECT_TRUE(ring.Empty());
    EXPECT_TRUE(ring.Push(&v)); // still usable after a refused push
    ring.Free();
    EXPECT_FALSE(ring.Push(&v));
    EXPECT_EQ(ring.Pop(), nullptr);
}

TEST(FixedRing, OneProducerOneConsumerKeepOrder)
{
    constexpr int kCount = 200000;
    FixedRing<int> ring(64);
    std::vector<int> values(kCount);
    std::thread producer([&] {
        for (int i = 0; i < kCount; ++i) {
            values[static_cast<size_t>(i)] = i; // written before the push publishes it
            while (!ring.Push(&values[static_cast<size_t>(i)]))
                std::this_thread::yield();
        }
    });
    int next = 0;
    while (next < kCount) {
        if (int* v = ring.Pop()) {
            ASSERT_EQ(*v, next);
            ++next;
        } else {
            std::this_thread::yield();
        }
    }
    producer.join();
    EXPECT_TRUE(ring.Empty());
}

class Worker : public IPackRegist {
public:
    ~Worker() override { StopWorker(); }
    bool Accept(const INTER_PACK*) override { return true; }
    void Process(INTER_PACK& m) override
    {
        std::lock_guard guard(mutex);
        seen.push_back(dynamic_cast<IPCS_TRANS_TREE_NODE&>(m).node);
        cv.notify_all();
    }
    void IdleTick() override { ticks.fetch_add(1); }
    bool WaitFor(size_t n)
    {
        std::unique_lock lock(mutex);
        return cv.wait_for(lock, std::chrono::seconds(10), [&] { return seen.size() >= n; });
    }
    std::mutex mutex;
    std::condition_variable cv;
    std::vector<int> seen;
    std::atomic<int> ticks{0};
};

TEST(PackRegist, WorkerProcessesPushesFromOtherThreads)
{
    Worker worker;
    ASSERT_TRUE(worker.StartWorker(20));
    EXPECT_FALSE(worker.StartWorker(20)); // one worker at a time
    constexpr int kPerThread = 100;       // well below the queue bound
    std::vector<std::thread> pushers;
    for (int t = 0; t < 2; ++t)
        pushers.emplace_back([&worker, t] {
            for (int i = 0; i < kPerThread; ++i) {
                IPCS_TRANS_TREE_NODE m;
                m.node = t * kPerThread + i;
                worker.Push(&m);
            }
        });
    for (auto& p : pushers)
        p.join();
    ASSERT_TRUE(worker.WaitFor(2 * kPerThread));
    worker.StopWorker();
    EXPECT_FALSE(worker.HasWorker());
    EXPECT_GE(worker.ticks.load(), 1);
    std::lock_guard guard(worker.mutex);
    EXPECT_EQ(worker.seen.size(), static_cast<size_t>(2 * kPerThread));
    // Each pusher's messages arrive in its own order.
    int last[2] = {-1, -1};
    for (int v : worker.seen) {
        EXPECT_GT(v % kPerThread, last[v / kPerThread]);
        last[v / kPerThread] = v % kPerThread;
    }
    // A stopped worker can be started again.
    EXPECT_TRUE(worker.StartWorker(20));
}

// A worker held inside its idle hook while messages are queued and the stop
// is given: the stop's signal still hands every queued message to Process.
class HeldWorker : public Worker {
public:
    void IdleTick() override
    {
        std::unique_lock lock(gateMutex);
        inTick = true;
        gateCv.notify_all();
        gateCv.wait(lock, [&] { return open; });
    }
    std::mutex gateMutex;
    std::condition_variable gateCv;
    bool inTick = false;
    bool open = false;
};

TEST(PackRegist, StopDrainsWhatIsStillQueued)
{
    HeldWorker worker;
    ASSERT_TRUE(worker.StartWorker(10000));
    {
        std::unique_lock lock(worker.gateMutex);
        ASSERT_TRUE(worker.gateCv.wait_for(lock, std::chrono::seconds(10), [&] { return worker.inTick; }));
    }
    for (int i = 0; i < 5; ++i) {
        IPCS_TRANS_TREE_NODE m;
        m.node = i;
        worker.Push(&m);
    }
    std::thread stopper([&worker] { worker.StopWorker(); });
    // HasWorker turns false in the same step that raises the stop flag.
    while (worker.HasWorker())
        std::this_thread::yield();
    {
        std::lock_guard lock(worker.gateMutex);
        worker.open = true;
    }
    worker.gateCv.notify_all();
    stopper.join();
    std::lock_guard guard(worker.mutex);
    EXPECT_EQ(worker.seen, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(worker.QueuedCount(), 0u);
}

} // namespace

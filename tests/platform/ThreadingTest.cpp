/*
 * Checks the thread helpers: a thread held back until it is resumed, an event that one wait
 * consumes, tick arithmetic across the 32-bit wrap, and a worker that can be started again.
 * Atomics record whether a body ran, and events or limited waits keep a failure from hanging most
 * of the tests.
 */
#include "platform/AutoResetEvent.h"
#include "platform/StartGatedThread.h"
#include "platform/TickCount.h"
#include "platform/WorkerThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace platform;

TEST(StartGatedThread, BodyRunsOnlyAfterResume)
{
    std::atomic<bool> ran{false};
    AutoResetEvent done;
    StartGatedThread t([&] { ran = true; done.Set(); });
    EXPECT_FALSE(done.Wait(50));
    EXPECT_FALSE(ran);
    t.Resume();
    EXPECT_TRUE(done.Wait(5000));
    t.Join();
    EXPECT_TRUE(ran);
}

TEST(StartGatedThread, NeverResumedIsReleasedWithoutRunning)
{
    std::atomic<bool> ran{false};
    {
        // The destructor has to release the thread still held at its gate, or leaving this scope
        // would block.
        StartGatedThread t([&] { ran = true; });
    }
    EXPECT_FALSE(ran);
}

TEST(AutoResetEvent, OneSetReleasesOneWait)
{
    AutoResetEvent e;
    EXPECT_FALSE(e.Wait(0));
    e.Set();
    e.Set(); // not counted: still one release
    EXPECT_TRUE(e.Wait(0));
    EXPECT_FALSE(e.Wait(10));
    AutoResetEvent initially(true);
    EXPECT_TRUE(initially.Wait(0));
}

TEST(TickCount, ElapsedSurvivesWrap)
{
    // 16 ticks up to the wrap and 16 after it: unsigned subtraction gives 0x20.
    EXPECT_EQ(TicksSince(0xFFFFFFF0u, 0x10u), 0x20u);
    const uint32_t a = TickCount32();
    AutoResetEvent e;
    e.Wait(20);
    EXPECT_GE(TicksSince(a, TickCount32()), 15u);
}

TEST(WorkerThread, RestartsAfterItsBodyReturnsAndWaitsWithALimit)
{
    platform::WorkerThread worker;
    std::atomic<bool> release{false};
    std::atomic<int> runs{0};
    ASSERT_TRUE(worker.Start([&] {
        // Holds the body until release is set, so the checks below are certain to meet a running
        // worker.
        while (!release)
            std::this_thread::yield();
        ++runs;
    }));
    EXPECT_TRUE(worker.Running());
    EXPECT_FALSE(worker.Start([&] { ++runs; })); // still running
    EXPECT_FALSE(worker.WaitDone(20));
    release = true;
    EXPECT_TRUE(worker.WaitDone(5000));
    EXPECT_FALSE(worker.Running());
    ASSERT_TRUE(worker.Start([&] { ++runs; }));
    EXPECT_TRUE(worker.WaitDone(-1));
    // The refused body was dropped, not queued; otherwise this would be 3.
    EXPECT_EQ(runs, 2);
}

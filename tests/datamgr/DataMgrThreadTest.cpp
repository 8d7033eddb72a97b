// The data manager on its own worker: requests and answers pushed from two
// threads while the worker plans, replies and sweeps, then a release.
#include "datamgr/DataMgr.h"

#include "DataTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <thread>

using namespace datatest;

TEST(DataMgrThreadTest, EveryRequestPushedWhileAnswersArriveIsAnswered)
{
    historytest::SetToday(kToday);
    historytest::ScratchDir dir;
    DataClock clock; // the machine's: the worker's sweeps run on their own
    RequestIdCounter ids;
    std::mutex lock;
    std::set<int> answered;
    int replies = 0;
    DataMgr mgr(clock, dir.Path(), [&](const INTER_PACK* m) {
        if (const auto* reply = dynamic_cast<const IPCS_QUOTA_DATA_RESPOND*>(m)) {
            std::lock_guard guard(lock);
            answered.insert(reply->request.requestId);
            ++replies;
        }
    });
    mgr.SetRequestIds(ids);
    ASSERT_EQ(mgr.Start(0), 0); // offline: no Data/Day in the scratch directory

    constexpr int kRequests = 2000;
    std::thread views([&] {
        for (int i = 0; i < kRequests; ++i) {
            auto request = Request(i % 2 ? QRT_F10 : QRT_DAY, QTT_UP_TO_END, 10, "KBQ", i % 3 ? "A" : "B");
            request->requestId = i;
            mgr.Push(request.get());
        }
    });
    std::thread server([&] {
        for (int i = 0; i < kRequests; ++i) {
            const auto answer = QuoteAnswer(i, "KBQ", "A", 1.f);
            if (mgr.Accept(answer.get()))
                mgr.Push(answer.get());
        }
    });
    views.join();
    server.join();
    for (int i = 0; i < 500; ++i) {
        {
            std::lock_guard guard(lock);
            if (static_cast<int>(answered.size()) == kRequests)
                break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    mgr.Release();
    std::lock_guard guard(lock);
    EXPECT_EQ(static_cast<int>(answered.size()), kRequests);
    EXPECT_EQ(replies, kRequests); // offline nothing is awaited: one reply each
    EXPECT_EQ(mgr.InboxDropped(), 0u);
}

// The service is shared by the controller's thread, the login worker and the
// socket threads: concurrent decodes must neither race nor differ.
#include "WireFixture.h"

#include <gtest/gtest.h>

#include <thread>

TEST(ProtocolConcurrency, ParallelDecodesAgree)
{
    wire::ProtocolOwner protocol;
    wire::Body quotes;
    // The head takes 1 + 4 + 8 + 2 = 15 bytes, and its last field announces 20 quotes of 30
    // floats, 120 bytes each.
    quotes.u8(1).i32(1).text("M", 8).u16(20);
    for (int i = 0; i < 20 * 30; ++i)
        quotes.f32(static_cast<float>(i) * 0.5f);
    auto quotePack = wire::Pack(0x12D, std::string(), 2);
    auto quoteAnswer = wire::Pack(0x123, quotes.data.substr(0, 15 + 20 * 120));
    auto trade = wire::Pack(431, "error_no=0\a\ax=1\a\ahavelast=1\a\ax=2\a\a", 18, 18);
    // The references are decoded before any thread starts; 21 records are the head plus 20 quotes.
    const wire::Result quoteRef = wire::Decode(*protocol, *quoteAnswer);
    const wire::Result tradeRef = wire::DecodeTrans(*protocol, *trade);
    ASSERT_EQ(quoteRef.count, 21);
    ASSERT_EQ(tradeRef.count, 3);

    std::vector<std::thread> threads;
    // Each thread writes only its own element, so the counters need no lock, and they are read
    // after the joins.
    std::vector<int> mismatches(4, 0);
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 200; ++i) {
                const wire::Result q = wire::Decode(*protocol, *quoteAnswer);
                const wire::Result d = wire::DecodeTrans(*protocol, *trade);
                // This result is ignored; the call only mixes another command into the parallel
                // load.
                wire::Decode(*protocol, *quotePack);
                if (q.count != quoteRef.count || q.records.back().fields != quoteRef.records.back().fields ||
                    d.records.back().fields != tradeRef.records.back().fields)
                    ++mismatches[t];
            }
        });
    for (auto& th : threads)
        th.join();
    for (int m : mismatches)
        EXPECT_EQ(m, 0);
}

// The generated market: the same seed gives the same market, and what the
// answers say about a day agrees with itself (limits, previous close, moves).
#include "ByteWriter.h"
#include "Market.h"
#include "QuoteService.h"
#include "TestBytes.h"

#include "platform/TextCodec.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <set>

namespace {

using namespace exsim;

// A Monday at noon, in the zone the test main sets (so not at static initialisation).
time_t Noon() { return LocalTime(20261221, 120000); }

TEST(Market, SameSeedSameMarketOtherSeedOtherPrices)
{
    MarketOptions a;
    a.seed = 7;
    Market m1(a, Noon()), m2(a, Noon());
    a.seed = 8;
    Market other(a, Noon());
    ASSERT_EQ(m1.Count(), 50);
    int differing = 0;
    for (int i = 0; i < m1.Count(); ++i) {
        EXPECT_EQ(m1.Commodity(i).code, m2.Commodity(i).code);
        EXPECT_EQ(m1.Commodity(i).nameGbk, m2.Commodity(i).nameGbk);
        EXPECT_EQ(m1.Quote(i).cur, m2.Quote(i).cur);
        EXPECT_EQ(m1.DayBar(i, 20230104).close, m2.DayBar(i, 20230104).close);
        differing += m1.DayBar(i, 20230104).close != other.DayBar(i, 20230104).close;
        // GBK names survive the round trip through UTF-8.
        EXPECT_EQ(platform::Utf8ToGbk(platform::GbkToUtf8(m1.Commodity(i).nameGbk)), m1.Commodity(i).nameGbk);
        EXPECT_EQ(m1.Find(m1.Commodity(i).code), i);
    }
    EXPECT_GT(differing, 40);
    EXPECT_EQ(m1.Find("999999"), -1);
    EXPECT_EQ(m1.Find("80001"), -1);
}

TEST(Market, BarsChainTheirCloseIntoTheNextDaysLimits)
{
    MarketOptions o;
    o.commodities = 5;
    Market m(o, Noon());
    const Calendar& cal = m.GetCalendar();
    for (int i = 0; i < m.Count(); ++i) {
        const auto bars = m.YearBars(i, 2025, 0);
        ASSERT_EQ(bars.size(), cal.TradingDays(2025).size());
        for (size_t k = 1; k < bars.size(); ++k) {
            const BarItem& b = bars[k];
            const float prev = bars[k - 1].close;
            ASSERT_FLOAT_EQ(b.maxRise, std::round(prev * 1.1 * 100) / 100);
            ASSERT_FLOAT_EQ(b.maxFall, std::round(prev * 0.9 * 100) / 100);
            ASSERT_LE(b.low, std::min(b.open, b.close));
            ASSERT_GE(b.high, std::max(b.open, b.close));
            ASSERT_GE(b.low, b.maxFall);
            ASSERT_LE(b.high, b.maxRise);
            ASSERT_GT(b.volume, 0);
        }
        // Today's base prices continue from the last completed bar.
        const auto today = m.YearBars(i, 2026, 0);
        ASSERT_FALSE(today.empty());
        EXPECT_EQ(m.BasePrices(i).lastClose, today.back().close);
        EXPECT_LT(today.back().day, static_cast<uint32_t>(LocalTime(20261221, 0)));
    }
}

TEST(Market, MovesStayInsideTheLimitsAndFeedTicksAndDeals)
{
    MarketOptions o;
    o.commodities = 4;
    Market m(o, Noon());
    const auto before = m.DealsFrom(1, 0).size();
    EXPECT_GT(before, 100u); // the morning's minute ticks up to noon
    const QuoteItem q0 = m.Quote(1);
    const time_t afternoon = LocalTime(20261221, 130005);
    m.Move(4000, afternoon);
    const QuoteItem q = m.Quote(1);
    const BasePriceItem base = m.BasePrices(1);
    EXPECT_GT(q.volume, q0.volume);
    EXPECT_GE(q.low, base.maxFall);
    EXPECT_LE(q.high, base.maxRise);
    EXPECT_GE(q.cur, q.low);
    EXPECT_LE(q.cur, q.high);
    EXPECT_LT(q.buyPrice[0], q.sellPrice[0]);
    EXPECT_EQ(m.DealsFrom(1, static_cast<uint32_t>(afternoon)).size(), 1000u);
    EXPECT_EQ(m.TicksFrom(1, static_cast<uint32_t>(afternoon)).size(), 1000u);
}

TEST(Market, TheWholeTradingDayIsKeptAndOnlySessionMovesBecomeDeals)
{
    // 09:00 to 14:00 at the default three moves a second per commodity,
    // the lunch break and the time before the open included.
    MarketOptions o;
    const int day = 20261221;
    const time_t start = LocalTime(day, 90000);
    Market m(o, start);
    ASSERT_TRUE(m.DealsFrom(0, 0).empty());
    const QuoteItem before = m.Quote(0);
    m.Move(3 * m.Count() * 60, LocalTime(day, 92000)); // before the open
    EXPECT_GT(m.Quote(0).volume, before.volume);       // moved, but no deal
    EXPECT_TRUE(m.DealsFrom(0, 0).empty());
    const time_t now = LocalTime(day, 140000);
    for (time_t t = LocalTime(day, 93000); t < now; ++t)
        m.Move(3 * m.Count(), t);

    const auto open = static_cast<uint32_t>(LocalTime(day, 93000));
    const auto lunch = static_cast<uint32_t>(LocalTime(day, 113000));
    const auto afternoon = static_cast<uint32_t>(LocalTime(day, 130000));
    for (int i : {0, m.Count() - 1}) {
        SCOPED_TRACE(i);
        const auto ticks = m.TicksFrom(i, 0);
        ASSERT_FALSE(ticks.empty());
        EXPECT_EQ(ticks.front().time, open);
        EXPECT_EQ(ticks.size(), 3u * (2 * 3600 + 3600)); // the session seconds so far
        EXPECT_TRUE(std::none_of(ticks.begin(), ticks.end(),
                                 [&](const TickItem& t) { return t.time >= lunch && t.time < afternoon; }));
        EXPECT_EQ(m.DealsFrom(i, 0).size(), ticks.size());
    }

    // The 299 answer from the open at 14:00 starts with the open's deal.
    QuoteService service(m, [now] { return now; });
    Packet answer;
    uint32_t id = 0;
    std::string note;
    ByteWriter w;
    w.U8(1);
    w.U32(3);
    w.Text("KBQ", 8);
    w.Text("800001", 8);
    w.U32(open);
    ASSERT_TRUE(service.Answer(299, w.Take(), &answer, &id, &note));
    ASSERT_GT(answer.body.size(), 29u + 22u);
    EXPECT_EQ(simtest::U32(answer.body, 25), 3u * 3u * 3600u);
    EXPECT_EQ(simtest::U32(answer.body, 29), open);
}

TEST(Market, LargeMarketForLoadTests)
{
    MarketOptions o;
    o.commodities = 10000;
    Market m(o, Noon());
    EXPECT_EQ(m.Count(), 10000);
    EXPECT_EQ(m.Commodity(9999).code, "810000");
    std::set<std::string> names;
    for (int i = 0; i < m.Count(); ++i)
        names.insert(m.Commodity(i).nameGbk);
    EXPECT_EQ(names.size(), 10000u);
}

} // namespace

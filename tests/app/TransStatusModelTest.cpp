#include "app/TransStatusModel.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// A hand-driven clock. The tests run in the exchange's zone (UTC+8).
struct FakeClock {
    uint32_t tick = 0;
    time_t now = 0;
    StatusClock Source()
    {
        return {[this] { return tick; }, [this] { return now; }};
    }
};

constexpr time_t k20120305_093000 = 1330911000; // 2012-03-05 09:30:00 +08:00

} // namespace

TEST(TransStatusModel, ClockRunsOnLocalTimeUntilServerTimeArrives)
{
    FakeClock clock{5000, k20120305_093000 - 86400};
    TransStatusModel m(clock.Source());
    EXPECT_EQ(m.PaneText(TransStatusModel::kClockPane), "2012年01月01日 00:00:00"); // before the first second
    clock.tick += 1999;
    m.UpdateClock();
    EXPECT_EQ(m.PaneText(TransStatusModel::kClockPane), "2012年3月4日 09:30:01"); // whole seconds only

    // Server time 20120305 093000 held at tick 100000, which is now.
    clock.tick = 100000;
    m.OnTimeCorrection(20120305, 93000, 100000);
    m.UpdateClock();
    EXPECT_EQ(m.PaneText(TransStatusModel::kClockPane), "2012年3月5日 09:30:00");
    clock.tick += 65 * 1000 + 999;
    m.UpdateClock();
    EXPECT_EQ(m.PaneText(TransStatusModel::kClockPane), "2012年3月5日 09:31:05");
    clock.tick += 15 * 3600 * 1000;
    m.UpdateClock();
    EXPECT_EQ(m.PaneText(TransStatusModel::kClockPane), "2012年3月6日 00:31:05");
}

TEST(TransStatusModel, ClockCrossesTheTickWrap)
{
    // The server time held 3 s before the 32-bit tick wraps.
    FakeClock clock{0xFFFFF448u, k20120305_093000};
    TransStatusModel m(clock.Source());
    m.OnTimeCorrection(20120305, 93000, static_cast<int>(0xFFFFF448u)); // -3000 as the message carries it
    clock.tick = 0xFFFFFFFFu;
    EXPECT_EQ(m.ClockSeconds(), k20120305_093000 + 2);
    clock.tick = 2500; // wrapped: 5.5 s after the base
    EXPECT_EQ(m.ClockSeconds(), k20120305_093000 + 5);
    m.UpdateClock();
    EXPECT_EQ(m.PaneText(TransStatusModel::kClockPane), "2012年3月5日 09:30:05");

    // A bar made just before the wrap runs on through it on the local clock.
    FakeClock local{0xFFFFFC18u, k20120305_093000};
    TransStatusModel n(local.Source());
    local.tick = 4000;
    EXPECT_EQ(n.ClockSeconds(), k20120305_093000 + 5);
}

TEST(TransStatusModel, AccountAndLinkPanes)
{
    FakeClock clock;
    TransStatusModel m(clock.Source());
    EXPECT_EQ(m.PaneText(TransStatusModel::kAccountPane), "用户未登录");
    EXPECT_FALSE(m.QuoteOnline());
    EXPECT_FALSE(m.TradeOnline());

    m.OnLogin("\xD5\xC5\xC8\xFD" "01"); // GBK 张三01
    EXPECT_EQ(m.PaneText(TransStatusModel::kAccountPane), "用户帐号：张三01");
    m.OnLogin(nullptr);
    EXPECT_EQ(m.PaneText(TransStatusModel::kAccountPane), "用户帐号：");

    const struct {
        int link, connected;
        bool taken;
        const char* quoteText;
        const char* tradeText;
        bool quoteOnline, tradeOnline;
    } steps[] = {
        {1, 1, true, "行情在线", "交易在线", true, false},
        {0, 1, true, "行情在线", "交易在线", true, true},
        {0, 0, true, "行情在线", "交易断线", true, false}, // trade never touches quote
        {1, 0, true, "行情断线", "交易断线", false, false},
        {0, 1, true, "行情断线", "交易在线", false, true}, // nor quote trade
        {2, 1, false, "行情断线", "交易在线", false, true}, // no such link
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.link * 10 + s.connected);
        EXPECT_EQ(m.OnConnectionStatus(s.link, s.connected), s.taken);
        EXPECT_EQ(m.PaneText(TransStatusModel::kQuoteTextPane), s.quoteText);
        EXPECT_EQ(m.PaneText(TransStatusModel::kTradeTextPane), s.tradeText);
        EXPECT_EQ(m.QuoteOnline(), s.quoteOnline);
        EXPECT_EQ(m.TradeOnline(), s.tradeOnline);
    }
    EXPECT_EQ(m.PaneText(TransStatusModel::kQuoteIconPane), "");
    EXPECT_EQ(m.PaneText(6), "");
    EXPECT_EQ(m.PaneText(TransStatusModel::kAccountPane), "用户帐号："); // a logout keeps the account
}

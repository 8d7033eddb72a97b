/*
 * Tests a status bar that turns broadcast messages into pane texts, icons and a running clock.
 * Messages go in through Accept and Push, wait until the posted events are sent, and then show up
 * in the panes that the tests read back. Time comes from a fake clock handed to the bar, so
 * elapsed seconds are set by the test and not by the machine.
 */
#include "app/CTransStatusBar.h"
#include "common/FrameMessages.h"
#include "common/StatusMessages.h"
#include "common/ViewInitData.h"
#include "controls/ResourceBitmaps.h"

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

#include <atomic>

namespace {

// The functions returned by Source keep a pointer to this object, so it has to outlive the bar.
// The tests declare it before the bar, which makes it the last of the two to be destroyed.
struct FakeClock {
    std::atomic<uint32_t> tick{0};
    time_t now = 1330911000; // 2012-03-05 09:30:00 in the exchange's zone
    StatusClock Source()
    {
        return {[this] { return tick.load(); }, [this] { return now; }};
    }
};

// As the controller's broadcast hands a message to a receiver.
void Offer(CTransStatusBar& bar, const INTER_PACK& message)
{
    if (bar.Accept(&message))
        bar.Push(&message);
}

// Runs the queued work at once, without an event loop; the panes are checked after this call.
void DeliverPosted() { QCoreApplication::sendPostedEvents(); }

} // namespace

TEST(CTransStatusBar, StartsLoggedOutWithOfflineIcons)
{
    FakeClock clock;
    CTransStatusBar bar(nullptr, clock.Source());
    EXPECT_EQ(bar.PaneText(0), QStringLiteral("用户未登录"));
    EXPECT_EQ(bar.PaneText(1), QStringLiteral("行情在线"));
    EXPECT_EQ(bar.PaneText(3), QStringLiteral("交易在线"));
    EXPECT_EQ(bar.PaneText(5), QStringLiteral("2012年01月01日 00:00:00"));
    const QImage offline = controls::LoadResourceBitmap(CTransStatusBar::kOfflineBitmap);
    // Two null images compare equal, so without this check a missing bitmap could let the icon
    // comparisons below pass.
    ASSERT_FALSE(offline.isNull());
    ASSERT_FALSE(controls::LoadResourceBitmap(CTransStatusBar::kOnlineBitmap).isNull());
    EXPECT_EQ(bar.PaneImage(2), offline);
    EXPECT_EQ(bar.PaneImage(4), offline);
    EXPECT_EQ(bar.PaneImage(1), QImage());
}

TEST(CTransStatusBar, BroadcastsDrivePanesAndClock)
{
    FakeClock clock;
    CTransStatusBar bar(nullptr, clock.Source());
    const QImage online = controls::LoadResourceBitmap(CTransStatusBar::kOnlineBitmap);

    IPCS_VIEW_INIT_DATA init;
    init.loginData.AddField("account_content", "\xD5\xC5\xC8\xFD<b>01</b>"); // GBK 张三, markup included
    IPCS_LOGIN login;
    IPCS_NET_CON_STATUS quoteUp;
    quoteUp.link = 1;
    quoteUp.connected = 1;
    IPCS_NET_CON_STATUS tradeUp;
    tradeUp.link = 0;
    tradeUp.connected = 1;
    IPCS_TIME_CORRE time;
    time.serverDate = 20120305;
    // The time is packed as HHMMSS, so 93000 is 09:30:00. The tick below is the clock reading that
    // belongs to it, the base for counting on.
    time.serverTime = 93000;
    time.tick = 7000;
    for (const INTER_PACK* m : std::initializer_list<const INTER_PACK*>{&init, &login, &quoteUp, &tradeUp, &time})
        Offer(bar, *m);
    DeliverPosted();

    EXPECT_EQ(bar.PaneText(0), QStringLiteral("用户帐号：张三<b>01</b>"));
    // A label left on Qt's automatic format would render the bold tags in the account name instead
    // of showing them.
    for (QLabel* pane : bar.findChildren<QLabel*>())
        EXPECT_EQ(pane->textFormat(), Qt::PlainText);
    EXPECT_EQ(bar.PaneText(1), QStringLiteral("行情在线"));
    EXPECT_EQ(bar.PaneImage(2), online);
    EXPECT_EQ(bar.PaneImage(4), online);
    EXPECT_EQ(bar.QueuedCount(), 0u);

    // 12,500 ms after the base tick of 7000: the half second is dropped and the pane shows
    // 09:30:12.
    clock.tick = 7000 + 12 * 1000 + 500;
    bar.UpdateClock();
    EXPECT_EQ(bar.PaneText(5), QStringLiteral("2012年3月5日 09:30:12"));

    // A trade logout: the account stays, only the trade panes change.
    IPCS_NET_CON_STATUS tradeDown;
    tradeDown.link = 0;
    IPCS_LOGIN logout;
    logout.loggedIn = 0;
    Offer(bar, tradeDown);
    Offer(bar, logout);
    DeliverPosted();
    EXPECT_EQ(bar.PaneText(0), QStringLiteral("用户帐号：张三<b>01</b>"));
    EXPECT_EQ(bar.PaneText(3), QStringLiteral("交易断线"));
    EXPECT_NE(bar.PaneImage(4), online);
    EXPECT_EQ(bar.PaneText(1), QStringLiteral("行情在线"));
    EXPECT_EQ(bar.PaneImage(2), online);
}

TEST(CTransStatusBar, TakesOnlyItsCodes)
{
    FakeClock clock;
    CTransStatusBar bar(nullptr, clock.Source());
    IPCS_STATUS_COMM status;
    IPCS_ERROR error;
    IPCS_NET_CON_STATUS link;
    IPCS_TIME_CORRE time;
    EXPECT_FALSE(bar.Accept(&status));
    EXPECT_FALSE(bar.Accept(&error));
    EXPECT_FALSE(bar.Accept(nullptr));
    EXPECT_TRUE(bar.Accept(&link));
    EXPECT_TRUE(bar.Accept(&time));
}

// The window timer ticks the clock once a second on the injected clock,
// also across the 32-bit wrap of the tick.
TEST(CTransStatusBar, ClockTimerRunsAcrossTheTickWrap)
{
    FakeClock clock;
    clock.tick = 0xFFFFF448u; // 3 s before the wrap
    CTransStatusBar bar(nullptr, clock.Source());
    IPCS_TIME_CORRE time;
    time.serverDate = 20120305;
    time.serverTime = 93000;
    // The message holds the tick as a signed int, so this value is negative there. Its 32 bits are
    // unchanged, and unsigned subtraction still gives 4000 - 0xFFFFF448 = 7000 ms.
    time.tick = static_cast<int>(0xFFFFF448u);
    Offer(bar, time);
    DeliverPosted();
    clock.tick = 4000; // wrapped, 7 s after the server time
    // UpdateClock is not called here; the bar's own timer has to do it while the macro runs the
    // event loop.
    QTRY_COMPARE_WITH_TIMEOUT(bar.PaneText(5), QStringLiteral("2012年3月5日 09:30:07"), 5000);
}

// The main frame's layout and mode rules without a window.
#include "app/MainFrameModel.h"

#include <gtest/gtest.h>

using namespace mainframe;

// Checks the main frame's decisions as plain functions from numbers to results, with no window
// involved. The mode is a set of bits, 1 for the quote part online, 2 for the trade part and 4 for
// the quote part offline, and both the layout plan and the transitions follow from it. In the
// table the lock matters only when the trade part is shown, and hot keys work only with an
// unlocked trade part. The remaining tests cover row heights, hot keys, web addresses and ignored
// commands.
TEST(MainFrameLayout, ModesKindsAndLock)
{
    struct Row {
        int mode, kind, locked;
        bool quote, trade, stacked, lock, activate, hotKeys;
        int quoteView, checked;
    };
    const Row rows[] = {
        // Quote only (online or offline): the chosen board fills the window.
        {1, 1, 0, true, false, false, false, false, false, 5, 0},
        {1, 5, 1, true, false, false, false, false, false, 6, 1},
        {4, 1, 1, true, false, false, false, false, false, 5, 0},
        {4, 5, 0, true, false, false, false, false, false, 6, 1},
        // Trade only: the trade part, or the lock view, alone; no button
        // changes. A lone lock view is the window shown, not activated here
        // (the lock message activates it).
        {2, 1, 0, false, true, false, false, false, true, 0, -1},
        {2, 5, 1, false, true, false, true, false, false, 0, -1},
        // Both: stacked, the quote part on top.
        {3, 1, 0, true, true, true, false, false, true, 5, 0},
        {3, 5, 0, true, true, true, false, false, true, 6, 1},
        {3, 1, 1, true, true, true, true, true, false, 5, 0},
        {6, 5, 1, true, true, true, true, true, false, 6, 1},
        {6, 1, 0, true, true, true, false, false, true, 5, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(::testing::Message() << "mode " << r.mode << " kind " << r.kind << " locked " << r.locked);
        const LayoutPlan p = PlanLayout(r.mode, FrameLayout{0, r.kind, r.locked});
        EXPECT_EQ(p.quotePart, r.quote);
        EXPECT_EQ(p.tradePart, r.trade);
        EXPECT_EQ(p.parts, int(r.quote) + int(r.trade));
        EXPECT_EQ(p.stacked, r.stacked);
        EXPECT_EQ(p.lockView, r.lock);
        EXPECT_EQ(p.activateLockView, r.activate);
        EXPECT_EQ(p.hotKeys, r.hotKeys);
        EXPECT_EQ(p.quoteView, r.quoteView);
        EXPECT_EQ(p.checkedButton, r.checked);
    }
}

TEST(MainFrameLayout, StackedRowsGiveTheTradePart340)
{
    // The trade part takes its 340 first and the quote part gets the rest, 1000 - 340 = 660.
    EXPECT_EQ(StackRows(1000).quote, 660);
    EXPECT_EQ(StackRows(1000).trade, 340);
    EXPECT_EQ(StackRows(341).quote, 1);
    // The quote part falls back to 10 only when nothing is left for it; a remainder of 1, as
    // above, is kept. The trade part stays at 340 even in a height of 100.
    EXPECT_EQ(StackRows(340).quote, 10);
    EXPECT_EQ(StackRows(100).quote, 10);
    EXPECT_EQ(StackRows(100).trade, 340);
}

TEST(MainFrameModes, TransitionsOfEachCommand)
{
    EXPECT_EQ(ModeAfterQuoteLogin(6, 1), 3); // the offline bit goes
    EXPECT_EQ(ModeAfterQuoteLogin(4, 1), 1);
    // Going offline swaps bit 1 for bit 4 and leaves the trade bit alone: 3 (1 + 2) becomes 6 (4 +
    // 2).
    EXPECT_EQ(ModeAfterOffline(3), 6);
    EXPECT_EQ(ModeAfterOffline(1), 4);
    EXPECT_EQ(ModeAfterTradeLogin(1, 2), 3);
    EXPECT_EQ(ModeAfterTradeLogin(4, 2), 6);
    // Only bit 2 is taken away, so the quote part stays online or offline as it was.
    EXPECT_EQ(ModeAfterTradeLogout(3), 1);
    EXPECT_EQ(ModeAfterTradeLogout(6), 4);
    // In mode 2 the trade part is all there is, so logging out would leave nothing to show.
    EXPECT_TRUE(TradeLogoutCloses(2));
    EXPECT_FALSE(TradeLogoutCloses(3));
    EXPECT_FALSE(TradeLogoutCloses(6));
    EXPECT_EQ(ToggleTradeCommand(3), ID_TRADE_LOGOUT);
    EXPECT_EQ(ToggleTradeCommand(1), ID_TRADE_LOGIN);
    EXPECT_EQ(ToggleTradeCommand(4), ID_TRADE_LOGIN);
    EXPECT_EQ(TradeButtonText(true), "交易退出");
    EXPECT_EQ(TradeButtonText(false), "登录");
    // The result is the id less 14 for 14 to 17; the ids on either side give -1.
    EXPECT_EQ(OrderEntryMode(14), 0);
    EXPECT_EQ(OrderEntryMode(17), 3);
    EXPECT_EQ(OrderEntryMode(13), -1);
    EXPECT_EQ(OrderEntryMode(18), -1);
}

TEST(MainFrameModes, HotKeysSelectTreeItemsThatExist)
{
    // Every hot key names a child item of the tree, so the tree can select it.
    for (int i = 0; i < kHotKeyCount; ++i) {
        bool found = false;
        for (int r = 0; r < FunctionTreeRootCount(); ++r)
            for (int c = 0; c < FunctionTreeRoot(r).childCount; ++c)
                found = found || FunctionTreeRoot(r).children[c].viewId == HotKeyView(i);
        // Index 0 is F2, hence the 2 added for the failure text.
        EXPECT_TRUE(found) << "F" << (i + 2);
    }
    EXPECT_EQ(HotKeyView(8), 0);
}

TEST(MainFrameModes, OnlyPlainWebAddressesAreOpened)
{
    EXPECT_TRUE(IsWebAddress("http://example.org/"));
    // The scheme is matched without regard to case.
    EXPECT_TRUE(IsWebAddress("HTTPS://example.org/a?b=c"));
    EXPECT_FALSE(IsWebAddress(""));
    EXPECT_FALSE(IsWebAddress("file:///etc/passwd"));
    EXPECT_FALSE(IsWebAddress("javascript:alert(1)"));
    // A blank or line feed anywhere refuses the address, even after a valid scheme.
    EXPECT_FALSE(IsWebAddress("http://a b"));
    EXPECT_FALSE(IsWebAddress("https://a\n-x"));
    EXPECT_FALSE(IsWebAddress("httpx://a"));
}

TEST(MainFrameModes, IgnoredCommands)
{
    for (int id : {32797, 32798, 32801, 32821, 32823, 32824, 32825})
        EXPECT_TRUE(IsIgnoredCommand(id));
    // A command outside the list, so that a function ignoring everything would fail.
    EXPECT_FALSE(IsIgnoredCommand(ID_NOTICE));
}

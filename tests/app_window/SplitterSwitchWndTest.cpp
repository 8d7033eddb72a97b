/*
 * Tests a grid of panes in which views are registered under ids and then switched into view. The
 * first test compares how 2x1, 1x2 and 2x3 grids nest their panes in splitters. The other two
 * register widgets with AddView, switch them by id and read back visibility, parent and the id the
 * pane reports. Registration has to come first, because SwitchView finds a view by its id.
 */
#include "app/CSplitterSwitchWnd.h"

#include <QStackedWidget>
#include <gtest/gtest.h>

#include <memory>

TEST(CSplitterSwitchWnd, PanesFollowTheGrid)
{
    CSplitterSwitchWnd stack(2, 1);
    EXPECT_EQ(stack.orientation(), Qt::Vertical);
    EXPECT_EQ(stack.count(), 2);
    EXPECT_NE(stack.Pane(1, 0), nullptr);
    EXPECT_EQ(stack.Pane(2, 0), nullptr);
    EXPECT_EQ(stack.Pane(0, 1), nullptr);
    // With a single column the panes sit directly in the vertical splitter, so no row has a
    // splitter of its own.
    EXPECT_EQ(stack.RowSplitter(0), nullptr);

    CSplitterSwitchWnd trade(1, 2);
    EXPECT_EQ(trade.orientation(), Qt::Horizontal);
    // A single row needs no nesting: the window itself serves as the row's splitter.
    EXPECT_EQ(trade.RowSplitter(0), &trade);
    EXPECT_EQ(trade.widget(1), trade.Pane(0, 1));

    CSplitterSwitchWnd grid(2, 3);
    ASSERT_NE(grid.RowSplitter(1), nullptr);
    EXPECT_EQ(grid.RowSplitter(1)->count(), 3);
    EXPECT_EQ(grid.RowSplitter(1)->widget(2), grid.Pane(1, 2));
}

// Views are shown and hidden inside their pane's stack, never destroyed or
// moved again, however often they are switched.
TEST(CSplitterSwitchWnd, SwitchingShowsAndHidesWithoutReparenting)
{
    CSplitterSwitchWnd trade(1, 2);
    auto* tree = new QWidget;
    auto* order = new QWidget;
    auto* deals = new QWidget;
    trade.AddView(tree, 7);
    trade.AddView(deals, 8);
    // One widget under four ids: switching from 14 to 16 shows the same widget, and only
    // PaneViewId tells which id was asked for.
    for (int id : {14, 15, 16, 17})
        trade.AddView(order, id);
    // Qt reports a child as visible only while its ancestors are shown, so the checks below need
    // the window on screen.
    trade.show();

    ASSERT_EQ(trade.SwitchView(7, 0, 0), CSplitterSwitchWnd::kSwitched);
    ASSERT_EQ(trade.SwitchView(14, 0, 1), CSplitterSwitchWnd::kSwitched);
    QStackedWidget* pane = trade.Pane(0, 1);
    EXPECT_EQ(order->parentWidget(), pane);
    EXPECT_TRUE(order->isVisible());
    EXPECT_TRUE(tree->isVisible());

    ASSERT_EQ(trade.SwitchView(8, 0, 1), CSplitterSwitchWnd::kSwitched);
    EXPECT_TRUE(deals->isVisible());
    EXPECT_FALSE(order->isVisible());
    EXPECT_EQ(order->parentWidget(), pane);

    ASSERT_EQ(trade.SwitchView(16, 0, 1), CSplitterSwitchWnd::kSwitched);
    EXPECT_TRUE(order->isVisible());
    EXPECT_FALSE(deals->isVisible());
    EXPECT_EQ(pane->currentWidget(), order);
    EXPECT_EQ(pane->count(), 2); // each view joined the stack once
    EXPECT_EQ(trade.PaneViewId(0, 1), 16);

    ASSERT_EQ(trade.SwitchView(16, 0, 1), CSplitterSwitchWnd::kSwitched); // again: stays shown
    EXPECT_TRUE(order->isVisible());

    // An unknown id changes nothing.
    EXPECT_EQ(trade.SwitchView(99, 0, 1), CSplitterSwitchWnd::kUnknownView);
    // Id 8 is registered, but a 1x2 grid has no row 1; a missing pane gives the same result as an
    // unknown id.
    EXPECT_EQ(trade.SwitchView(8, 1, 0), CSplitterSwitchWnd::kUnknownView);
    EXPECT_EQ(pane->currentWidget(), order);
    EXPECT_TRUE(order->isVisible());
    EXPECT_EQ(trade.PaneViewId(0, 1), 16);
}

TEST(CSplitterSwitchWnd, ADestroyedViewIsNoLongerSwitched)
{
    CSplitterSwitchWnd trade(1, 2);
    auto lock = std::make_unique<QWidget>();
    auto* deals = new QWidget;
    trade.AddView(lock.get(), 18);
    trade.AddView(deals, 8);
    ASSERT_EQ(trade.SwitchView(18, 0, 1), CSplitterSwitchWnd::kSwitched);
    lock.reset(); // the pane's stack forgets it too
    EXPECT_EQ(trade.GetView(18), nullptr);
    EXPECT_EQ(trade.SwitchView(18, 0, 1), CSplitterSwitchWnd::kUnknownView);
    EXPECT_EQ(trade.SwitchView(8, 0, 1), CSplitterSwitchWnd::kSwitched); // nothing left to hide
    EXPECT_EQ(trade.Pane(0, 1)->currentWidget(), deals);
}

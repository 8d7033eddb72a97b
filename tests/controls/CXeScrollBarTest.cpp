/*
 * Drives a skinned scroll bar through its classic calls, the mouse, the wheel, keys and context
 * commands, and compares the scroll messages it emits with the position it ends at. The fixture
 * builds a bar of known length, so that pixel positions can be worked out by hand, and records the
 * messages in order. A test calls Make first, then Info to set range, page and position, and only
 * then sends input. The last test puts the bar into a scroll area and drives it through Qt's own
 * calls.
 */
#include "controls/CXeScrollBar.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QElapsedTimer>
#include <QWheelEvent>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

using Msg = std::pair<int, int>; // code, position

// Holds the bar under test and the messages it has sent. A message is recorded as its code and
// position, and the position is 0 except for the thumb messages.
struct BarFixture : ::testing::Test {
    // A vertical bar 17 wide; its arrows are 17 long, so the track is length - 34.
    void Make(int length, Qt::Orientation o = Qt::Vertical)
    {
        // May be called again within a test. The new bar is built before the old one is destroyed,
        // so the number of live bars does not fall to zero in between.
        bar = std::make_unique<CXeScrollBar>(o);
        msgs.clear();
        bar->resize(o == Qt::Vertical ? QSize(17, length) : QSize(length, 17));
        QObject::connect(bar.get(), &CXeScrollBarBase::scrollMessage, [this](int code, int pos) { msgs.emplace_back(code, pos); });
        bar->show();
    }
    void Info(int minPos, int maxPos, unsigned page, int pos, unsigned mask = SIF_ALL)
    {
        // The size comes first and must be right, since the bar refuses a structure with another
        // size. The last 0 is the track position.
        SCROLLINFO si{sizeof(SCROLLINFO), mask, minPos, maxPos, page, pos, 0};
        bar->SetScrollInfo(si);
    }
    // Turns a distance along the bar into a point; 8 is the middle of the 17-pixel width, so the
    // point stays on the bar in either orientation.
    QPoint Along(int a) const { return bar->orientation() == Qt::Vertical ? QPoint(8, a) : QPoint(a, 8); }
    int Count(int code) const { return static_cast<int>(std::count_if(msgs.begin(), msgs.end(), [code](const Msg& m) { return m.first == code; })); }
    bool WaitFor(const std::function<bool()>& done, int ms = 3000)
    {
        QElapsedTimer t;
        t.start();
        // The wait runs the event loop, which the repeat and blink timers need in order to fire.
        while (!done() && t.elapsed() < ms)
            QTest::qWait(10);
        return done();
    }
    std::unique_ptr<CXeScrollBar> bar;
    std::vector<Msg> msgs;
};

} // namespace

TEST(CXeScrollBarRounding, HalvesGoTowardsZero)
{
    // 2.5 and -2.5 separate this rule from std::round, which would give 3 and -3. Anything beyond
    // the half goes to the next whole number, as 2.51 does.
    const std::pair<double, int> cases[] = {{2.5, 2}, {-2.5, -2}, {2.51, 3}, {-2.51, -3}, {0.49, 0}, {7.0, 7}};
    for (const auto& [in, out] : cases)
        EXPECT_EQ(RoundToInt(in), out) << in;
}

TEST_F(BarFixture, ClassicRangePagePositionCalls)
{
    Make(234);
    // The inputs of one call and what the bar must make of them. The top position is max - (page -
    // 1) for a page above 0: 99 - 9 = 90 in the first row and 10 - 4 = 6 in the last.
    struct Case {
        int minPos, maxPos;
        unsigned page;
        int pos;
        int wantMax;
        unsigned wantPage;
        int wantPos, wantTop;
    } cases[] = {
        {0, 99, 10, 50, 99, 10, 50, 90},
        {0, 99, 10, 95, 99, 10, 90, 90},   // position clamped to the top position
        {0, 9, 20, 5, 9, 10, 0, 0},        // page cut to the range: top = minimum
        {5, 2, 1, 0, 5, 1, 5, 5},          // maximum raised to the minimum
        {0, 50, 0, 50, 50, 0, 50, 50},     // page 0: top = maximum
        {-10, 10, 5, -20, 10, 5, -10, 6},
    };
    for (const Case& c : cases) {
        Info(c.minPos, c.maxPos, c.page, c.pos);
        // A fresh zeroed structure for every row, so values left over from the row before cannot
        // pass the checks.
        SCROLLINFO si{sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0};
        ASSERT_TRUE(bar->GetScrollInfo(&si));
        // This always works out to minPos, for example max(5, min(5, 2)) = 5: a reversed range
        // moves the maximum, not the minimum.
        EXPECT_EQ(si.nMin, std::max(c.minPos, std::min(c.minPos, c.maxPos)));
        EXPECT_EQ(si.nMax, c.wantMax) << c.maxPos;
        EXPECT_EQ(si.nPage, c.wantPage) << c.page;
        EXPECT_EQ(si.nPos, c.wantPos);
        EXPECT_EQ(bar->GetScrollLimit(), c.wantTop);
        EXPECT_EQ(bar->value(), c.wantPos) << "the Qt view of the same bar";
        EXPECT_EQ(bar->pageStep(), static_cast<int>(c.wantPage));
    }

    Info(0, 99, 10, 0);
    // The result is the position before the call, here 0, while the new position is cut from 200
    // to 90.
    EXPECT_EQ(bar->SetScrollPos(200), 0);
    EXPECT_EQ(bar->GetScrollPos(), 90);
    EXPECT_EQ(bar->SetScrollPos(-5), 90) << "returns the old position";
    EXPECT_EQ(bar->GetScrollPos(), 0);

    bar->SetScrollPos(80);
    // The page of 10 stays, so the new top is 50 - 9 = 41 and the position 80 has to move there.
    // The old position is returned.
    EXPECT_EQ(bar->SetScrollRange(0, 50), 80) << "position moved to the new top";
    EXPECT_EQ(bar->GetScrollPos(), 41);
    // The top is now 51 and position 41 still fits. The result is then 0, not 41, so it can't be
    // read as the current position.
    EXPECT_EQ(bar->SetScrollRange(0, 60), 0) << "position unchanged";
    int lo = -1, hi = -1;
    bar->GetScrollRange(&lo, &hi);
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 60);

    // The stated size 20 is not that of SCROLLINFO. Both the set and the get call refuse it, and
    // the bar keeps its state.
    SCROLLINFO wrong{20, SIF_ALL, 0, 5, 1, 3, 0};
    EXPECT_EQ(bar->SetScrollInfo(wrong), 0);
    EXPECT_EQ(bar->GetScrollPos(), 41) << "a wrong size changes nothing";
    EXPECT_FALSE(bar->GetScrollInfo(&wrong));
}

TEST_F(BarFixture, DisableNoScrollAndReenableByPosition)
{
    Make(234);
    // A page of 10 covers the whole range 0 to 9, so there is nothing to scroll, and the extra
    // flag asks for a disabled bar in that case.
    Info(0, 9, 10, 0, SIF_ALL | SIF_DISABLENOSCROLL);
    EXPECT_FALSE(bar->isEnabled());
    EXPECT_TRUE(bar->GetPartRect(CXeScrollBarBase::PartThumb).isEmpty()) << "a disabled bar has no thumb";
    // Setting a position enables the bar again, even though the position is the same and the page
    // still covers the range.
    bar->SetScrollPos(0);
    EXPECT_TRUE(bar->isEnabled());
    Info(0, 99, 10, 0, SIF_ALL | SIF_DISABLENOSCROLL);
    EXPECT_TRUE(bar->isEnabled());
    // Disabled on request this time, not for lack of range, so the SetScrollPos below must not
    // undo it.
    bar->EnableScrollBar(ESB_DISABLE_BOTH);
    EXPECT_FALSE(bar->isEnabled());
    bar->SetScrollPos(1);
    EXPECT_FALSE(bar->isEnabled()) << "only a bar disabled for no scroll comes back";
    bar->EnableScrollBar(ESB_ENABLE_BOTH);
    EXPECT_TRUE(bar->isEnabled());
}

TEST_F(BarFixture, ScrollBarInfoDescribesPartsAndStates)
{
    Make(234);
    Info(0, 99, 50, 0);
    SCROLLBARINFO sbi{};
    // The structure is still all zero here; its size field is checked before anything is filled
    // in.
    EXPECT_FALSE(bar->GetScrollBarInfo(&sbi)) << "cbSize must be set";
    sbi.cbSize = sizeof(SCROLLBARINFO);
    ASSERT_TRUE(bar->GetScrollBarInfo(&sbi));
    EXPECT_EQ(sbi.bottom - sbi.top, 234);
    EXPECT_EQ(sbi.dxyLineButton, 17);
    EXPECT_EQ(sbi.xyThumbTop, 17);
    // Page 50 of 100 units on a track of 200 pixels makes a 100-pixel thumb, which runs from 17 to
    // 117 behind the 17-pixel arrow.
    EXPECT_EQ(sbi.xyThumbBottom, 117);
    // The states are indexed as in the Windows structure: 0 is the bar itself, 2 and 4 are the
    // page areas and 3 is the thumb.
    EXPECT_EQ(sbi.rgstate[2], STATE_SYSTEM_INVISIBLE) << "page area 1 is empty at position 0";
    EXPECT_EQ(sbi.rgstate[4], 0u);
    QTest::mousePress(bar.get(), Qt::LeftButton, {}, Along(50));
    ASSERT_TRUE(bar->GetScrollBarInfo(&sbi));
    EXPECT_EQ(sbi.rgstate[3], STATE_SYSTEM_PRESSED);
    QTest::mouseRelease(bar.get(), Qt::LeftButton, {}, Along(50));
    // The page is cut to the range and the bar is disabled. The thumb then carries two flags at
    // once, because a disabled bar does not show one.
    Info(0, 9, 20, 0, SIF_ALL | SIF_DISABLENOSCROLL);
    ASSERT_TRUE(bar->GetScrollBarInfo(&sbi));
    EXPECT_EQ(sbi.rgstate[0], STATE_SYSTEM_UNAVAILABLE);
    EXPECT_EQ(sbi.rgstate[3], STATE_SYSTEM_UNAVAILABLE | STATE_SYSTEM_INVISIBLE);
}

TEST_F(BarFixture, ThumbLayout)
{
    Make(234); // track 200
    Info(0, 999, 10, 500);
    // The track is shared out over the whole range: 200 pixels / 1000 units = 0.2.
    EXPECT_DOUBLE_EQ(bar->PixelsPerUnit(), 0.2);
    QRect thumb = bar->GetPartRect(CXeScrollBarBase::PartThumb);
    EXPECT_EQ(thumb.height(), 8) << "2 computed pixels raised to the minimum";
    // Raising the thumb from 2 to 8 pixels takes 6 pixels from its travel, so offsets shrink in
    // proportion: 500 * 0.2 = 100, less 100 * 6 / 200 = 3, gives 97.
    EXPECT_EQ(thumb.top(), 17 + 97) << "offset 100 scaled down by 6/200";
    EXPECT_EQ(bar->GetPartRect(CXeScrollBarBase::PartPage1), QRect(0, 17, 17, 97));
    EXPECT_EQ(bar->GetPartRect(CXeScrollBarBase::PartPage2), QRect(0, 17 + 97 + 8, 17, 200 - 97 - 8));
    // The top position shows why the scaling is needed. Unscaled, the offset 198 plus the 8-pixel
    // thumb would reach 206 on a track of 200; scaled to 192 it ends exactly at 200.
    bar->SetScrollPos(990);
    // QRect::bottom() is the last row inside the rectangle, so 1 is added to get the edge.
    EXPECT_EQ(bar->GetPartRect(CXeScrollBarBase::PartThumb).bottom() + 1, 217) << "thumb ends at the track's end";

    Info(0, 99, 50, 0); // half the range: a 100-pixel thumb
    EXPECT_EQ(bar->GetPartRect(CXeScrollBarBase::PartThumb), QRect(0, 17, 17, 100));
    EXPECT_EQ(bar->HitTest(QPoint(8, 5)), CXeScrollBarBase::PartArrow1);
    EXPECT_EQ(bar->HitTest(QPoint(8, 50)), CXeScrollBarBase::PartThumb);
    EXPECT_EQ(bar->HitTest(QPoint(8, 150)), CXeScrollBarBase::PartPage2);
    EXPECT_EQ(bar->HitTest(QPoint(8, 230)), CXeScrollBarBase::PartArrow2);
    // The point lies beside the 17-pixel bar, so no part is hit although its height matches the
    // thumb.
    EXPECT_EQ(bar->HitTest(QPoint(30, 50)), CXeScrollBarBase::PartNone);

    // 42 - 34 leaves a track just as long as the smallest thumb, which would have no room to move.
    bar->resize(17, 42); // track 8: no thumb, page area 1 is the whole track
    EXPECT_TRUE(bar->GetPartRect(CXeScrollBarBase::PartThumb).isEmpty());
    EXPECT_EQ(bar->GetPartRect(CXeScrollBarBase::PartPage1), QRect(0, 17, 17, 8));
    EXPECT_TRUE(bar->GetPartRect(CXeScrollBarBase::PartPage2).isEmpty());
    bar->resize(17, 20); // shorter than two arrows: each gets half
    EXPECT_EQ(bar->GetPartRect(CXeScrollBarBase::PartArrow1), QRect(0, 0, 17, 10));
    EXPECT_EQ(bar->GetPartRect(CXeScrollBarBase::PartArrow2), QRect(0, 10, 17, 10));
}

TEST_F(BarFixture, ArrowPressRepeatsPausesOffTheArrowAndEnds)
{
    Make(234);
    Info(0, 999, 10, 500);
    QTest::mousePress(bar.get(), Qt::LeftButton, {}, Along(5));
    // The first line is sent on the press itself, without waiting for the timer.
    ASSERT_EQ(msgs, (std::vector<Msg>{{SB_LINEUP, 0}}));
    EXPECT_EQ(bar->value(), 499) << "the bar scrolls itself the Qt way";
    EXPECT_EQ(bar->PressedPart(), CXeScrollBarBase::PartArrow1);
    // Four messages are the press and three repeats, due after about 200, 250 and 300 ms; the long
    // limit only allows for a slow machine.
    ASSERT_TRUE(WaitFor([&] { return Count(SB_LINEUP) >= 4; })) << "repeats after 200 ms, then every 50 ms";
    QTest::mouseMove(bar.get(), Along(150)); // onto page area 2: the repeat pauses
    QTest::qWait(20);
    const int paused = Count(SB_LINEUP);
    // Five repeat periods of 50 ms: a timer still sending would show up clearly in the count.
    QTest::qWait(250);
    EXPECT_EQ(Count(SB_LINEUP), paused);
    EXPECT_EQ(Count(SB_PAGEDOWN), 0) << "the pressed part stays the arrow";
    QTest::mouseMove(bar.get(), Along(5));
    ASSERT_TRUE(WaitFor([&] { return Count(SB_LINEUP) > paused; })) << "back on the arrow it goes on";
    QTest::mouseRelease(bar.get(), Qt::LeftButton, {}, Along(5));
    EXPECT_EQ(msgs.back(), Msg(SB_ENDSCROLL, 0));
    const size_t ended = msgs.size();
    // Three repeat periods, so a timer that outlived the release would have added messages.
    QTest::qWait(150);
    EXPECT_EQ(msgs.size(), ended) << "no repeat after the release";
    // Computed from the count because the number of repeats depends on timing. Each SB_LINEUP must
    // have moved the bar by exactly one.
    EXPECT_EQ(bar->value(), 500 - Count(SB_LINEUP));
}

TEST_F(BarFixture, ThumbDragReportsTrackPositionsClampedAndAFinalPosition)
{
    Make(234);
    Info(0, 99, 50, 0); // thumb 17..117, 2 pixels per unit
    QTest::mousePress(bar.get(), Qt::LeftButton, {}, Along(20));
    // Pressing the thumb reports nothing; messages start with the first move.
    EXPECT_TRUE(msgs.empty());
    QTest::mouseMove(bar.get(), Along(40));
    // From 20 to 40 is 20 pixels, at 2 pixels per unit 10 units. The thumb's top moves by the same
    // 20 pixels, from 17 to 37.
    ASSERT_EQ(msgs.back(), Msg(SB_THUMBTRACK, 10));
    EXPECT_EQ(bar->GetPartRect(CXeScrollBarBase::PartThumb).top(), 37) << "the thumb follows the mouse";
    QTest::mouseMove(bar.get(), Along(1000)); // far past the end
    EXPECT_EQ(msgs.back(), Msg(SB_THUMBTRACK, 50)) << "the top position, never beyond";
    EXPECT_EQ(bar->GetPartRect(CXeScrollBarBase::PartThumb).bottom() + 1, 217);
    QTest::mouseMove(bar.get(), Along(-500));
    EXPECT_EQ(msgs.back(), Msg(SB_THUMBTRACK, 0));
    // The distance counts from the press at 20, not from the last move: 40 pixels give position 20
    // although the mouse has been far past both ends.
    QTest::mouseMove(bar.get(), Along(60));
    QTest::mouseRelease(bar.get(), Qt::LeftButton, {}, Along(60));
    // The release sends the final position and then the end message, so a listener that ignores
    // tracking still learns where the thumb was dropped.
    const std::vector<Msg> tail(msgs.end() - 3, msgs.end());
    EXPECT_EQ(tail, (std::vector<Msg>{{SB_THUMBTRACK, 20}, {SB_THUMBPOSITION, 20}, {SB_ENDSCROLL, 0}}));
    EXPECT_EQ(bar->value(), 20);
    EXPECT_EQ(bar->GetPartRect(CXeScrollBarBase::PartThumb).top(), 17 + 40) << "laid out again from the position";
}

TEST_F(BarFixture, ReportOnlyBarLeavesMovingToTheOwner)
{
    Make(234);
    Info(0, 99, 10, 50);
    bar->SetReportOnly(true);
    // 230 lies on the second arrow, which covers 217 to 233.
    QTest::mouseClick(bar.get(), Qt::LeftButton, {}, Along(230));
    EXPECT_EQ(msgs, (std::vector<Msg>{{SB_LINEDOWN, 0}, {SB_ENDSCROLL, 0}}));
    // The messages go out as usual, but the bar leaves its value alone; the owner has to set it.
    EXPECT_EQ(bar->value(), 50);
}

TEST_F(BarFixture, DoubleClickOnAnArrowScrollsTwice)
{
    Make(234);
    Info(0, 99, 10, 50);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(bar.get()));
    // Through the window: Press, Release, DblClick, Release.
    QTest::mouseDClick(bar->windowHandle(), Qt::LeftButton, {}, Along(230));
    // The second press must act like the first. A bar that ignored the double-click event would
    // send one pair and stop at 51.
    EXPECT_EQ(msgs, (std::vector<Msg>{{SB_LINEDOWN, 0}, {SB_ENDSCROLL, 0}, {SB_LINEDOWN, 0}, {SB_ENDSCROLL, 0}}));
    EXPECT_EQ(bar->value(), 52);
}

TEST_F(BarFixture, WheelKeysAndContextCommands)
{
    Make(234);
    Info(0, 99, 10, 50);
    // sendEvent delivers the event before it returns, so the messages can be checked right after
    // the call.
    auto wheel = [&](QWidget* w, int delta) {
        QWheelEvent e(QPointF(8, 100), w->mapToGlobal(QPointF(8, 100)), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(w, &e);
    };
    // One wheel notch is 120, so 360 means three lines up, closed by a single end message, and the
    // value goes from 50 to 47.
    wheel(bar.get(), 360);
    EXPECT_EQ(msgs, (std::vector<Msg>{{SB_LINEUP, 0}, {SB_LINEUP, 0}, {SB_LINEUP, 0}, {SB_ENDSCROLL, 0}}));
    EXPECT_EQ(bar->value(), 47);
    msgs.clear();
    // Neither turn reaches a full notch of 120, so nothing is sent, not even an end message.
    wheel(bar.get(), 100);
    wheel(bar.get(), -119);
    EXPECT_TRUE(msgs.empty());
    wheel(bar.get(), -240);
    EXPECT_EQ(msgs, (std::vector<Msg>{{SB_LINEDOWN, 0}, {SB_LINEDOWN, 0}, {SB_ENDSCROLL, 0}}));

    msgs.clear();
    // Key_Right stands for a line down on this vertical bar too, so the arrow keys are not tied to
    // the orientation.
    const std::pair<Qt::Key, int> keys[] = {{Qt::Key_PageUp, SB_PAGEUP}, {Qt::Key_PageDown, SB_PAGEDOWN}, {Qt::Key_Home, SB_TOP},
                                            {Qt::Key_End, SB_BOTTOM}, {Qt::Key_Up, SB_LINEUP}, {Qt::Key_Right, SB_LINEDOWN}};
    for (const auto& [key, code] : keys) {
        msgs.clear();
        QTest::keyClick(bar.get(), key);
        EXPECT_EQ(msgs, (std::vector<Msg>{{code, 0}, {SB_ENDSCROLL, 0}})) << key;
    }
    msgs.clear();
    QTest::keyClick(bar.get(), Qt::Key_A);
    EXPECT_TRUE(msgs.empty());

    bar->SetScrollPos(0);
    msgs.clear();
    // The point is 100 pixels into the 200-pixel track, half way, which gives position 50 of the
    // 100 units.
    bar->RunContextCommand(CXeScrollBarBase::CmdScrollHere, Along(17 + 100)); // 200-pixel track, range 100
    EXPECT_EQ(msgs, (std::vector<Msg>{{SB_THUMBPOSITION, 50}, {SB_ENDSCROLL, 0}}));
    msgs.clear();
    bar->RunContextCommand(CXeScrollBarBase::CmdScrollHere, Along(230));
    EXPECT_EQ(msgs.front(), Msg(SB_THUMBPOSITION, 90)) << "clamped to the top position";
    msgs.clear();
    bar->RunContextCommand(CXeScrollBarBase::CmdBottom, QPoint());
    // This command sends nothing, so the list below holds only the pair from CmdBottom.
    bar->RunContextCommand(4101, QPoint());
    EXPECT_EQ(msgs, (std::vector<Msg>{{SB_BOTTOM, 0}, {SB_ENDSCROLL, 0}}));

    // Make builds a new bar and clears the messages, so an empty list after the wheel turn belongs
    // to this bar.
    Make(234, Qt::Horizontal);
    Info(0, 99, 10, 50);
    wheel(bar.get(), 360);
    EXPECT_TRUE(msgs.empty()) << "horizontal bars ignore the wheel";
}

TEST_F(BarFixture, RightPressGoesToTheOwnerAndSkinIsShared)
{
    Make(234);
    QPoint got;
    QObject::connect(bar.get(), &CXeScrollBarBase::rightButtonPressed, [&](const QPoint& p) { got = p; });
    QTest::mousePress(bar.get(), Qt::RightButton, {}, Along(100));
    // The signal carries screen coordinates, which is what an owner needs to place a popup menu.
    EXPECT_EQ(got, bar->mapToGlobal(Along(100)));
    EXPECT_TRUE(msgs.empty());
    QTest::mouseRelease(bar.get(), Qt::RightButton, {}, Along(100));

    EXPECT_TRUE(CXeScrollBar::SkinLoaded());
    {
        // The inner scope destroys this bar before the next count is read. The count is shared by
        // the bars of the whole process, so one left alive elsewhere would upset these numbers.
        CXeScrollBar second(Qt::Horizontal);
        EXPECT_EQ(CXeScrollBar::InstanceCount(), 2);
    }
    EXPECT_EQ(CXeScrollBar::InstanceCount(), 1);
    bar.reset();
    EXPECT_EQ(CXeScrollBar::InstanceCount(), 0);
    EXPECT_FALSE(CXeScrollBar::SkinLoaded()) << "the last bar frees the skin";
}

TEST_F(BarFixture, FocusedBarBlinksItsGrip)
{
    Make(234);
    Info(0, 99, 50, 0);
    bar->setFocusPolicy(Qt::StrongFocus);
    // A widget gets the keyboard focus only in an active window, hence the activation before
    // setFocus and the wait after it.
    bar->activateWindow();
    bar->setFocus();
    ASSERT_TRUE(WaitFor([&] { return bar->hasFocus(); }));
    const bool first = bar->IsGripVisible();
    EXPECT_FALSE(first) << "focus hides the grip";
    // Waits for a change rather than a fixed time, so the test does not depend on the blink
    // period.
    ASSERT_TRUE(WaitFor([&] { return bar->IsGripVisible() != first; }));
    bar->clearFocus();
    // Losing the focus must leave the grip visible whichever phase the blinking was in.
    EXPECT_TRUE(bar->IsGripVisible());
}

TEST(CXeScrollBarInScrollArea, StandsInForAScrollAreasOwnBar)
{
    // How a grid wears the skin: the bar replaces the area's own and the
    // area drives it through the ordinary Qt calls.
    QAbstractScrollArea area;
    // Not deleted here: setVerticalScrollBar gives the bar to the area, which destroys it.
    auto* bar = new CXeScrollBar(Qt::Vertical);
    area.setVerticalScrollBar(bar);
    area.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    area.resize(200, 150);
    area.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&area));
    bar->setRange(0, 40);
    bar->setPageStep(10);
    EXPECT_EQ(bar->width(), CXeScrollBar::kStripThickness);
    int lo = -1, hi = -1;
    bar->GetScrollRange(&lo, &hi);
    // Qt's maximum is the highest value, the classic one is the end of the last page: 40 + 10 - 1
    // = 49.
    EXPECT_EQ(hi, 49) << "the classic maximum includes the page";
    int moved = -1;
    QObject::connect(bar, &QScrollBar::valueChanged, [&](int v) { moved = v; });
    // Five pixels from the end is on the lower arrow, so the click is one line down and the value
    // goes from 0 to 1.
    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(8, bar->height() - 5));
    EXPECT_EQ(moved, 1);
}

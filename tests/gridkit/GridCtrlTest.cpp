/*
 * Drives the grid control with simulated mouse, key, menu, timer and paint events and checks what
 * it reports and how it looks afterwards. RecordingGrid turns notifications into lines of text, so
 * a test clears the log, acts and compares the sequence. The fixture supplies a visible grid with
 * round sizes, which lets tests compute pixel positions by hand. Later tests add small recorders
 * for paint regions, window messages and view moves. Where plain and skinned scroll bars must
 * behave alike, a loop runs the same checks on both.
 */
#include "controls/DialogFontScaler.h"
#include "controls/DialogTemplate.h"
#include "gridkit/GridHelpers.h"
#include "gridkit/UGCtrl.h"
#include "gridkit/UGKeys.h"
#include "gridkit/UGScrollBars.h"
#include "gridkit/UGScrollBarsX.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QToolTip>

#include <mutex>
#include <string>
#include <tuple>
#include <vector>

using namespace gridkit;

namespace {

// Records the notifications in order as text, so a test can compare a whole sequence.
class RecordingGrid : public CUGCtrl {
public:
    std::vector<std::string> log;
    int handledKey = 0;        // OnKeyDown marks this key handled
    bool allowMenu = true;
    // Makes OnCellTypeNotify read the cell back into valueSeenOnNotify.
    bool readValueOnNotify = false;
    int canSize = 1; // answer of OnCanSizeTopHdg and OnCanSizeCol
    bool valueSeenOnNotify = false;

    using CUGCtrl::OnSortEvaluate;

    int OnCellTypeNotify(int typeId, int col, int row, int msg, long param) override
    {
        // Reading inside the notification shows whether the new value was stored before the call.
        // With the option off, valueSeenOnNotify keeps its last value.
        if (readValueOnNotify) {
            CUGCell c;
            GetCell(col, row, &c);
            valueSeenOnNotify = c.GetBool();
        }
        Add("type", typeId, col, row, msg, static_cast<int>(param));
        return 1;
    }
    // The summary row's answer ignores flags, so the sort direction must not be applied to the
    // result afterwards. Other pairs go to the base method, which gets the direction in flags.
    int OnSortEvaluate(const CUGCell* a, const CUGCell* b, int flags) override
    {
        // The summary row (parameter 0xFFFF) stays last in both directions.
        if (a && a->GetParam() == 0xFFFF)
            return 1;
        if (b && b->GetParam() == 0xFFFF)
            return -1;
        return CUGCtrl::OnSortEvaluate(a, b, flags);
    }

protected:
    void OnSetup() override { log.push_back("setup"); }
    void OnSheetSetup(int sheet) override { Add("sheet", sheet); }
    void OnLClicked(int col, int row, int updn, const QRect&, const QPoint&, bool processed) override
    {
        // The third number is 1 for the press and 0 for the release. The fourth is 1 when the cell
        // type has already used the click, as a check box does.
        Add("click", col, row, updn, processed ? 1 : 0);
    }
    void OnDClicked(int col, int row, const QRect&, const QPoint&, bool) override { Add("dclick", col, row); }
    void OnTH_LClicked(int col, int row, int updn, const QRect&, const QPoint&, bool) override
    {
        Add("heading", col, row, updn);
    }
    void OnKeyDown(int* vcKey, bool) override
    {
        // Logged before the key is cleared, so the log shows the code of a handled key as well.
        // Writing 0 through the pointer is what tells the grid that the key is used up.
        Add("key", *vcKey, IsShiftDown() ? 1 : 0);
        if (*vcKey == handledKey)
            *vcKey = 0;
    }
    void OnRowChange(int oldRow, int newRow) override { Add("row", oldRow, newRow); }
    int OnMenuStart(int col, int row, int section) override
    {
        // Logged before the answer is given, so a refused menu still leaves its "menustart" entry.
        Add("menustart", col, row, section);
        return allowMenu ? 1 : 0;
    }
    void OnMenuCommand(int col, int row, int section, int item) override { Add("menu", col, row, section, item); }
    void OnTabSelected(long id) override { Add("tab", static_cast<int>(id)); }
    int OnCanSizeTopHdg() override { return canSize; }
    int OnCanSizeCol(int) override { return canSize; }
    void OnSize(int cx, int cy) override { Add("size", cx, cy); }
    void OnTimer(unsigned id) override { Add("timer", static_cast<int>(id)); }

private:
    // Joins the word and the numbers with single spaces, left to right: Add("row", -1, 2) logs
    // "row -1 2". The expected strings in the tests rely on this exact form.
    template <typename... Ints>
    void Add(const char* what, Ints... values)
    {
        std::string s = what;
        ((s += " " + std::to_string(values)), ...);
        log.push_back(s);
    }
};

// The grid is made with new and placed under parent, which deletes it as a child widget; tests
// must not delete it themselves.
struct Fixture : ::testing::Test {
    QWidget parent;
    RecordingGrid* grid = nullptr;

    void SetUp() override
    {
        parent.resize(500, 300);
        grid = new RecordingGrid;
        // The remaining 17 pixels each way go to the scroll bars. The 220 pixels of height hold
        // the 20 pixel heading and 10 rows of 20, so rows 0 to 9 are visible at first.
        grid->CreateGrid(QRect(0, 0, 417, 237), &parent, 77); // cell area 400 x 220
        grid->SetNumberCols(4);
        grid->SetTH_Height(20);
        grid->SetDefRowHeight(20);
        grid->SetNumberRows(30);
        // At counts on these sizes and on an unscrolled grid: cell (1, 2) has its centre at (150,
        // 70).
        for (int c = 0; c < 4; ++c)
            grid->SetColWidth(c, 100);
        parent.show();
        // DoubleClick needs the window handle, which exists once the parent has been shown.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
        QApplication::processEvents();
        // Drops what creation and the first show logged, so each test starts from an empty log.
        grid->log.clear();
    }
    QWidget* Area() { return grid->GetGridWidget(); }
    // Centre of a cell in the cell area.
    QPoint At(int col, int row) { return QPoint(col * 100 + 50, 20 + row * 20 + 10); }
    // Through the window, as the window system sends it: Press, Release, DblClick, Release.
    void DoubleClick(QPoint inArea)
    {
        // The event goes to the window, not to the cell area, so the position has to be mapped
        // into the parent first.
        QTest::mouseDClick(parent.windowHandle(), Qt::LeftButton, {}, Area()->mapTo(&parent, inArea));
    }
};

} // namespace

TEST_F(Fixture, CreationRunsSetupOnceAndTakesThePlaceholdersPlace)
{
    RecordingGrid attached;
    // Both locals are children of parent but leave scope before it, and a destroyed widget leaves
    // its parent's child list, so neither is deleted twice.
    QWidget placeholder(&parent);
    placeholder.setGeometry(12, 57, 300, 200);
    controls::SetDlgCtrlID(&placeholder, 1014);
    // No child has the id 1015, so this attempt fails. It must also leave the grid unused: the
    // next call succeeds and the log shows a single setup.
    EXPECT_FALSE(attached.AttachGrid(&parent, 1015));
    ASSERT_TRUE(attached.AttachGrid(&parent, 1014));
    // The size entry comes last and carries the placeholder's 300 by 200.
    EXPECT_EQ(attached.log, (std::vector<std::string>{"setup", "sheet 0", "size 300 200"}));
    EXPECT_EQ(attached.geometry(), QRect(12, 57, 300, 200));
    EXPECT_EQ(attached.parentWidget(), &parent);
    EXPECT_EQ(attached.GetControlId(), 1014);
    EXPECT_EQ(controls::GetDlgCtrlID(&attached), 1014);
    EXPECT_FALSE(placeholder.isVisible());
    EXPECT_FALSE(attached.AttachGridTo(&placeholder)); // once only
}

TEST_F(Fixture, AttachedGridIsTheControlItsIdFinds)
{
    using namespace controls;
    QWidget dialog;
    auto* label = new QWidget(&dialog);
    auto* placeholder = new QWidget(&dialog);
    auto* ok = new QPushButton(&dialog);
    SetDlgCtrlID(label, 1000);
    SetDlgCtrlID(placeholder, 1014);
    SetDlgCtrlID(ok, 1);
    RecordingGrid attached;
    ASSERT_TRUE(attached.AttachGrid(&dialog, 1014));
    // The placeholder gives up its id, so a lookup of 1014 can no longer find it instead of the
    // grid.
    EXPECT_EQ(GetDlgCtrlID(placeholder), 0);

    DialogTemplate t;
    t.id = 300;
    t.cx = 200;
    t.cy = 150;
    // The middle item has the id 1014, which by now belongs to the grid, so the scaler must move
    // the grid and not the hidden placeholder.
    t.items = {
        {1000, 5, 5, 40, 10, 0, 0, QStringLiteral("Static"), QString()},
        {1014, 5, 20, 190, 100, 0, 0, QStringLiteral("UGCtrl"), QString()},
        {1, 140, 130, 50, 14, 0, 0, QStringLiteral("Button"), QString()},
    };
    DialogTemplateTable table;
    table.Add(t);
    DialogFontScaler scaler;
    ASSERT_TRUE(scaler.Apply(&table, &dialog, 300, 96.0));
    EXPECT_EQ(scaler.PlacedCount(), 3) << "the grid stands where the placeholder stood";
    // The expected rectangles come from the scaler's own base units, which keeps the test
    // independent of the font in use.
    EXPECT_EQ(attached.geometry(), DialogUnitsToPixels(5, 20, 190, 100, scaler.BaseUnits()));
    EXPECT_EQ(ok->geometry(), DialogUnitsToPixels(140, 130, 50, 14, scaler.BaseUnits()));
}

TEST_F(Fixture, ClicksDoubleClicksAndRowChanges)
{
    QTest::mouseClick(Area(), Qt::LeftButton, {}, At(1, 2));
    // The row change is reported before the click that causes it. Its old row is -1 because no row
    // was current yet.
    EXPECT_EQ(grid->log, (std::vector<std::string>{"row -1 2", "click 1 2 1 0", "click 1 2 0 0"}));
    EXPECT_EQ(grid->GetCurrentRow(), 2);
    EXPECT_EQ(grid->GetCurrentCol(), 1);
    grid->log.clear();
    QTest::mouseDClick(Area(), Qt::LeftButton, {}, At(3, 4));
    // Just the presence of the entry is checked here; the check box test compares the full order
    // of a double click.
    EXPECT_NE(std::find(grid->log.begin(), grid->log.end(), "dclick 3 4"), grid->log.end());
    grid->log.clear();
    // A y of 10 lies in the 20 pixel heading and an x of 250 in column 2. The heading counts as
    // row -1.
    QTest::mouseClick(Area(), Qt::LeftButton, {}, QPoint(250, 10));
    EXPECT_EQ(grid->log, (std::vector<std::string>{"heading 2 -1 1", "heading 2 -1 0"}));
    grid->log.clear();
    QTest::mouseClick(Area(), Qt::LeftButton, {}, QPoint(50, 20 + 30 * 20 + 5)); // below the last row
    EXPECT_TRUE(grid->log.empty());
}

TEST_F(Fixture, KeysReachOnKeyDownFirstAndCanBeMarkedHandled)
{
    grid->GotoCell(0, 5);
    grid->SetGridFocus();
    // GotoCell has logged a row change of its own, which must not show up in the comparison below.
    grid->log.clear();
    QTest::keyClick(Area(), Qt::Key_Down);
    // 40 is the code of the down key. The key entry comes before the row change, so OnKeyDown can
    // still stop the move.
    EXPECT_EQ(grid->log, (std::vector<std::string>{"key 40 0", "row 5 6"}));
    grid->handledKey = VK_UP;
    grid->log.clear();
    QTest::keyClick(Area(), Qt::Key_Up);
    EXPECT_EQ(grid->log, (std::vector<std::string>{"key 38 0"}));
    // The handled up key did not move the cell, so the row is still the 6 that the down key
    // reached.
    EXPECT_EQ(grid->GetCurrentRow(), 6);

    // Marked handled, Tab neither moves the cell nor takes the focus away.
    grid->handledKey = VK_TAB;
    grid->log.clear();
    QTest::keyClick(Area(), Qt::Key_Tab);
    // Qt reports Shift+Tab as a key of its own, Backtab; the grid has to turn it back into code 9
    // with Shift down.
    QTest::keyClick(Area(), Qt::Key_Backtab, Qt::ShiftModifier);
    // Shift itself arrives first, as a key of its own.
    EXPECT_EQ(grid->log, (std::vector<std::string>{"key 9 0", "key 16 1", "key 9 1"}));
    EXPECT_TRUE(Area()->hasFocus());

    // Moving down past the visible rows scrolls the current row into view.
    grid->handledKey = 0;
    QTest::keyClick(Area(), Qt::Key_PageDown);
    QTest::keyClick(Area(), Qt::Key_PageDown);
    QRect r;
    // GetCellRect returning true is not enough: the lower edge must also lie within the area, so
    // the row is not cut off.
    EXPECT_TRUE(grid->GetCellRect(0, grid->GetCurrentRow(), &r));
    EXPECT_LE(r.bottom(), Area()->height());
    EXPECT_GT(grid->GetTopRow(), 0);
}

TEST_F(Fixture, KeysTheGridDoesNotUseGoOnToTheDialog)
{
    grid->GotoCell(0, 5);
    struct Case {
        Qt::Key key;
        bool accepted;
    } cases[] = {
        {Qt::Key_Down, true},    // moves the current cell
        {Qt::Key_Return, false}, // the dialog's default button
        {Qt::Key_Escape, false}, // the dialog's cancel
        {Qt::Key_A, false},      // a key the grid passes to OnKeyDown only
        {Qt::Key_Comma, false},  // a key the grid does not know
    };
    for (const Case& c : cases) {
        // A key event starts out accepted and travels up the parents until one takes it. The plain
        // widget above takes none of these keys, so the flag after sendEvent tells whether the
        // grid kept the key.
        QKeyEvent press(QEvent::KeyPress, c.key, Qt::NoModifier);
        QApplication::sendEvent(Area(), &press);
        EXPECT_EQ(press.isAccepted(), c.accepted) << c.key;
    }
    // The same Return that was passed on above now stays, so the result depends on OnKeyDown and
    // not on the key alone.
    grid->handledKey = VK_RETURN;
    QKeyEvent handled(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(Area(), &handled);
    EXPECT_TRUE(handled.isAccepted()) << "a key OnKeyDown marks handled stays with the grid";
    grid->handledKey = 0;

    // Checks the effect of passing keys on in a real dialog: Return must click the default button
    // and Escape must reject the dialog, although the grid has the focus.
    QDialog dialog;
    auto* ok = new QPushButton(QStringLiteral("确定"), &dialog);
    ok->setDefault(true);
    auto* inDialog = new RecordingGrid;
    inDialog->CreateGrid(QRect(0, 30, 300, 200), &dialog, 90);
    inDialog->SetNumberCols(2);
    inDialog->SetNumberRows(3);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    inDialog->SetGridFocus();
    int clicks = 0;
    bool rejected = false;
    QObject::connect(ok, &QPushButton::clicked, [&] { ++clicks; });
    QObject::connect(&dialog, &QDialog::rejected, [&] { rejected = true; });
    QTest::keyClick(inDialog->GetGridWidget(), Qt::Key_Return);
    EXPECT_EQ(clicks, 1);
    QTest::keyClick(inDialog->GetGridWidget(), Qt::Key_Escape);
    EXPECT_TRUE(rejected);
}

TEST_F(Fixture, PopupMenuStartsOnlyWhenEnabledAndAllowed)
{
    QTest::mouseClick(Area(), Qt::RightButton, {}, At(1, 1));
    // The context menu event is sent by hand, after the plain right click, so that both are shown
    // to log nothing while the menu is off.
    QContextMenuEvent off(QContextMenuEvent::Mouse, At(1, 1), Area()->mapToGlobal(At(1, 1)));
    QApplication::sendEvent(Area(), &off);
    EXPECT_TRUE(grid->log.empty()); // menu off: not even asked

    grid->EnableMenu(true);
    grid->AddMenuItem(1000, "刷新");
    grid->allowMenu = false;
    // The point (150, 10) is the heading above column 1. The last number of "menustart" is the
    // section: 2 for the heading here, 1 for the cells and 5 for the vertical bar below.
    QContextMenuEvent refused(QContextMenuEvent::Mouse, QPoint(150, 10), Area()->mapToGlobal(QPoint(150, 10)));
    QApplication::sendEvent(Area(), &refused);
    EXPECT_EQ(grid->log, (std::vector<std::string>{"menustart 1 -1 2"}));
    // After a refusal not even an empty menu may be created.
    EXPECT_EQ(grid->findChild<QMenu*>(), nullptr);

    grid->allowMenu = true;
    grid->log.clear();
    QContextMenuEvent cells(QContextMenuEvent::Mouse, At(2, 3), Area()->mapToGlobal(At(2, 3)));
    QApplication::sendEvent(Area(), &cells);
    // The menu is found after sendEvent has returned, so it must be shown without blocking.
    // Triggering its action stands for the user's choice and reports the id 1000 given to
    // AddMenuItem.
    QMenu* menu = grid->findChild<QMenu*>();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_EQ(menu->actions()[0]->text(), QString::fromUtf8("刷新"));
    menu->actions()[0]->trigger();
    EXPECT_EQ(grid->log, (std::vector<std::string>{"menustart 2 3 1", "menu 2 3 1 1000"}));
    menu->close();

    // The scroll bars hand right clicks to the grid's menu.
    grid->log.clear();
    QTest::mouseClick(grid->GetScrollBarCtrl(SB_VERT), Qt::RightButton, {}, QPoint(8, 100));
    ASSERT_FALSE(grid->log.empty());
    // A scroll bar belongs to no cell, so column and row are both -1.
    EXPECT_EQ(grid->log[0], "menustart -1 -1 5");
}

TEST_F(Fixture, CheckBoxTogglesThenNotifies)
{
    grid->QuickSetCellType(0, 3, CellTypeCheckBox);
    // The centred alignment set below puts the box at the middle of the cell, where At clicks; the
    // click beside the box depends on this too.
    grid->QuickSetCellTypeEx(0, 3, CheckBoxCheckMark | CheckBoxUseAlign);
    grid->QuickSetAlignment(0, 3, AlignCenter | AlignVCenter);
    grid->QuickSetBool(0, 3, false);
    grid->readValueOnNotify = true;
    auto checked = [&] {
        CUGCell c;
        grid->GetCell(0, 3, &c);
        return c.GetBool();
    };
    QTest::mouseClick(Area(), Qt::LeftButton, {}, At(0, 3));
    EXPECT_TRUE(grid->valueSeenOnNotify);
    // "type 1 0 3 1 1" reads as type id 1, column 0, row 3, message 1 and the new state 1. It
    // comes before the click entry, whose last 1 marks the press as used.
    EXPECT_EQ(grid->log, (std::vector<std::string>{"row -1 3", "type 1 0 3 1 1", "click 0 3 1 1", "click 0 3 0 0"}));
    grid->log.clear();
    QTest::mouseClick(Area(), Qt::LeftButton, {}, At(0, 3));
    EXPECT_FALSE(grid->valueSeenOnNotify);
    // No row change comes first this time, since row 3 is already current.
    EXPECT_EQ(grid->log[0], "type 1 0 3 1 0");

    // Beside the box, inside the cell: no toggle.
    grid->log.clear();
    // The cell runs from x 0 to 100 and its centre is 50, so this click lands at x 10.
    QTest::mouseClick(Area(), Qt::LeftButton, {}, At(0, 3) + QPoint(-40, 0));
    EXPECT_EQ(grid->log, (std::vector<std::string>{"click 0 3 1 0", "click 0 3 0 0"}));
    EXPECT_FALSE(checked());

    // Each press of a double click toggles, as two clicks do.
    grid->log.clear();
    DoubleClick(At(0, 3));
    // The second press is logged as "dclick" instead of a click, yet it still toggles. Two toggles
    // bring the value back to false.
    EXPECT_EQ(grid->log, (std::vector<std::string>{"type 1 0 3 1 1", "click 0 3 1 1", "click 0 3 0 0",
                                                   "type 1 0 3 1 0", "dclick 0 3", "click 0 3 0 0"}));
    EXPECT_FALSE(checked());
}

TEST_F(Fixture, ButtonNotifiesWhenLetGoOverItsCell)
{
    CUGButtonType button;
    // The id is given out when the type is added, so the expected strings are built from it.
    const int id = grid->AddCellType(&button);
    EXPECT_EQ(grid->AddCellType(&button), id); // registered once
    grid->QuickSetCellType(3, 1, id);
    grid->QuickSetText(3, 1, "成交申报");
    QTest::mouseClick(Area(), Qt::LeftButton, {}, At(3, 1));
    EXPECT_NE(std::find(grid->log.begin(), grid->log.end(), "type " + std::to_string(id) + " 3 1 2 0"),
              grid->log.end());
    grid->log.clear();
    QTest::mousePress(Area(), Qt::LeftButton, {}, At(3, 1));
    // The press alone must not count: releasing over column 2 cancels the notification.
    QTest::mouseRelease(Area(), Qt::LeftButton, {}, At(2, 1)); // let go elsewhere
    // rfind with position 0 matches at the very start only, so this tests for the prefix "type".
    for (const std::string& s : grid->log)
        EXPECT_EQ(s.rfind("type", 0), std::string::npos) << s;

    grid->log.clear();
    DoubleClick(At(3, 1));
    EXPECT_EQ(std::count(grid->log.begin(), grid->log.end(), "type " + std::to_string(id) + " 3 1 2 0"), 2)
        << "a double click is two clicks";
}

TEST_F(Fixture, SortGoesThroughOnSortEvaluateAndKeepsTheSummaryLast)
{
    grid->SetNumberRows(4);
    // These values tell a numeric sort from a text sort. Descending by number gives 100, 10, 9.5;
    // by text, "9.5" would come first.
    const double v[] = {10.0, 9.5, 100.0};
    for (int r = 0; r < 3; ++r)
        grid->QuickSetNumber(0, r, v[r]);
    grid->QuickSetText(0, 3, "汇总");
    // 0xFFFF is the mark that OnSortEvaluate looks for to keep this row last.
    grid->QuickSetParam(0, 3, 0xFFFF);
    ASSERT_TRUE(grid->SortBy(0, SortDescending));
    EXPECT_EQ(grid->QuickGetText(0, 0), "100");
    EXPECT_EQ(grid->QuickGetText(0, 2), "9.5");
    EXPECT_EQ(grid->QuickGetText(0, 3), "汇总");
}

namespace {
// Paint events of the cell area: their regions.
struct PaintSpy : QObject {
    std::vector<QRegion> regions;
    // Returning false lets the event go on to the cell area, so watching does not stop the
    // painting.
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            regions.push_back(static_cast<QPaintEvent*>(e)->region());
        return false;
    }
};
} // namespace

TEST_F(Fixture, WritingACellRepaintsOnlyThatCellOncePerPass)
{
    PaintSpy spy;
    Area()->installEventFilter(&spy);
    // The writes happen without returning to the event loop, so their updates are gathered and
    // painted once when qWait runs it.
    for (int i = 0; i < 50; ++i)
        grid->QuickSetNumber(1, 2, i);
    QTest::qWait(20);
    ASSERT_EQ(spy.regions.size(), 1u);
    QRect cell;
    ASSERT_TRUE(grid->GetCellRect(1, 2, &cell));
    // The painted region must be the one cell; a repaint of the whole area would also give a
    // single event.
    EXPECT_EQ(spy.regions[0].boundingRect(), cell);

    spy.regions.clear();
    grid->QuickSetNumber(1, 29, 1.0); // below the visible rows
    QTest::qWait(20);
    EXPECT_TRUE(spy.regions.empty());

    // With painting off, neither a write nor RedrawAll may paint. Switching it on again makes up
    // for both in one pass.
    grid->SetPaintMode(false);
    grid->QuickSetNumber(1, 3, 5.0);
    grid->RedrawAll();
    QTest::qWait(20);
    EXPECT_TRUE(spy.regions.empty());
    grid->SetPaintMode(true);
    QTest::qWait(20);
    EXPECT_EQ(spy.regions.size(), 1u);
    Area()->removeEventFilter(&spy);
}

TEST_F(Fixture, VerticalBarFollowsRowsAndMovesTheGrid)
{
    grid->SetNumberRows(5000);
    QApplication::processEvents();
    auto* bar = dynamic_cast<IUGScrollBar*>(grid->GetScrollBarCtrl(SB_VERT));
    ASSERT_NE(bar, nullptr);
    // The bar's range is scaled to 1000 steps for 5000 rows, so one step stands for 5 rows and
    // position 500 means row 2500.
    EXPECT_EQ(bar->GetInfo().max, 1000);
    EXPECT_EQ(bar->GetInfo().page, 1);
    grid->OnVScroll(ScrollThumbPosition, 500);
    EXPECT_EQ(grid->GetTopRow(), 2500);
    EXPECT_EQ(bar->GetInfo().pos, 500);
    // A line step moves by a single row, not by a bar step, so it reaches rows between two bar
    // positions.
    grid->OnVScroll(ScrollLineDown, 0);
    EXPECT_EQ(grid->GetTopRow(), 2501);

    grid->SetNumberRows(5); // room for 10 rows (200 px below the heading)
    QApplication::processEvents();
    // All 5 rows fit, so the old top row of 2501 has to fall back to 0.
    EXPECT_EQ(grid->GetTopRow(), 0);
    EXPECT_EQ(bar->GetInfo().page, 10);
    EXPECT_EQ(bar->GetInfo().max, 14);
}

TEST_F(Fixture, SkinnedBarsReplaceThePlainPairAndScrollAlike)
{
    RecordingGrid skinned;
    // The choice must come before CreateGrid, which makes the bars.
    skinned.UseSkinnedScrollBars(true);
    ASSERT_TRUE(skinned.CreateGrid(QRect(0, 0, 417, 237), &parent, 1056));
    auto* v = qobject_cast<CUGVScrollX*>(skinned.GetScrollBarCtrl(SB_VERT));
    auto* h = qobject_cast<CUGHScrollX*>(skinned.GetScrollBarCtrl(SB_HORZ));
    ASSERT_NE(v, nullptr);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(v->GetDlgCtrlID(), kVScrollId);
    EXPECT_EQ(h->GetDlgCtrlID(), kHScrollId);
    // Both skinned bars are found as QScrollBar, so a count of 2 means that no other pair was
    // created.
    EXPECT_EQ(skinned.findChildren<QScrollBar*>().size(), 2); // no plain pair beside them

    skinned.SetNumberCols(2);
    skinned.SetDefRowHeight(20);
    skinned.SetNumberRows(5000);
    skinned.show();
    QApplication::processEvents();
    SCROLLINFO si{};
    // The size of the structure is filled in before the call, as is usual for SCROLLINFO.
    si.cbSize = sizeof si;
    ASSERT_TRUE(v->GetScrollInfo(&si));
    EXPECT_EQ(si.nMin, 0);
    EXPECT_EQ(si.nMax, 1000);
    EXPECT_EQ(si.nPage, 1u);

    // A press on the lower arrow moves the grid one row.
    QTest::mousePress(v, Qt::LeftButton, {}, QPoint(8, v->height() - 5));
    QTest::mouseRelease(v, Qt::LeftButton, {}, QPoint(8, v->height() - 5));
    EXPECT_EQ(skinned.GetTopRow(), 1);
    skinned.OnVScroll(ScrollThumbPosition, 500);
    EXPECT_EQ(skinned.GetTopRow(), 2500);
    // The bar must report the position that the grid was given, so both stay in step.
    ASSERT_TRUE(v->GetScrollInfo(&si));
    EXPECT_EQ(si.nPos, 500);

    skinned.EnableMenu(true);
    skinned.AddMenuItem(1000, "刷新");
    skinned.log.clear();
    // The press alone opens the menu; no release is sent.
    QTest::mousePress(v, Qt::RightButton, {}, QPoint(8, 60));
    ASSERT_FALSE(skinned.log.empty());
    EXPECT_EQ(skinned.log[0], "menustart -1 -1 5");
    // The open menu is a child of the local grid, so it is closed before that grid goes away.
    if (QMenu* m = skinned.findChild<QMenu*>())
        m->close();
}

TEST_F(Fixture, OwnTimersAndSize)
{
    // An id of 0 is valid for a timer. The wait of up to 2000 ms ends at the first tick.
    ASSERT_TRUE(grid->SetTimer(0, 5));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !grid->log.empty(); }, 2000));
    EXPECT_EQ(grid->log[0], "timer 0");
    // The timer is stopped before the log is cleared, so that no tick can slip into the exact
    // comparison after the resize. A second stop finds nothing and returns false.
    EXPECT_TRUE(grid->KillTimer(0));
    EXPECT_FALSE(grid->KillTimer(0));
    grid->log.clear();
    grid->resize(300, 200);
    EXPECT_EQ(grid->log, (std::vector<std::string>{"size 300 200"}));
}

TEST_F(Fixture, HeadingsResizeOnlyWhenTheGridAllows)
{
    // Presses, moves and releases in the cell area. A move event names no button as its cause, but
    // lists the left one as held down, which is how a drag is told from a plain move.
    auto drag = [&](QPoint from, QPoint to) {
        QTest::mousePress(Area(), Qt::LeftButton, {}, from);
        QMouseEvent move(QEvent::MouseMove, to, Area()->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(Area(), &move);
        QTest::mouseRelease(Area(), Qt::LeftButton, {}, to);
    };
    // The heading is 20 pixels high, so y 19 is its lower edge. The new height is the y at which
    // the mouse is let go.
    drag(QPoint(50, 19), QPoint(50, 35));
    EXPECT_EQ(grid->GetTH_Height(), 35);
    drag(QPoint(100, 10), QPoint(140, 10)); // the right edge of column 0
    EXPECT_EQ(grid->GetColWidth(0), 140);
    // A drag on an edge is used up by the resize and must not be reported as a heading click as
    // well.
    EXPECT_TRUE(grid->log.empty());

    grid->canSize = 0;
    // Both drags start at the moved edges, y 34 and x 140, so the refusal alone keeps the sizes
    // unchanged.
    drag(QPoint(50, 34), QPoint(50, 60));
    drag(QPoint(140, 10), QPoint(200, 10));
    EXPECT_EQ(grid->GetTH_Height(), 35);
    EXPECT_EQ(grid->GetColWidth(0), 140);
    EXPECT_EQ(grid->log.front(), "heading 0 -1 1"); // a plain heading click instead
}

TEST_F(Fixture, LockedColumnsStayWhileScrollingSideways)
{
    grid->SetNumberCols(10);
    for (int c = 0; c < 10; ++c)
        grid->SetColWidth(c, 100);
    // The two locked columns take 200 of the 400 pixels, so the other eight have to scroll through
    // the remaining 200.
    grid->LockColumns(2);
    QApplication::processEvents();
    QRect locked, before;
    ASSERT_TRUE(grid->GetCellRect(1, 0, &locked));
    ASSERT_TRUE(grid->GotoCell(9, 0));
    // The left column counts the first scrolling column. It is 2 when nothing is scrolled, which
    // is also where ScrollTop returns to below, not 0.
    EXPECT_GT(grid->GetLeftCol(), 2);
    QRect last, still;
    ASSERT_TRUE(grid->GetCellRect(9, 0, &last));
    EXPECT_LE(last.right(), Area()->width());
    ASSERT_TRUE(grid->GetCellRect(1, 0, &still));
    // The locked column keeps the rectangle it had before the scroll.
    EXPECT_EQ(still, locked);
    EXPECT_FALSE(grid->GetCellRect(2, 0, &before)); // scrolled away under the locked ones
    grid->OnHScroll(ScrollTop, 0);
    EXPECT_EQ(grid->GetLeftCol(), 2);

    // A joined row is one cell: every column of it answers with the whole rect.
    grid->EnableJoins(true);
    ASSERT_TRUE(grid->JoinCells(0, 3, 9, 3));
    QRect joined;
    ASSERT_TRUE(grid->GetCellRect(5, 3, &joined));
    EXPECT_EQ(joined.left(), 0);
    // The join covers 10 columns of 100 pixels, so its rectangle is not clipped to the 400 pixel
    // area.
    EXPECT_EQ(joined.width(), 1000);
    grid->log.clear();
    QTest::mouseClick(Area(), Qt::LeftButton, {}, QPoint(350, 20 + 3 * 20 + 10));
    // The click at x 350 falls in column 3 but is reported for column 0. Entry 0 is the change to
    // row 3.
    EXPECT_EQ(grid->log[1], "click 0 3 1 0"); // reported at the join's first column
}

TEST_F(Fixture, SkinnedSwitchAfterCreationLeavesTheBarsAlone)
{
    EXPECT_FALSE(grid->IsUsingSkinnedScrollBars());
    QWidget* v = grid->GetScrollBarCtrl(SB_VERT);
    grid->UseSkinnedScrollBars(true);
    EXPECT_TRUE(grid->IsUsingSkinnedScrollBars());
    // Switching late changes the option alone; the bars made at creation stay the same objects.
    EXPECT_EQ(grid->GetScrollBarCtrl(SB_VERT), v);
    EXPECT_NE(qobject_cast<CUGVScroll*>(v), nullptr);
    EXPECT_TRUE(grid->findChildren<CUGVScrollX*>().isEmpty());
    CUGCtrl before;
    before.UseSkinnedScrollBars(true);
    EXPECT_TRUE(before.IsUsingSkinnedScrollBars());
    // A grid that was never created has no bars to return.
    EXPECT_EQ(before.GetScrollBarCtrl(SB_VERT), nullptr);
}

TEST_F(Fixture, TabsReportTheirIds)
{
    grid->AddTab("行情汇总", 0);
    grid->AddTab("other", 7);
    grid->SetTabWidth(120);
    EXPECT_EQ(grid->GetNumberTabs(), 2);
    // SetCurrentTab takes the id, not the position: 7 is the tab at position 1. The log shows one
    // entry, so adding the tabs reported nothing.
    ASSERT_TRUE(grid->SetCurrentTab(7));
    EXPECT_EQ(grid->log, (std::vector<std::string>{"tab 7"}));
    EXPECT_EQ(grid->GetCurrentTab(), 7);

    // Tabs added before the window exists keep their labels and ids.
    RecordingGrid early;
    // AddTab returns the position, which has to keep counting from the early tabs when one is
    // added after creation.
    EXPECT_EQ(early.AddTab("行情", 3), 0);
    EXPECT_EQ(early.AddTab("自选", 9), 1);
    early.CreateGrid(QRect(0, 0, 300, 200), &parent, 78);
    EXPECT_EQ(early.AddTab("持仓", 12), 2);
    auto* bar = early.findChild<QTabBar*>();
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->count(), 3);
    EXPECT_EQ(bar->tabText(0), QString::fromUtf8("行情"));
    EXPECT_EQ(bar->tabText(1), QString::fromUtf8("自选"));
    EXPECT_EQ(bar->tabText(2), QString::fromUtf8("持仓"));
    early.log.clear();
    ASSERT_TRUE(early.SetCurrentTab(9));
    // Id 9 selects position 1, so the ids given before creation still belong to the right labels.
    EXPECT_EQ(bar->currentIndex(), 1);
    EXPECT_EQ(early.log, (std::vector<std::string>{"tab 9"}));
}

TEST_F(Fixture, BestFitWidensToTheWidestText)
{
    // Row -1 is the heading, so a short heading text must not limit the width.
    grid->QuickSetText(2, -1, "x");
    grid->QuickSetText(2, 7, std::string(40, 'W'));
    grid->BestFit(2, 2, grid->GetNumberRows(), BestFitDefault);
    EXPECT_EQ(grid->GetColWidth(2), grid->GetCellBestSize(2, 7).width());
    EXPECT_GT(grid->GetColWidth(2), 100);
    // Rows 0 to 4 hold no long text and row 7 is left out, so the column shrinks again, below its
    // first width of 100.
    grid->BestFit(2, 2, 5, BestFitDefault); // the long row is not among the first five
    EXPECT_LT(grid->GetColWidth(2), 100);
}

// ---------------------------------------------------------------- list-grid helpers

namespace {
// QueueMessage takes the lock on every call. The test reads the list without it, after the window
// has been unregistered.
struct Sink : platform::IMessageSink {
    std::mutex m;
    std::vector<std::tuple<unsigned, platform::WPARAM, platform::LPARAM>> got;
    void QueueMessage(unsigned msg, platform::WPARAM w, platform::LPARAM l) override
    {
        std::lock_guard<std::mutex> lock(m);
        got.emplace_back(msg, w, l);
    }
};
} // namespace

TEST_F(Fixture, NotifyWindowGetsTheGridsMessages)
{
    Sink sink;
    const platform::HWND wnd = platform::RegisterWindow(&sink);
    EXPECT_FALSE(grid->PostNotify(0x432, 1, 2)); // no notify window yet
    GridSetNotifyWnd(*grid, wnd);
    EXPECT_EQ(grid->GetNotifyWnd(), wnd);
    EXPECT_TRUE(grid->PostNotify(0x432, 1, 2));
    EXPECT_TRUE(grid->PostNotify(0x438, 3, 4));
    platform::UnregisterWindow(wnd);
    // The grid may still hold the handle, but a post to an unregistered window has to fail and
    // must not reach the sink.
    EXPECT_FALSE(grid->PostNotify(0x434, 0, 0));
    EXPECT_EQ(sink.got, (std::vector<std::tuple<unsigned, platform::WPARAM, platform::LPARAM>>{
                            {0x432u, 1u, 2}, {0x438u, 3u, 4}}));
}

TEST_F(Fixture, RowTextColourSurvivesSelection)
{
    // Column defaults as the trading lists set them: black highlighted text on grey.
    for (int c = 0; c < 4; ++c) {
        CUGCell def;
        // Text and highlighted text have separate colours. A selected row is painted with the
        // second, so a row colour must set both to stay visible.
        def.SetHTextColor(0x000000);
        def.SetHBackColor(0xBCBCBC);
        grid->SetColDefault(c, def);
        // Solid blocks give large areas of the pure text colour, which the exact pixel comparison
        // below can count; thin smoothed letters might give few.
        grid->QuickSetText(c, 1, "█████");
    }
    grid->SetDefFont(grid->AddFont("Sans", 16, 700));
    grid->SetCurrentCellMode(CellModeHighlight);
    grid->SetHighlightRow(true);
    // The low byte of a colour is red, so 0x0000FF is the qRgb(255, 0, 0) counted below.
    GridSetRowTextColor(*grid, 1, 0x0000FF);
    grid->GotoCell(0, 1);
    for (int c = 0; c < 4; ++c) {
        CUGCell own;
        grid->GetCell(c, 1, &own);
        EXPECT_EQ(own.GetTextColor(), 0x0000FFu);
        EXPECT_EQ(own.GetHTextColor(), 0x0000FFu);
        EXPECT_EQ(own.GetText(), "█████"); // the rest of the cell kept
    }

    QImage image(Area()->size(), QImage::Format_RGB32);
    {
        // The inner block ends the painter before the image is read.
        QPainter p(&image);
        grid->PaintGrid(p, image.rect());
    }
    QRect cell;
    // Column 2 is not the current cell, so this checks the highlight of the whole row.
    ASSERT_TRUE(grid->GetCellRect(2, 1, &cell));
    int red = 0, grey = 0;
    for (int y = cell.top(); y <= cell.bottom(); ++y)
        for (int x = cell.left(); x <= cell.right(); ++x) {
            const QRgb px = image.pixel(x, y);
            red += px == qRgb(255, 0, 0);
            grey += px == qRgb(0xBC, 0xBC, 0xBC);
        }
    EXPECT_GT(red, 10);  // red text ...
    EXPECT_GT(grey, 10); // ... on the grey highlight

    // A grid without columns: nothing is stored anywhere, not even for the
    // columns that come later, and the rows stay as they were.
    CUGCtrl empty;
    ASSERT_TRUE(empty.SetNumberRows(3));
    GridSetRowTextColor(empty, 0, 0x0000FF);
    EXPECT_EQ(empty.GetNumberRows(), 3);
    // The columns are added after the call, to show that the colour was not kept back for them in
    // a cell, a column default or the grid default.
    ASSERT_TRUE(empty.SetNumberCols(2));
    for (int c = 0; c < 2; ++c) {
        CUGCell own;
        ASSERT_TRUE(empty.GetCell(c, 0, &own));
        EXPECT_EQ(own.GetPropertyFlags(), 0u) << c;
        CUGCell def;
        ASSERT_TRUE(empty.GetColDefault(c, &def));
        EXPECT_EQ(def.GetPropertyFlags(), 0u) << c;
    }
    CUGCell gridDefault;
    empty.GetGridDefault(&gridDefault);
    EXPECT_NE(gridDefault.GetTextColor(), 0x0000FFu);
}

namespace {

// A grid with both hint options on (set before creation), its own hint text,
// help for the vertical bar only, and a record of its move notifications.
class HintGrid : public CUGCtrl {
public:
    // Set in the constructor, because the bars take these options when CreateGrid makes them.
    explicit HintGrid(bool skinned)
    {
        UseSkinnedScrollBars(skinned);
        UseVScrollHints(true);
        UseHScrollHints(true);
    }
    int OnVScrollHint(int row, std::string* text) override
    {
        *text = "row " + std::to_string(row);
        return 1;
    }
    // A context of 0 means that there is no help for the section.
    unsigned OnGetHelpContext(int section) override { return section == SectionVScroll ? 4711u : 0u; }
    void OnViewMoved(int bar, int oldPos, int newPos) override { moves.push_back({bar, oldPos, newPos}); }
    std::vector<std::tuple<int, int, int>> moves;
};

} // namespace

TEST_F(Fixture, ThumbTrackHintSitsLeftOfTheBarAndGoesOnRelease)
{
    // Each turn builds a new grid on the same parent, and that grid is destroyed at the end of the
    // turn.
    for (const bool skinned : {false, true}) {
        HintGrid g(skinned);
        ASSERT_TRUE(g.CreateGrid(QRect(0, 0, 417, 237), &parent, 1056));
        g.SetNumberCols(2);
        g.SetDefRowHeight(20);
        g.SetNumberRows(5000);
        g.SetVScrollMode(VScrollNormal);
        g.show();
        QApplication::processEvents();
        QWidget* bar = g.GetScrollBarCtrl(SB_VERT);

        g.OnVScroll(ScrollThumbTrack, 500);
        // Thumb tracking shows where the view would go: position 500 of 1000 over 5000 rows gives
        // "row 2500", while the top row stays 0.
        EXPECT_EQ(g.GetTopRow(), 0) << skinned; // the normal mode waits for the release
        QLabel* hint = g.GetScrollHintWindow();
        ASSERT_NE(hint, nullptr) << skinned;
        EXPECT_TRUE(hint->isVisible());
        EXPECT_EQ(hint->text(), "row 2500");
        const QRect r = hint->geometry();
        // x + width is the first pixel past the hint, so one free column of pixels remains between
        // hint and bar.
        EXPECT_EQ(r.x() + r.width(), bar->geometry().left() - 1) << skinned;
        EXPECT_GE(r.width(), 40);
        EXPECT_TRUE(g.rect().contains(r)) << skinned;

        g.OnVScroll(ScrollThumbPosition, 500);
        // The position message stands for letting go of the thumb: it hides the hint and makes the
        // move.
        EXPECT_FALSE(hint->isVisible()) << skinned;
        EXPECT_EQ(g.GetTopRow(), 2500);

        g.SetVScrollMode(VScrollTracking);
        g.OnVScroll(ScrollThumbTrack, 100);
        // In tracking mode the view moves at once: position 100 times 5 rows is row 500.
        EXPECT_EQ(g.GetTopRow(), 500) << skinned;
    }
}

TEST_F(Fixture, MovesOfTheViewAreReported)
{
    for (const bool skinned : {false, true}) {
        HintGrid g(skinned);
        ASSERT_TRUE(g.CreateGrid(QRect(0, 0, 417, 237), &parent, 1056));
        g.SetNumberCols(20);
        g.SetNumberRows(100);
        QApplication::processEvents();
        // Creating and filling the grid may have moved the view, so earlier reports are dropped.
        g.moves.clear();
        g.OnVScroll(ScrollLineDown, 0);
        g.OnVScroll(ScrollLineDown, 0);
        // For the horizontal bar the same code means one column to the right.
        g.OnHScroll(ScrollLineDown, 0);
        g.OnVScroll(ScrollLineUp, 0);
        EXPECT_EQ(g.moves, (std::vector<std::tuple<int, int, int>>{
                               {SB_VERT, 0, 1}, {SB_VERT, 1, 2}, {SB_HORZ, 0, 1}, {SB_VERT, 2, 1}}))
            << skinned;
        // This goes from row 1 to row 0 and is cleared away; the next step up cannot move and must
        // report nothing.
        g.OnVScroll(ScrollLineUp, 0);
        g.moves.clear();
        g.OnVScroll(ScrollLineUp, 0); // already at the top: nothing moved
        EXPECT_TRUE(g.moves.empty()) << skinned;
    }
}

TEST_F(Fixture, BarsHandTheirHelpContextToTheApplication)
{
    std::vector<unsigned> asked;
    // The handler is set for the whole application and refers to the local list, so it is removed
    // at the end of the test.
    SetApplicationHelp([&asked](unsigned context) { asked.push_back(context); });
    for (const bool skinned : {false, true}) {
        HintGrid g(skinned);
        ASSERT_TRUE(g.CreateGrid(QRect(0, 0, 417, 237), &parent, 1056));
        asked.clear();
        for (int bar : {SB_VERT, SB_HORZ}) {
            QWidget* w = g.GetScrollBarCtrl(bar);
            QHelpEvent query(QEvent::QueryWhatsThis, QPoint(5, 5), w->mapToGlobal(QPoint(5, 5)));
            // Events start out accepted, so the flag is cleared first; it can then be set only by
            // someone who has help to offer.
            query.setAccepted(false);
            QApplication::sendEvent(w, &query);
            EXPECT_EQ(query.isAccepted(), bar == SB_VERT) << skinned; // help only where there is a context
            QHelpEvent help(QEvent::WhatsThis, QPoint(5, 5), w->mapToGlobal(QPoint(5, 5)));
            QApplication::sendEvent(w, &help);
        }
        // Both bars got the help event, but a single context arrives, since the horizontal bar has
        // none.
        EXPECT_EQ(asked, std::vector<unsigned>{4711u}) << skinned;
    }
    SetApplicationHelp({});
}

TEST_F(Fixture, BarsShowHintToolTipsOnlyWhenMadeWithTheHintOption)
{
    for (const bool skinned : {false, true}) {
        RecordingGrid plain;
        plain.UseSkinnedScrollBars(skinned);
        ASSERT_TRUE(plain.CreateGrid(QRect(0, 0, 417, 237), &parent, 1057));
        plain.UseVScrollHints(true); // too late for the bars already made
        HintGrid hinted(skinned);
        ASSERT_TRUE(hinted.CreateGrid(QRect(0, 0, 417, 237), &parent, 1058));
        hinted.SetNumberRows(100);
        // The tip text comes from OnVScrollHint for the top row, hence "row 7" below.
        hinted.SetTopRow(7);
        parent.show();
        QApplication::processEvents();

        // The tool tip is shared by the application, so one left over from an earlier turn would
        // spoil the check for no text.
        QToolTip::hideText();
        QWidget* off = plain.GetScrollBarCtrl(SB_VERT);
        QHelpEvent none(QEvent::ToolTip, QPoint(5, 5), off->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(off, &none);
        EXPECT_TRUE(QToolTip::text().isEmpty()) << skinned;

        QWidget* on = hinted.GetScrollBarCtrl(SB_VERT);
        QHelpEvent tip(QEvent::ToolTip, QPoint(5, 5), on->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(on, &tip);
        EXPECT_EQ(QToolTip::text(), "row 7") << skinned;
        QToolTip::hideText();
    }
}

/*
 * Pins down how the grid model stores, resolves, formats, sorts and selects cells, and how the
 * scroll helpers turn a grid's size into bar ranges. The model tests build a small grid, write
 * cells to it, then read back either a cell's own properties with GetCell or the merged ones with
 * GetResolvedCell. Coordinates are column first, then row, counted from zero, with row -1 for the
 * headings. The scroll tests need no model: they fill a plain Grid struct, call Sync and look at
 * the bar. Tests share no state, so their order does not matter.
 */
#include "gridkit/GridModel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace gridkit;

namespace {

// Keeps the writes in the order they were reported, so a test can compare the whole sequence and
// notice a missing, doubled or misplaced report.
struct WriteCounter : IGridObserver {
    std::vector<std::pair<int, int>> writes;
    int layouts = 0;
    void OnCellChanged(int col, int row) override { writes.emplace_back(col, row); }
    void OnLayoutChanged() override { ++layouts; }
    void OnSelectionChanged() override {}
};

GridModel MakeGrid(int cols, int rows)
{
    GridModel m;
    m.SetNumberCols(cols);
    m.SetNumberRows(rows);
    return m;
}

// A failed lookup is reported by the EXPECT but does not stop the test; the colour returned then
// is that of a cell nobody filled in.
COLORREF ResolvedBack(const GridModel& m, int col, int row)
{
    CUGCell c;
    EXPECT_TRUE(m.GetResolvedCell(col, row, &c));
    return c.GetBackColor();
}

} // namespace

TEST(GridModelCells, PropertiesFallBackCellThenColumnThenGrid)
{
    GridModel m = MakeGrid(3, 2);
    CUGCell def;
    // Reads the default before changing it, so the properties not touched here keep their values
    // when it is written back.
    m.GetGridDefault(&def);
    def.SetBackColor(0x111111);
    def.SetTextColor(0x222222);
    m.SetGridDefault(def);

    CUGCell col1;
    col1.SetBackColor(0x333333);
    m.SetColDefault(1, col1);
    m.QuickSetBackColor(2, 1, 0x444444);

    EXPECT_EQ(ResolvedBack(m, 0, 0), 0x111111u); // grid default
    EXPECT_EQ(ResolvedBack(m, 1, 0), 0x333333u); // column default
    EXPECT_EQ(ResolvedBack(m, 2, 1), 0x444444u); // own property
    CUGCell r;
    m.GetResolvedCell(1, 1, &r);
    EXPECT_EQ(r.GetTextColor(), 0x222222u); // unset in the column: grid default

    // GetCell holds only what was written to the cell itself.
    CUGCell own;
    ASSERT_TRUE(m.GetCell(2, 1, &own));
    // The flags name the properties a cell holds itself. The Quick setter wrote one, so exactly
    // one bit is expected, although the resolved cell also has a text colour.
    EXPECT_EQ(own.GetPropertyFlags(), static_cast<uint32_t>(PropBackColor));
    EXPECT_FALSE(m.GetCell(3, 0, &own));
    EXPECT_FALSE(m.GetCell(0, 2, &own));
}

TEST(GridModelCells, ReducingPropertiesHandsTheRestToTheDefaults)
{
    GridModel m = MakeGrid(1, 1);
    CUGCell col;
    col.SetBackColor(0x0000FF);
    col.SetAlignment(AlignRight | AlignVCenter);
    m.SetColDefault(0, col);

    CUGCell c;
    c.SetBackColor(0x00FF00);
    c.SetAlignment(AlignCenter);
    c.SetNumberGrouped(true);
    // Narrows the cell to two properties after three were set. The green background is no longer
    // counted as set, so resolving takes red from the column, while alignment and grouping still
    // come from the cell.
    c.SetPropertyFlags(PropAlignment | PropGrouped);
    EXPECT_FALSE(c.IsPropertySet(PropBackColor));
    m.SetCell(0, 0, c);

    CUGCell r;
    m.GetResolvedCell(0, 0, &r);
    EXPECT_EQ(r.GetBackColor(), 0x0000FFu);
    EXPECT_EQ(r.GetAlignment(), AlignCenter);
    EXPECT_TRUE(r.GetNumberGrouped());
}

TEST(GridModelCells, HighlightTextComesFromTheDefaultsUnlessTheCellSetsIt)
{
    GridModel m = MakeGrid(2, 1);
    CUGCell col;
    col.SetHTextColor(0x000000);
    m.SetColDefault(0, col);
    m.SetColDefault(1, col);
    // Column 0 gets only a text colour in the cell, column 1 gets both colours, and both share the
    // same column default. That separates the inherited highlight colour from the explicit one.
    m.QuickSetTextColor(0, 0, 0x0000FF);
    CUGCell both;
    both.SetTextColor(0x0000FF);
    both.SetHTextColor(0x00FF00);
    m.SetCell(1, 0, both);

    CUGCell r;
    m.GetResolvedCell(0, 0, &r);
    EXPECT_EQ(r.GetTextColor(), 0x0000FFu);
    EXPECT_EQ(r.GetHTextColor(), 0x000000u) << "a text colour alone leaves the highlight to the defaults";
    m.GetResolvedCell(1, 0, &r);
    EXPECT_EQ(r.GetHTextColor(), 0x00FF00u); // an explicit highlight colour wins
}

TEST(GridModelCells, ShownTextOfNumbers)
{
    GridModel m = MakeGrid(1, 1);
    // Swaps the usual separators so the table shows where the locale applies: grouped numbers use
    // its comma and dot, while ungrouped ones keep a plain point, as in "1234.50".
    NumberLocale de;
    de.decimalPoint = ",";
    de.groupSeparator = ".";
    m.SetNumberLocale(de);
    struct Case {
        double value;
        int decimals; // -1: not set
        bool grouped;
        const char* shown;
    } cases[] = {
        {1234.5, 2, false, "1234.50"},   {1234.5, 2, true, "1.234,50"},
        {1234567.891, 0, true, "1.234.568"}, {-1234.5, 2, true, "-1.234,50"},
        {0.5, 2, true, "0,50"},          {12.349, 2, false, "12.35"},
        {-0.004, 2, false, "0.00"},      {-0.01, 2, false, "-0.01"},
        {999.999, 2, true, "1.000,00"},  {2.5, -1, false, "2.5"},
        {100, -1, true, "100"},          {1e6, -1, true, "1.000.000"},
    };
    // Rounding has to come before grouping and before the sign is chosen: 999.999 with two
    // decimals becomes 1000.00 and so gains a separator, and -0.004 rounds to zero and loses its
    // minus, while -0.01 keeps it.
    for (const Case& c : cases) {
        CUGCell cell;
        cell.SetNumber(c.value);
        // A value of -1 leaves the property unset, which differs from 0 decimals: 2.5 then shows
        // as "2.5" with no rounding or padding. SetCell replaces the previous cell, so decimals
        // from an earlier case do not linger.
        if (c.decimals >= 0)
            cell.SetNumberDecimals(c.decimals);
        cell.SetNumberGrouped(c.grouped);
        m.SetCell(0, 0, cell);
        EXPECT_EQ(m.QuickGetText(0, 0), c.shown) << c.value << " d=" << c.decimals << " g=" << c.grouped;
    }
    // Decimals and grouping may come from the column; text cells show their text.
    CUGCell col;
    col.SetNumberDecimals(2);
    col.SetNumberGrouped(true);
    m.SetColDefault(0, col);
    // The last case left the cell without decimals of its own, so the two shown here are the
    // column's.
    m.QuickSetNumber(0, 0, 9.5);
    EXPECT_EQ(m.QuickGetText(0, 0), "9,50");
    m.QuickSetText(0, 0, "1234.5");
    EXPECT_EQ(m.QuickGetText(0, 0), "1234.5");
    // Reading outside the grid gives empty text instead of failing.
    EXPECT_EQ(m.QuickGetText(5, 0), "");
}

TEST(GridModelCells, EveryWriteIsReportedOnceWithItsCell)
{
    GridModel m = MakeGrid(4, 100);
    WriteCounter counter;
    // Registered after the grid has been sized, so the layout changes made by MakeGrid are not
    // counted.
    m.AddObserver(&counter);
    m.QuickSetText(2, 50, "x");
    m.QuickSetNumber(3, 99, 1.0);
    m.QuickSetText(0, -1, "heading");
    // With 4 columns and 100 rows the last valid indices are 3 and 99. Both writes are refused and
    // must leave no entry in the counter.
    EXPECT_FALSE(m.QuickSetText(4, 0, "outside"));
    EXPECT_FALSE(m.QuickSetText(0, 100, "outside"));
    EXPECT_EQ(counter.writes, (std::vector<std::pair<int, int>>{{2, 50}, {3, 99}, {0, -1}}));
    EXPECT_EQ(counter.layouts, 0);
    // The model was given the counter's address, and the counter is destroyed before the model, so
    // it is taken out first.
    m.RemoveObserver(&counter);
}

TEST(GridModelRows, AppendInsertDeleteAndHeights)
{
    GridModel m = MakeGrid(2, 0);
    EXPECT_EQ(m.GetNumberRows(), 0);
    EXPECT_EQ(m.AppendRow(), 0);
    m.QuickSetText(0, 0, "a");
    m.AppendRow();
    m.QuickSetText(0, 1, "b");
    // Inserting at 1 pushes "b" down to row 2 and leaves an empty row in its place; deleting row 0
    // then brings "b" back to row 1.
    m.InsertRow(1);
    EXPECT_EQ(m.QuickGetText(0, 2), "b");
    EXPECT_EQ(m.QuickGetText(0, 1), "");
    m.DeleteRow(0);
    EXPECT_EQ(m.QuickGetText(0, 1), "b");
    // Two rows remain, so index 2 is one past the end.
    EXPECT_FALSE(m.DeleteRow(2));

    m.SetDefRowHeight(25);
    m.SetNumberRows(5);
    // Rows that existed before the default height was set follow it too: three rows of 25 lie
    // above row 3.
    EXPECT_EQ(m.GetRowTop(3), 75);
    m.SetRowHeight(1, 40);
    EXPECT_EQ(m.GetRowTop(3), 25 + 40 + 25);
    // Row 1 now starts at 25 and is 40 high, so it covers 25 to 64 and row 2 begins at 65.
    EXPECT_EQ(m.GetRowAt(64), 1);
    EXPECT_EQ(m.GetRowAt(65), 2);
    EXPECT_EQ(m.GetRowAt(m.GetRowTop(5)), -1);
    EXPECT_TRUE(m.SetNumberRows(0));
    EXPECT_EQ(m.GetCurrentRow(), -1);
}

TEST(GridModelJoins, JoinedCellsNeedJoinsOnAndStayWithTheirRow)
{
    GridModel m = MakeGrid(4, 3);
    EXPECT_FALSE(m.JoinCells(0, 1, 3, 1)); // joins are off
    m.EnableJoins(true);
    EXPECT_FALSE(m.JoinCells(0, 0, 3, 1)); // one row only
    EXPECT_FALSE(m.JoinCells(0, 1, 4, 1));
    ASSERT_TRUE(m.JoinCells(0, 1, 3, 1));
    int a = -1, b = -1;
    // Asked from a cell inside the join, the range still comes back as the first and last column,
    // both inclusive.
    EXPECT_TRUE(m.GetJoinRange(2, 1, &a, &b));
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 3);
    EXPECT_FALSE(m.GetJoinRange(2, 0, &a, &b));

    m.DeleteRow(0); // the joined row moves up with its join
    EXPECT_TRUE(m.GetJoinRange(3, 0, &a, &b));
    EXPECT_FALSE(m.GetJoinRange(3, 1, &a, &b));
    // Naming one inner cell is enough to undo the whole join.
    EXPECT_TRUE(m.UnJoinCells(1, 0));
    EXPECT_FALSE(m.GetJoinRange(3, 0, &a, &b));
}

namespace {
constexpr long kSummary = 0xFFFF;

// The trading lists' comparison: the marked summary row goes last both ways.
int SummaryLast(const CUGCell* a, const CUGCell* b, int flags)
{
    // A missing cell sorts after a present one: with only a missing the result is 1 - 0 = 1, with
    // only b missing 0 - 1 = -1, and with both missing 0.
    if (!a || !b)
        return (a ? 0 : 1) - (b ? 0 : 1);
    // Returns without looking at flags, so a descending sort does not turn the result round. It
    // has to come before DefaultCompareCells, which does reverse its order.
    if (a->GetParam() == kSummary)
        return b->GetParam() == kSummary ? 0 : 1;
    if (b->GetParam() == kSummary)
        return -1;
    return DefaultCompareCells(a, b, flags);
}
} // namespace

TEST(GridModelSort, MovesWholeRowsAndKeepsTheSummaryLast)
{
    GridModel m = MakeGrid(2, 4);
    const double money[] = {10.0, 9.5, 100.0};
    const COLORREF colours[] = {0x0000FF, 0x008000, 0x000000};
    for (int r = 0; r < 3; ++r) {
        // Text, colour and type go into column 1 while the sort key is in column 0, so the checks
        // show that whole rows move and not just the sorted column.
        m.QuickSetNumber(0, r, money[r]);
        m.QuickSetText(1, r, "row" + std::to_string(r));
        m.QuickSetTextColor(1, r, colours[r]);
        m.QuickSetParam(0, r, 0);
        m.QuickSetCellType(1, r, 3);
    }
    m.QuickSetText(0, 3, "");
    // The mark sits in column 0 because the comparison is handed the cells of the sorted column.
    m.QuickSetParam(0, 3, kSummary);
    m.QuickSetText(1, 3, "汇总");

    ASSERT_TRUE(m.SortBy(0, SortAscending, SummaryLast));
    std::vector<std::string> order;
    for (int r = 0; r < 4; ++r)
        order.push_back(m.QuickGetText(1, r));
    EXPECT_EQ(order, (std::vector<std::string>{"row1", "row0", "row2", "汇总"})); // 9.5 before 10
    CUGCell c;
    m.GetCell(1, 0, &c);
    // Green belonged to the original row 1, whose 9.5 is the smallest amount and now stands first.
    EXPECT_EQ(c.GetTextColor(), 0x008000u);
    EXPECT_EQ(c.GetCellType(), 3);

    m.SortBy(0, SortDescending, SummaryLast);
    order.clear();
    for (int r = 0; r < 4; ++r)
        order.push_back(m.QuickGetText(1, r));
    EXPECT_EQ(order, (std::vector<std::string>{"row2", "row0", "row1", "汇总"}));
}

TEST(GridModelSort, DefaultComparison)
{
    CUGCell a, b, empty;
    a.SetText("100");
    b.SetText("20");
    EXPECT_LT(DefaultCompareCells(&a, &b, SortAscending), 0); // text: byte order
    EXPECT_GT(DefaultCompareCells(&a, &b, SortDescending), 0);
    empty.SetText("");
    EXPECT_GT(DefaultCompareCells(&empty, &a, SortAscending), 0);
    EXPECT_EQ(DefaultCompareCells(&empty, &empty, SortAscending), 0);
    EXPECT_GT(DefaultCompareCells(nullptr, &a, SortAscending), 0);
    // Missing cells stay last in descending order too, unlike ordinary values, whose order is
    // reversed.
    EXPECT_LT(DefaultCompareCells(&a, nullptr, SortDescending), 0);
    a.SetNumber(100);
    b.SetNumber(20);
    // The same digits order differently as numbers: 100 is above 20, whereas the text "100" sorts
    // before "20" by its first byte.
    EXPECT_GT(DefaultCompareCells(&a, &b, SortAscending), 0);
    CUGCell hi, lo;
    // Bytes must be compared as unsigned. Where char is signed, 0xB0 would count as -80 and land
    // before "z".
    hi.SetText("\xB0\xA1"); // a lead byte above ASCII sorts after it
    lo.SetText("z");
    EXPECT_GT(DefaultCompareCells(&hi, &lo, SortAscending), 0);
}

TEST(GridModelSelection, CurrentCellBlocksAndFirstSelectedRow)
{
    GridModel m = MakeGrid(3, 10);
    EXPECT_EQ(m.GetFirstSelectedRow(), -1);
    m.SetCurrentCell(1, 4);
    // Without selected blocks the current row stands in as the selection.
    EXPECT_EQ(m.GetFirstSelectedRow(), 4);
    EXPECT_TRUE(m.IsSelected(1, 4));
    EXPECT_FALSE(m.IsSelected(0, 4));
    m.SetHighlightRow(true);
    EXPECT_TRUE(m.IsSelected(0, 4));

    m.SetMultiSelectMode(true);
    m.SelectCell(0, 6, false, false);
    m.SelectCell(0, 2, true, false);
    // The lowest selected row counts, not the one picked first: 6 was chosen before 2.
    EXPECT_EQ(m.GetFirstSelectedRow(), 2);
    m.SelectCell(0, 8, false, true); // shift: from the anchor 2 to 8
    EXPECT_TRUE(m.IsSelected(2, 7));
    EXPECT_FALSE(m.IsSelected(2, 9));
    m.ClearSelections();
    // Selecting blocks did not move the current cell, so clearing them falls back to row 4.
    EXPECT_EQ(m.GetFirstSelectedRow(), 4);
    EXPECT_EQ(m.SetCurrentCell(0, 50), 4); // clamped into the grid
    EXPECT_EQ(m.GetCurrentRow(), 9);
    // Shrinking the grid pulls the current row from 9 to the new last row, 2.
    m.SetNumberRows(3);
    EXPECT_EQ(m.GetCurrentRow(), 2);
}

TEST(GridModelFonts, TableAndDefault)
{
    GridModel m = MakeGrid(1, 1);
    // The font table is still empty, so index 0 is not valid yet.
    EXPECT_FALSE(m.SetDefFont(0));
    const int f0 = m.AddFont("宋体", 16, 400);
    const int f1 = m.AddFont("宋体", 18, 700);
    EXPECT_EQ(f1, 1);
    ASSERT_TRUE(m.SetDefFont(f0));
    CUGCell r;
    m.GetResolvedCell(0, 0, &r);
    EXPECT_EQ(r.GetFont(), f0);
    EXPECT_EQ(m.GetFont(f1)->weight, 700);
    EXPECT_EQ(m.GetFont(2), nullptr);
}

#include "gridkit/ScrollSync.h"

TEST(GridScrollSync, VerticalRangeByRowCount)
{
    VScrollSync v;
    ScrollBarInfo bar;
    VScrollSync::Grid g;
    g.rows = 5000;
    g.visibleHeight = 400;
    g.defRowHeight = 20;
    ASSERT_TRUE(v.Sync(g, &bar));
    EXPECT_EQ(bar.min, 0);
    EXPECT_EQ(bar.max, 1000);
    EXPECT_EQ(bar.page, 1);
    // With 5000 rows on a range of 1000, one step stands for 5 rows: position 500 is row 2500, and
    // Sync maps it back.
    EXPECT_EQ(v.RowForPosition(500), 2500);
    g.topRow = 2500;
    // Starts as true so that Sync has to clear it: only the position moved, not the range.
    bool rangeSet = true;
    EXPECT_TRUE(v.Sync(g, &bar, &rangeSet));
    EXPECT_FALSE(rangeSet);
    EXPECT_EQ(bar.pos, 500);
    EXPECT_FALSE(v.Sync(g, &bar)); // nothing changed

    VScrollSync small;
    // Begins again from defaults, so the top row of 2500 does not carry over to a grid of 10 rows.
    g = VScrollSync::Grid{};
    g.rows = 10;
    g.visibleHeight = 400;
    g.defRowHeight = 20; // room for 20
    small.Sync(g, &bar);
    EXPECT_EQ(bar.page, 20);
    EXPECT_EQ(bar.min, 0);
    // A short list maps one position to one row, and the page is added to the range: 10 + 20 - 1 =
    // 29.
    EXPECT_EQ(bar.max, 29);
    EXPECT_EQ(small.RowForPosition(7), 7);

    // A height of zero must not reach the division; with 1 instead, 400 rows fit the page.
    g.defRowHeight = 0; // taken as 1
    g.rows = 11;
    small.Sync(g, &bar);
    EXPECT_EQ(bar.page, 400);
    g.mode = VScrollThreePosition;
    small.Sync(g, &bar);
    EXPECT_EQ(bar.max, 2);
    // Three-position mode ignores the row count and rests the thumb in the middle of 0 to 2.
    EXPECT_EQ(bar.pos, 1);
}

TEST(GridScrollSync, HorizontalPageBesideLockedColumns)
{
    HScrollSync h;
    ScrollBarInfo bar;
    HScrollSync::Grid g;
    g.cols = 10;
    g.firstScrollCol = 3;
    g.leftCol = 5;
    g.width = 230;
    g.defColWidth = 75; // three fit
    ASSERT_TRUE(h.Sync(g, &bar));
    EXPECT_EQ(bar.page, 3);
    EXPECT_EQ(bar.max, (10 - 3) + 3 - 1);
    // Positions count from the first scrolling column, so left column 5 with 3 locked gives 5 - 3
    // = 2.
    EXPECT_EQ(bar.pos, 2);
}

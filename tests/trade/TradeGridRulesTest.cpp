// The trading grids without a window: set-up from the column tables, the
// heading sort, the placeholder row, the check boxes and the fill cycle.
#include "trade/TradeGridRules.h"
#include "trade/TradeListFill.h"

#include "platform/TextCodec.h"
#include "protocol/TradeAnswer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using gridkit::CUGCell;
using gridkit::GridModel;
using namespace trade;

// The param carries the row mark: kSummaryRowParam makes the cell part of the summary row, 0 an
// ordinary one.
CUGCell Text(const std::string& utf8, long param = 0)
{
    CUGCell c;
    c.SetText(utf8);
    c.SetParam(param);
    return c;
}

// Holds a real number, so the comparator can order by value; as text, "10.00" would come before
// "9.50".
CUGCell Number(double v, long param = 0)
{
    CUGCell c;
    c.SetNumber(v);
    c.SetParam(param);
    return c;
}

// The comparator applies the direction itself, so descending turns the sign for numbers. A summary
// cell is exempt: against 1.0 it gives a positive result both ways, and a negative one when the
// arguments are swapped.
TEST(TradeGridRulesTest, ComparatorOrdersValuesGbkBytesAndKeepsTheSummaryLast)
{
    const int asc = gridkit::SortAscending;
    const int desc = gridkit::SortDescending;
    const CUGCell summary = Text("汇总", kSummaryRowParam);
    // 张 (D5C5) sorts before 李 (C0EE)? No: GBK puts 李 first, UTF-8 (E69D8E / E5BCA0) the other way.
    ASSERT_LT(platform::Utf8ToGbk("李"), platform::Utf8ToGbk("张"));
    // std::string compares the UTF-8 bytes, where E6 comes after E5. The two encodings must
    // disagree on this pair, or the Chinese-name case could not show which of them the comparator
    // uses.
    ASSERT_GT(std::string("李"), std::string("张"));
    struct Case {
        const char* what;
        CUGCell a, b;
        int flags;
        int expected; // sign
    } const cases[] = {
        {"9.50 before 10.00", Number(9.5), Number(10.0), asc, -1},
        {"descending flips numbers", Number(9.5), Number(10.0), desc, 1},
        {"summary last ascending", summary, Number(1.0), asc, 1},
        {"summary last descending", summary, Number(1.0), desc, 1},
        {"summary last from the other side", Number(1.0), summary, desc, -1},
        {"empty text after text", Text(""), Text("A"), asc, 1},
        {"empty text after text descending too", Text(""), Text("A"), desc, -1},
        {"two empty texts are equal", Text(""), Text(""), asc, 0},
        {"Chinese names by GBK bytes", Text("李四"), Text("张三"), asc, -1},
    };
    for (const auto& c : cases) {
        const int r = CompareTradeCells(&c.a, &c.b, c.flags);
        // Reduces the result to -1, 0 or 1, because only its sign matters: a return of 5 counts as
        // 1.
        EXPECT_EQ((r > 0) - (r < 0), c.expected) << c.what;
    }
    EXPECT_GT(CompareTradeCells(nullptr, &cases[0].a, asc), 0) << "a missing cell sorts last";
}

// Grid and sort state live side by side and are passed together to each fill, as the sort
// remembers its column from one fill to the next.
class GridFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetupTradeGrid(grid, GridSpecOf(TradeGridKind::Consign));
        // 7 is the cell type that the sorted heading takes on; the heading test looks for the same
        // number.
        sort.SetArrowType(7);
    }
    // Rows of (text in column 0, number in column 6), then a summary row.
    void Fill(const std::vector<std::pair<std::string, double>>& rows)
    {
        // The count covers data rows only; FillTradeList adds the summary row itself. The
        // callbacks capture rows by reference, which holds because the fill finishes before this
        // function returns.
        TradeListRows spec;
        spec.count = static_cast<int>(rows.size());
        spec.writeRow = [&](GridModel& g, int r) {
            PutText(g, 0, r, platform::Utf8ToGbk(rows[static_cast<size_t>(r)].first));
            PutNumber(g, 6, r, rows[static_cast<size_t>(r)].second);
        };
        // A fixed 99 instead of the sum proves that the summary comes from this callback: the rows
        // 1.0, 1234.5 and 9.5 would add up to 1,245.00.
        spec.writeTotals = [](GridModel& g, int r) { g.QuickSetNumber(6, r, 99.0); };
        spec.rowColor = [](const GridModel&, int r) { return r == 0 ? kBuyRowColor : kPlainRowColor; };
        FillTradeList(grid, sort, spec);
    }
    // Reads the displayed text from top to bottom, the summary or placeholder row included.
    std::vector<std::string> Column(int c) const
    {
        std::vector<std::string> out;
        for (int r = 0; r < grid.GetNumberRows(); ++r)
            out.push_back(grid.QuickGetText(c, r));
        return out;
    }
    GridModel grid;
    TradeGridSort sort;
};

TEST_F(GridFixture, SetUpFollowsTheColumnTable)
{
    ASSERT_EQ(grid.GetNumberCols(), 8);
    // Row -1 is the heading row; data rows start at 0.
    EXPECT_EQ(grid.QuickGetText(0, -1), "申报号");
    EXPECT_EQ(grid.GetColWidth(0), 60);
    CUGCell def;
    grid.GetColDefault(6, &def);
    EXPECT_EQ(def.GetNumberDecimals(), 2);
    EXPECT_TRUE(def.GetNumberGrouped());
    EXPECT_EQ(def.GetBackColor(), kHeadingBackColor);
    EXPECT_EQ(grid.GetSideHeadingWidth(), 0);
    EXPECT_EQ(grid.GetNumberRows(), 0);

    GridModel positions;
    SetupTradeGrid(positions, GridSpecOf(TradeGridKind::Order));
    CUGCell plain;
    positions.GetColDefault(0, &plain);
    // Asks whether a colour was set at all, since comparing colours could not tell an unset one
    // from one that happens to equal the default.
    EXPECT_FALSE(plain.IsPropertySet(gridkit::PropBackColor)) << "positions keep the kit's colours";
    EXPECT_EQ(GridSpecOf(TradeGridKind::PurchaseOrder).columns.size(), 15u);
    EXPECT_STREQ(GridSpecOf(TradeGridKind::ConsignWithdraw).columns[0].heading, "");
}

// Runs several fills on one grid, because each fill has to clear what the previous one left: extra
// rows, marks, colours or the placeholder.
TEST_F(GridFixture, FillCycleRowsSummaryZebraAndPlaceholder)
{
    Fill({{"3", 1.0}, {"1", 1234.5}, {"2", 9.5}});
    // Three records and the summary.
    ASSERT_EQ(grid.GetNumberRows(), 4);
    EXPECT_EQ(grid.QuickGetText(0, 3), "汇总");
    EXPECT_EQ(grid.QuickGetText(6, 1), "1,234.50");
    EXPECT_EQ(grid.QuickGetText(6, 3), "99.00");
    CUGCell cell;
    grid.GetResolvedCell(0, 0, &cell);
    EXPECT_EQ(cell.GetBackColor(), kEvenRowBackColor);
    EXPECT_EQ(cell.GetTextColor(), kBuyRowColor);
    EXPECT_EQ(cell.GetHTextColor(), kBuyRowColor) << "a selected buy row stays red";
    EXPECT_EQ(cell.GetHBackColor(), kHighlightBackColor);
    // Row numbers count from 0, so the second line shown is row 1 and takes the odd colour.
    grid.GetResolvedCell(0, 1, &cell);
    EXPECT_EQ(cell.GetBackColor(), kOddRowBackColor);
    // Row 3 would be an odd row in the stripes, yet it has the column's own background. Reading
    // column 1 also shows that the summary mark is not limited to the first cell.
    grid.GetResolvedCell(1, 3, &cell);
    EXPECT_EQ(cell.GetBackColor(), kHeadingBackColor) << "the summary row keeps the column look";
    EXPECT_EQ(cell.GetParam(), kSummaryRowParam);

    Fill({{"9", 1.0}});
    EXPECT_EQ(grid.GetNumberRows(), 2);
    grid.GetCell(0, 0, &cell);
    EXPECT_EQ(cell.GetParam(), 0) << "a reused row loses the summary mark";

    // With no records there is no summary either, only the one placeholder row.
    Fill({});
    EXPECT_TRUE(GridShowsEmptyRow(grid));
    grid.GetResolvedCell(0, 0, &cell);
    EXPECT_EQ(cell.GetTextColor(), kPlaceholderTextColor);
    EXPECT_EQ(cell.GetHBackColor(), 0xFFFFFFu);
    GridShowEmptyRow(grid);
    EXPECT_EQ(grid.GetNumberRows(), 1) << "a grid with rows is left alone";
    // One record and the summary make two rows; a placeholder left behind would make three.
    Fill({{"1", 1.0}});
    EXPECT_EQ(grid.GetNumberRows(), 2) << "the placeholder row goes with the next fill";
    EXPECT_FALSE(GridShowsEmptyRow(grid));
}

TEST_F(GridFixture, HeadingPressesSortFlipAndMoveTheArrow)
{
    // The numbers are chosen so that text order would differ: "10.00", "100.00", "9.50" would give
    // b, c, a, while sorting by value gives a, b, c.
    Fill({{"b", 10.0}, {"a", 9.5}, {"c", 100.0}});
    sort.HeadingPressed(grid, 6);
    EXPECT_EQ(Column(0), (std::vector<std::string>{"a", "b", "c", "汇总"}));
    CUGCell heading;
    grid.GetCell(6, -1, &heading);
    EXPECT_EQ(heading.GetCellType(), 7);
    EXPECT_EQ(heading.GetCellTypeEx(), kArrowDownStyle) << "ascending points down";

    // A second press on the same column turns the direction round; the summary stays at the bottom
    // all the same.
    sort.HeadingPressed(grid, 6);
    EXPECT_FALSE(sort.Ascending());
    EXPECT_EQ(Column(0), (std::vector<std::string>{"c", "b", "a", "汇总"}));
    grid.GetCell(6, -1, &heading);
    EXPECT_EQ(heading.GetCellTypeEx(), kArrowUpStyle);

    sort.HeadingPressed(grid, 0);
    EXPECT_TRUE(sort.Ascending()) << "another column sorts ascending";
    EXPECT_EQ(Column(0), (std::vector<std::string>{"a", "b", "c", "汇总"}));
    grid.GetCell(6, -1, &heading);
    EXPECT_EQ(heading.GetCellType(), kNormalCellType) << "the old column lost its arrow";

    // A fill writes rows in the order its caller gives them, so the arrow goes, but the sort
    // object still remembers column 0.
    Fill({{"x", 1.0}});
    grid.GetCell(0, -1, &heading);
    EXPECT_EQ(heading.GetCellType(), kNormalCellType) << "a fill removes the arrow";
    EXPECT_EQ(sort.SortColumn(), 0) << "the sort column survives";
    // Unlike an empty fill, a reset leaves no placeholder row.
    ResetTradeGrid(grid, sort);
    EXPECT_EQ(grid.GetNumberRows(), 0);
}

TEST(TradeGridChecksTest, OneCheckedRowAtATime)
{
    GridModel grid;
    SetupTradeGrid(grid, GridSpecOf(TradeGridKind::ConsignWithdraw));
    grid.SetNumberRows(3);
    for (int r = 0; r < 3; ++r)
        GridAddCheckCell(grid, r);
    EXPECT_FALSE(GridIsRowChecked(grid, 0));
    // The flag reads the opposite way from what one might expect: 0 checks the rows and 1 clears
    // them.
    GridSetAllChecks(grid, 0);
    EXPECT_TRUE(GridIsRowChecked(grid, 0) && GridIsRowChecked(grid, 2));
    GridSetAllChecks(grid, 1);
    EXPECT_FALSE(GridIsRowChecked(grid, 1));

    GridCheckOnly(grid, 1);
    EXPECT_TRUE(GridIsRowChecked(grid, 1));
    EXPECT_FALSE(GridIsRowChecked(grid, 0));
    GridCheckOnly(grid, 1); // a click on the checked box leaves it checked
    EXPECT_TRUE(GridIsRowChecked(grid, 1));
    // Checking another row clears the one checked before, so at most one order is chosen.
    GridCheckOnly(grid, 2);
    EXPECT_FALSE(GridIsRowChecked(grid, 1));
    EXPECT_TRUE(GridIsRowChecked(grid, 2));

    grid.QuickSetText(1, 0, "x");
    // Rows 0 to 2 exist; an index past the end counts as unchecked.
    EXPECT_FALSE(GridIsRowChecked(grid, 5)) << "no such row";
}

TEST(TradeGridLocaleTest, GroupingFollowsTheInjectedLocale)
{
    GridModel grid;
    SetupTradeGrid(grid, GridSpecOf(TradeGridKind::Order));
    grid.SetNumberRows(1);
    // Column 5 has two decimals and grouping, column 2 holds a count without either, so the two
    // show which parts of the locale apply.
    grid.QuickSetNumber(5, 0, 1234.5);
    grid.QuickSetNumber(2, 0, 1234.0);
    gridkit::NumberLocale german;
    german.decimalPoint = ",";
    german.groupSeparator = ".";
    // The locale changes after the numbers were stored and the text still follows it, so cells
    // keep the value and format it when read.
    grid.SetNumberLocale(german);
    EXPECT_EQ(grid.QuickGetText(5, 0), "1.234,50");
    EXPECT_EQ(grid.QuickGetText(2, 0), "1234") << "counts are not grouped";
    // Only the separator is emptied; the decimal point keeps its default, so 1234.5 reads
    // "1234.50".
    gridkit::NumberLocale c;
    c.groupSeparator = "";
    grid.SetNumberLocale(c);
    EXPECT_EQ(grid.QuickGetText(5, 0), "1234.50");
}

} // namespace

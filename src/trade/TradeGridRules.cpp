/*
 * Applies the look and behaviour of the trading lists to a grid model. SetupTradeGrid builds the
 * columns, after which rows are filled, marked by GridSetRowParams or replaced by a placeholder.
 * That mark is what CompareTradeCells reads to hold the summary row at the bottom when
 * TradeGridSort sorts. The check functions work on column 0 and pass over rows whose cell there is
 * not a check box.
 */
#include "trade/TradeGridRules.h"

#include "platform/TextCodec.h"

namespace trade {

using gridkit::CUGCell;
using gridkit::GridModel;

void SetupTradeGrid(GridModel& grid, const TradeGridSpec& spec)
{
    grid.SetCurrentCellMode(gridkit::CellModeHighlight);
    grid.SetMultiSelectMode(true);
    const int font = grid.AddFont("宋体", 12, 400);
    grid.SetDefFont(font);

    CUGCell base;
    base.SetAlignment(gridkit::AlignRight | gridkit::AlignVCenter);
    base.SetBorder(gridkit::BorderNone);
    base.SetFont(font);
    grid.SetGridDefault(base);

    grid.SetNumberRows(0);
    grid.SetNumberCols(static_cast<int>(spec.columns.size()));
    grid.SetHighlightRow(true);
    grid.SetSideHeadingWidth(0);

    // Cell settings build up by copying: base goes into look, and look into each column default
    // and heading. The number format is set on the column copy only, so headings do not get it.
    CUGCell look = base;
    if (spec.headingLookColumns) {
        look.SetTextColor(0x000000);
        look.SetBackColor(kHeadingBackColor);
        look.SetHBackColor(kHighlightBackColor);
        look.SetHTextColor(0x000000);
    }
    for (size_t i = 0; i < spec.columns.size(); ++i) {
        const TradeColumn& column = spec.columns[i];
        const int c = static_cast<int>(i);
        CUGCell def = look;
        // Negative decimals mean a column without number format; 0 still sets one, for whole
        // numbers.
        if (column.decimals >= 0) {
            def.SetNumberDecimals(column.decimals);
            def.SetNumberGrouped(column.grouped);
        }
        grid.SetColDefault(c, def);
        grid.SetColWidth(c, column.width);
        CUGCell heading = look;
        heading.SetText(column.heading);
        grid.SetCell(c, -1, heading);
    }
}

namespace {

bool IsSummary(const CUGCell& cell)
{
    return cell.IsPropertySet(gridkit::PropParam) && cell.GetParam() == kSummaryRowParam;
}

} // namespace

int CompareTradeCells(const CUGCell* a, const CUGCell* b, int flags)
{
    if (!a || !b)
        return gridkit::DefaultCompareCells(a, b, flags);
    const bool summaryA = IsSummary(*a);
    const bool summaryB = IsSummary(*b);
    // Decided before the swap below, which would otherwise bring the summary to the top in a
    // descending sort. If only a is the summary the result is 1, which puts it after b.
    if (summaryA || summaryB)
        return (summaryA ? 1 : 0) - (summaryB ? 1 : 0);
    // Descending is done by swapping once and comparing upwards, hence the flags of 0 below. For a
    // = "A" and b = "B" the swapped comparison gives 1, so "B" comes first.
    if (flags & gridkit::SortDescending)
        std::swap(a, b);
    const int type = a->GetDataType();
    const std::string& x = a->GetText();
    const std::string& y = b->GetText();
    // Numbers and empty texts sort as every grid sorts them (a and b are in order now).
    if (type == gridkit::CellDataNumber || type == gridkit::CellDataBool || type == gridkit::CellDataCurrency ||
        x.empty() || y.empty())
        return gridkit::DefaultCompareCells(a, b, 0);
    // The records' own order: their GBK bytes, not the display's UTF-8.
    const int r = platform::Utf8ToGbk(x).compare(platform::Utf8ToGbk(y));
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

void GridSetRowParams(GridModel& grid, int n)
{
    const int cols = grid.GetNumberCols();
    // With n = 3, rows 0 to 2 get 0 and row 3 the mark; a grid of just 3 rows ends up with no
    // summary mark.
    for (int row = 0; row <= n && row < grid.GetNumberRows(); ++row)
        for (int c = 0; c < cols; ++c)
            grid.QuickSetParam(c, row, row == n ? kSummaryRowParam : 0);
}

void GridShowEmptyRow(GridModel& grid)
{
    if (grid.GetNumberRows() != 0 || grid.GetNumberCols() < 1)
        return;
    const int row = grid.AppendRow();
    CUGCell cell;
    grid.GetGridDefault(&cell);
    cell.SetTextColor(kPlaceholderTextColor);
    cell.SetBackColor(0xFFFFFF);
    // The highlight colours equal the normal ones, so the placeholder looks the same when its row
    // is highlighted.
    cell.SetHBackColor(0xFFFFFF);
    cell.SetHTextColor(kPlaceholderTextColor);
    cell.SetAlignment(gridkit::AlignLeft | gridkit::AlignVCenter);
    cell.SetText("");
    grid.SetCell(0, row, cell);
    grid.EnableJoins(true);
    grid.JoinCells(0, row, grid.GetNumberCols() - 1, row);
}

bool GridShowsEmptyRow(const GridModel& grid)
{
    int start = 0;
    int end = 0;
    // The join across all columns tells the placeholder from a single real row whose first cell is
    // empty.
    return grid.GetNumberRows() == 1 && grid.GetJoinRange(0, 0, &start, &end) && start == 0 &&
           end == grid.GetNumberCols() - 1 && grid.QuickGetText(0, 0).empty();
}

void GridAddCheckCell(GridModel& grid, int row)
{
    CUGCell cell;
    // The existing cell is read and changed, so properties not set here are kept.
    if (!grid.GetCell(0, row, &cell))
        return;
    cell.SetBool(false);
    cell.SetCellType(kCheckBoxCellType);
    cell.SetCellTypeEx(kCheckBoxStyle);
    cell.SetAlignment(gridkit::AlignCenter | gridkit::AlignVCenter);
    grid.SetCell(0, row, cell);
}

namespace {

bool IsCheckCell(const GridModel& grid, int row, CUGCell* cell)
{
    return grid.GetCell(0, row, cell) && cell->IsPropertySet(gridkit::PropCellType) &&
           cell->GetCellType() == kCheckBoxCellType;
}

} // namespace

void GridSetAllChecks(GridModel& grid, int mode)
{
    for (int row = 0; row < grid.GetNumberRows(); ++row) {
        CUGCell cell;
        if (!IsCheckCell(grid, row, &cell))
            continue;
        // Any mode other than 0 and 1 clears.
        const bool value = mode == 0 ? true : (mode == 1 ? !cell.GetBool() : false);
        grid.QuickSetBool(0, row, value);
    }
}

bool GridIsRowChecked(const GridModel& grid, int row)
{
    CUGCell cell;
    return IsCheckCell(grid, row, &cell) && cell.GetBool();
}

void GridCheckOnly(GridModel& grid, int row)
{
    if (row < 0)
        return;
    // The row's own box is cleared too and then set, so clicking a checked box leaves it checked.
    GridSetAllChecks(grid, 2);
    CUGCell cell;
    if (IsCheckCell(grid, row, &cell))
        grid.QuickSetBool(0, row, true);
}

void TradeGridSort::HeadingPressed(GridModel& grid, int c)
{
    if (c < 0 || c >= grid.GetNumberCols())
        return;
    // Must run before column_ changes, since it removes the arrow from the column stored there.
    ClearArrow(grid);
    if (c == column_) {
        ascending_ = !ascending_;
    } else {
        column_ = c;
        ascending_ = true;
    }
    // Pressing heading 3 twice sorts ascending, then descending; pressing 5 next starts ascending
    // again.
    grid.SortBy(c, ascending_ ? gridkit::SortAscending : gridkit::SortDescending, CompareTradeCells);
    CUGCell heading;
    grid.GetCell(c, -1, &heading);
    heading.SetCellType(arrowType_);
    heading.SetCellTypeEx(ascending_ ? kArrowDownStyle : kArrowUpStyle);
    grid.SetCell(c, -1, heading);
}

void TradeGridSort::ClearArrow(GridModel& grid) const
{
    // Covers both kNone and a stored column that the grid no longer has.
    if (column_ < 0 || column_ >= grid.GetNumberCols())
        return;
    CUGCell heading;
    grid.GetCell(column_, -1, &heading);
    heading.SetCellType(kNormalCellType);
    heading.ClearProperty(gridkit::PropCellTypeEx);
    grid.SetCell(column_, -1, heading);
}

void ResetTradeGrid(GridModel& grid, const TradeGridSort& sort)
{
    // Going from the last row down keeps the remaining indexes valid. The sort keeps its column
    // and direction, so the next press of that heading flips the order.
    for (int row = grid.GetNumberRows() - 1; row >= 0; --row)
        grid.DeleteRow(row);
    sort.ClearArrow(grid);
}

} // namespace trade

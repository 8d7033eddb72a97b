/*
 * Turns a view's records into grid rows through the callbacks in TradeListRows. FillTradeList
 * resizes the grid, lets the view write its rows, then colours them and adds the totals. The cell
 * helpers read a cell, change its look and store it back, so the value and other attributes
 * survive.
 */
#include "trade/TradeListFill.h"

#include "platform/TextCodec.h"

namespace trade {

using gridkit::GridModel;

void SetRowTextColor(GridModel& grid, int row, platform::COLORREF color)
{
    for (int c = 0; c < grid.GetNumberCols(); ++c) {
        gridkit::CUGCell cell;
        if (!grid.GetCell(c, row, &cell))
            continue;
        cell.SetTextColor(color);
        cell.SetHTextColor(color);
        grid.SetCell(c, row, cell);
    }
}

void SetRowCellLook(GridModel& grid, int col, int row)
{
    gridkit::CUGCell cell;
    if (!grid.GetCell(col, row, &cell))
        return;
    // Parity is taken from the grid row, so rows 0, 2 and 4 share one background.
    cell.SetBackColor(row % 2 == 0 ? kEvenRowBackColor : kOddRowBackColor);
    cell.SetHBackColor(kHighlightBackColor);
    cell.SetHTextColor(0x000000);
    grid.SetCell(col, row, cell);
}

void PutText(GridModel& grid, int col, int row, const std::string& gbk)
{
    grid.QuickSetText(col, row, platform::GbkToUtf8(gbk));
    // The look goes on after the value, because it is applied to the cell as just stored.
    SetRowCellLook(grid, col, row);
}

void PutNumber(GridModel& grid, int col, int row, double value)
{
    grid.QuickSetNumber(col, row, value);
    SetRowCellLook(grid, col, row);
}

void ClearTradeList(GridModel& grid)
{
    // Going from the last row down keeps the remaining indices valid.
    for (int row = grid.GetNumberRows() - 1; row >= 0; --row)
        grid.DeleteRow(row);
    GridShowEmptyRow(grid);
}

void RecolorTradeList(GridModel& grid, const TradeListRows& rows)
{
    for (int row = 0; row < grid.GetNumberRows(); ++row)
        SetRowTextColor(grid, row, rows.rowColor ? rows.rowColor(grid, row) : 0x000000);
}

void FillTradeList(GridModel& grid, const TradeGridSort& sort, const TradeListRows& rows)
{
    sort.ClearArrow(grid);
    if (rows.count <= 0) {
        ClearTradeList(grid);
        return;
    }
    // The top row goes first, since it may be the placeholder. With 6 old rows and 3 records, 5
    // remain, the loop trims to 3, and a summary makes 4, so the summary row is always newly
    // added.
    if (grid.GetNumberRows() > 0)
        grid.DeleteRow(0);
    while (grid.GetNumberRows() > rows.count)
        grid.DeleteRow(grid.GetNumberRows() - 1);
    const bool summary = static_cast<bool>(rows.writeTotals);
    grid.SetNumberRows(rows.count + (summary ? 1 : 0));
    for (int row = 0; row < rows.count; ++row)
        rows.writeRow(grid, row);
    // Fitting before the totals are written keeps them from widening the columns.
    if (rows.fitColumns)
        rows.fitColumns(grid);
    RecolorTradeList(grid, rows);
    if (summary) {
        GridSetRowParams(grid, rows.count);
        for (int c = 0; c < grid.GetNumberCols(); ++c)
            grid.QuickSetText(c, rows.count, "");
        grid.QuickSetText(0, rows.count, "汇总");
        rows.writeTotals(grid, rows.count);
    } else {
        GridSetRowParams(grid, rows.count);
    }
}

} // namespace trade

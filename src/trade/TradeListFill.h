#pragma once
// The fill cycle every trading list runs on its grid: the records, in the
// view's order, become rows with zebra backgrounds, every row is coloured by
// the view's rule, and a summary row "汇总" with the view's totals closes the
// list; no records leave the grey placeholder row. Plain data, no window.
#include "gridkit/GridModel.h"
#include "platform/Colors.h"
#include "trade/TradeGridRules.h"

#include <functional>
#include <string>

namespace trade {

// What one view puts into its grid. Rows are written in order 0 .. count-1
// (the view has sorted its records already).
struct TradeListRows {
    int count = 0;
    // Writes the cells of record `row` into grid row `row`.
    std::function<void(gridkit::GridModel&, int row)> writeRow;
    // Writes the totals into the summary row (cell 0 already holds "汇总");
    // unset: the list has no summary row.
    std::function<void(gridkit::GridModel&, int summaryRow)> writeTotals;
    // The text colour of a grid row (rows without a record: black).
    std::function<platform::COLORREF(const gridkit::GridModel&, int row)> rowColor;
    // Fit every column to its widest text (the delivery statements).
    std::function<void(gridkit::GridModel&)> fitColumns;
};

// UM_GRID_FILL.
void FillTradeList(gridkit::GridModel& grid, const TradeGridSort& sort, const TradeListRows& rows);
// UM_GRID_CLEAR: every row deleted, last first, then the placeholder row.
void ClearTradeList(gridkit::GridModel& grid);
// UM_GRID_RECOLOR.
void RecolorTradeList(gridkit::GridModel& grid, const TradeListRows& rows);

// Text and highlighted-text colour of every cell of a row.
void SetRowTextColor(gridkit::GridModel& grid, int row, platform::COLORREF color);
// The zebra background of a data row, set on one cell.
void SetRowCellLook(gridkit::GridModel& grid, int col, int row);

// Cell writers of the views: text (GBK from the records, shown as UTF-8)
// and numbers, each with the data row's look.
void PutText(gridkit::GridModel& grid, int col, int row, const std::string& gbk);
void PutNumber(gridkit::GridModel& grid, int col, int row, double value);

} // namespace trade

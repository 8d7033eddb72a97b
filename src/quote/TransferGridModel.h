#pragma once
// The cells of the transfer board's grids without a window: set-up of the
// intent grids (six columns, a button in the last) and of the deal grid
// (five columns), masked accounts, the red frame of the rows, the fills and
// the column fitting.
#include "common/QuoteData.h"
#include "gridkit/GridModel.h"
#include "quote/IntentOrderBook.h"

#include <string>
#include <string_view>
#include <vector>

namespace quote {

constexpr platform::COLORREF kTransferPen = 0x0000FF;
constexpr platform::COLORREF kTransferText = 0xC0C0C0;
constexpr int kIntentColumns = 6;
constexpr int kDealColumns = 5;
constexpr int kRefreshMenuItem = 1000;
// The button cell's style: face and text in the cell's own colours.
constexpr long kDealButtonStyle = 16;

// Up to 2 characters unchanged; 3 or 4: all but the last 2 masked; 5 or
// more: all but the last 4 masked. Lengths in bytes.
std::string MaskAccount(std::string_view account, char mask = '*');

// The initial (and minimum) widths of each grid's columns.
const std::vector<int>& IntentMinWidths();
const std::vector<int>& DealMinWidths();

// The widths that spread `width` over the columns in proportion to their
// current widths, none below its minimum, the last taking what is left.
// Unchanged when the minimum widths do not cover the columns but the last,
// or when the current widths or `width` add up to nothing.
std::vector<int> FitColumnWidths(const std::vector<int>& current, const std::vector<int>& minimum, int width);
void FitColumns(gridkit::GridModel& grid, const std::vector<int>& minimum, int width);

// Set-up of the cells (fonts are indexes of the grid's font table).
void SetupIntentGrid(gridkit::GridModel& grid, int headingFont, int defaultFont);
void SetupDealGrid(gridkit::GridModel& grid, int headingFont, int defaultFont);

// The red frame of a list open at the top: left and right on every row,
// the bottom along the last.
void ApplyRowBorders(gridkit::GridModel& grid, int row);

// "hh:mm:ss" of local seconds ("-1:-1:-1" when they cannot be converted).
std::string IntentTimeText(int32_t seconds);
// "hh:mm:ss" of a deal's hhmmss.
std::string DealTimeText(int32_t hhmmss);

// One intent row; column 5 becomes the "成交申报" button of `buttonType`.
void FillIntentRow(gridkit::GridModel& grid, int row, const IntentOrder& order, int buttonType);
// The grid shows the book newest first (equal times in entrust-number
// order); a row already showing its order's five texts is left alone.
// `shown` becomes the entrust numbers in row order. Returns the rows written.
int FillIntentGrid(gridkit::GridModel& grid, const IntentOrderBook& book, std::vector<std::string>* shown,
                   int buttonType);
// Rows for the deals past the grid's row count, oldest first; rows already
// present are never rewritten. An empty list empties the grid.
void FillDealGrid(gridkit::GridModel& grid, const std::vector<DealEntry>& deals);
// Deletes every row, from the last.
void ClearGrid(gridkit::GridModel& grid);

} // namespace quote

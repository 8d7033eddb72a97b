/*
 * Sets up and fills the grids of the transfer board, turning an intent book or a list of deals
 * into formatted rows. Setup must come first, because it creates the columns the fill code loops
 * over. Nothing is remembered here between calls: the texts already in a grid tell what has been
 * drawn. Intent rows are compared with them and rewritten only on a difference, while deal rows
 * are added at the end.
 */
#include "quote/TransferGridModel.h"

#include "platform/NumberText.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace quote {

using gridkit::CUGCell;

namespace {

// The order fixes the column numbers written as literals below: 2 is the price, 3 the hands and 5
// the button. TransferBoardModel::OnDealButton reads columns 0 to 3 by number as well, so moving a
// column means changing both places.
const char* const kIntentTitles[kIntentColumns] = {"单号", "账号", "价格", "数量(手)", "时间", "操作"};
const char* const kDealTitles[kDealColumns] = {"时间", "价格", "数量(手)", "买方", "卖方"};

// Changes the grid's existing default cell instead of replacing it, so attributes not named here
// survive. widths is indexed without a check and needs at least as many entries as columns.
// Setting the row count to 0 makes a second setup drop the rows.
void SetupCommon(gridkit::GridModel& grid, int defaultFont, int columns, const std::vector<int>& widths)
{
    CUGCell def;
    grid.GetGridDefault(&def);
    def.SetTextColor(kTransferText);
    def.SetBackColor(0);
    def.SetHBackColor(0xBCBCBC);
    def.SetHTextColor(0);
    def.SetAlignment(gridkit::AlignRight | gridkit::AlignVCenter);
    def.SetBorder(gridkit::BorderNone);
    def.SetFont(defaultFont);
    def.SetNumberGrouped(false);
    grid.SetGridDefault(def);
    grid.SetNumberRows(0);
    grid.SetNumberCols(columns);
    grid.SetSideHeadingWidth(0);
    grid.SetTopHeadingHeight(25);
    for (int c = 0; c < columns; ++c)
        grid.SetColWidth(c, widths[static_cast<size_t>(c)]);
}

void SetupHeadings(gridkit::GridModel& grid, int headingFont, int columns, const char* const* titles)
{
    for (int c = 0; c < columns; ++c) {
        CUGCell h;
        h.SetTextColor(kTransferText);
        h.SetBackColor(0);
        h.SetFont(headingFont);
        // Headings sit in row -1. Each has a top and a bottom line, but only the outer two get a
        // side line, so the heading row forms one frame that ApplyRowBorders continues downwards.
        int sides = gridkit::BorderTop | gridkit::BorderBottom;
        if (c == 0)
            sides |= gridkit::BorderLeft;
        if (c == columns - 1)
            sides |= gridkit::BorderRight;
        h.SetBorder(sides);
        h.SetBorderColor(kTransferPen);
        h.SetText(titles[c]);
        grid.SetCell(c, -1, h);
    }
}

void SetColumnNumber(gridkit::GridModel& grid, int col, int decimals, bool grouped)
{
    CUGCell def;
    grid.GetColDefault(col, &def);
    def.SetDataType(gridkit::CellDataNumber);
    def.SetNumberDecimals(decimals);
    def.SetNumberGrouped(grouped);
    grid.SetColDefault(col, def);
}

void SetNumberCell(gridkit::GridModel& grid, int col, int row, double value, int decimals)
{
    // The cell is read before it is changed, because a fresh one would lose the borders
    // ApplyRowBorders has just set. SetTextCell does the same.
    CUGCell cell;
    grid.GetCell(col, row, &cell);
    cell.SetNumber(value);
    cell.SetNumberDecimals(decimals);
    grid.SetCell(col, row, cell);
}

void SetTextCell(gridkit::GridModel& grid, int col, int row, const std::string& text)
{
    CUGCell cell;
    grid.GetCell(col, row, &cell);
    cell.SetText(text);
    grid.SetCell(col, row, cell);
}

// The five texts an intent row shows for an order.
std::vector<std::string> IntentTexts(const gridkit::GridModel& grid, const IntentOrder& order)
{
    // Formats through scratch cells so that the grid's own number formatting applies. The decimals
    // must match those in FillIntentRow, otherwise unchanged rows would look different and be
    // rewritten on every fill.
    CUGCell price;
    price.SetNumber(order.price);
    price.SetNumberDecimals(2);
    CUGCell hands;
    hands.SetNumber(order.quantity / 100);
    hands.SetNumberDecimals(0);
    return {order.entrustNo, MaskAccount(order.account), grid.GetShownText(price), grid.GetShownText(hands),
            IntentTimeText(order.time)};
}

} // namespace

// Texts of up to 2 bytes stay as they are, 3 or 4 bytes keep the last 2, longer ones the last 4.
// With '*' as mask, "123" becomes "*23" and "12345678" becomes "****5678"; the length does not
// change.
std::string MaskAccount(std::string_view account, char mask)
{
    const size_t n = account.size();
    if (n <= 2)
        return std::string(account);
    const size_t keep = n <= 4 ? 2 : 4;
    return std::string(n - keep, mask) + std::string(account.substr(n - keep));
}

// Used as starting widths too, so they set the proportions FitColumnWidths scales. They add up to
// 360: at a width of 720 the first column grows from 50 to 100.
const std::vector<int>& IntentMinWidths()
{
    static const std::vector<int> widths = {50, 60, 55, 60, 75, 60};
    return widths;
}

const std::vector<int>& DealMinWidths()
{
    static const std::vector<int> widths = {60, 60, 75, 60, 60};
    return widths;
}

// Scales the widths to fill the given width, but never below the minimum, so the result can be
// wider than asked. Widths 50, 60, 90 with minimums of 60 and a width of 100 scale by 0.5 to 25
// and 30; both are raised to 60, the last column would get -20 and is raised to 60 as well, 180 in
// all.
std::vector<int> FitColumnWidths(const std::vector<int>& current, const std::vector<int>& minimum, int width)
{
    const size_t n = current.size();
    // The minimum list may be one entry short; the last column then has a minimum of 0. If it is
    // shorter still, the widths come back unchanged.
    if (n == 0 || minimum.size() + 1 < n)
        return current;
    long long sum = 0;
    for (int w : current)
        sum += w;
    if (sum <= 0 || width <= 0)
        return current;
    const double scale = static_cast<double>(width) / static_cast<double>(sum);
    std::vector<int> out(n);
    long long used = 0;
    for (size_t c = 0; c + 1 < n; ++c) {
        const double scaled = std::trunc(current[c] * scale);
        // Capped at width while still a double, since converting a value outside the int range is
        // undefined.
        const int w = std::max(static_cast<int>(std::min(scaled, static_cast<double>(width))), minimum[c]);
        out[c] = w;
        used += w;
    }
    // The last column takes the rest, so truncation leaves no gap: three equal columns in 100
    // become 33, 33 and 34.
    const long long left = width - used;
    const int lastMin = minimum.size() >= n ? minimum[n - 1] : 0;
    out[n - 1] = static_cast<int>(std::max<long long>(left, lastMin));
    return out;
}

void FitColumns(gridkit::GridModel& grid, const std::vector<int>& minimum, int width)
{
    std::vector<int> current;
    for (int c = 0; c < grid.GetNumberCols(); ++c)
        current.push_back(grid.GetColWidth(c));
    const std::vector<int> fitted = FitColumnWidths(current, minimum, width);
    for (size_t c = 0; c < fitted.size(); ++c)
        if (fitted[c] != current[c])
            grid.SetColWidth(static_cast<int>(c), fitted[c]);
}

void SetupIntentGrid(gridkit::GridModel& grid, int headingFont, int defaultFont)
{
    grid.SetCurrentCellMode(gridkit::CellModeHighlight);
    grid.SetHighlightRow(true);
    grid.SetMultiSelectMode(true);
    // Must run before the column and heading calls, as it creates the columns they address.
    SetupCommon(grid, defaultFont, kIntentColumns, IntentMinWidths());
    SetColumnNumber(grid, 2, 2, false);
    SetColumnNumber(grid, 3, 0, false);
    SetupHeadings(grid, headingFont, kIntentColumns, kIntentTitles);
}

void SetupDealGrid(gridkit::GridModel& grid, int headingFont, int defaultFont)
{
    grid.SetCurrentCellMode(gridkit::CellModeFocus);
    grid.SetMultiSelectMode(true);
    SetupCommon(grid, defaultFont, kDealColumns, DealMinWidths());
    SetColumnNumber(grid, 1, 2, true);
    SetColumnNumber(grid, 2, 0, false);
    SetupHeadings(grid, headingFont, kDealColumns, kDealTitles);
}

void ApplyRowBorders(gridkit::GridModel& grid, int row)
{
    const int cols = grid.GetNumberCols();
    const int rows = grid.GetNumberRows();
    if (row < 0 || row >= rows || cols <= 0)
        return;
    // The bottom line belongs to the last row only. Since that row changes as orders come and go,
    // FillIntentGrid calls this for every row on every fill, also to remove the line from a former
    // last row.
    const bool last = row == rows - 1;
    const int bottom = last ? gridkit::BorderBottom : 0;
    for (int c = 0; c < cols; ++c) {
        int sides = bottom;
        if (c == 0)
            sides |= gridkit::BorderLeft;
        if (c == cols - 1)
            sides |= gridkit::BorderRight;
        CUGCell cell;
        grid.GetCell(c, row, &cell);
        cell.SetBorder(sides);
        cell.SetBorderColor(kTransferPen);
        grid.SetCell(c, row, cell);
    }
}

std::string IntentTimeText(int32_t seconds)
{
    const time_t t = seconds;
    std::tm tm{};
    char text[32];
    // The value is seconds since the epoch, shown in local time. If the conversion fails the text
    // is "-1:-1:-1".
    if (localtime_r(&t, &tm) == nullptr)
        std::snprintf(text, sizeof text, "%02d:%02d:%02d", -1, -1, -1);
    else
        std::snprintf(text, sizeof text, "%02d:%02d:%02d", tm.tm_hour, tm.tm_min, tm.tm_sec);
    return text;
}

// The time is packed as decimal HHMMSS. For 93005, hours are 9, minutes 930 - 900 = 30 and seconds
// 5, giving "09:30:05".
std::string DealTimeText(int32_t t)
{
    const int hours = t / 10000;
    const int minutes = t / 100 - hours * 100;
    const int seconds = t % 100;
    char text[48];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", hours, minutes, seconds);
    return text;
}

void FillIntentRow(gridkit::GridModel& grid, int row, const IntentOrder& order, int buttonType)
{
    for (int c = 0; c < grid.GetNumberCols(); ++c)
        grid.QuickSetTextColor(c, row, kTransferText);
    SetTextCell(grid, 0, row, order.entrustNo);
    SetTextCell(grid, 1, row, MaskAccount(order.account));
    SetNumberCell(grid, 2, row, order.price, 2);
    SetNumberCell(grid, 3, row, order.quantity / 100, 0);
    SetTextCell(grid, 4, row, IntentTimeText(order.time));
    CUGCell button;
    grid.GetCell(5, row, &button);
    button.SetText("成交申报");
    button.SetCellType(buttonType);
    button.SetCellTypeEx(kDealButtonStyle);
    // Normal and highlighted colours are equal, so the button looks the same in a highlighted row.
    // The loop below stops before column 5 to leave them alone.
    button.SetTextColor(0x0099FF);
    button.SetBackColor(0x2D2D2D);
    button.SetHTextColor(0x0099FF);
    button.SetHBackColor(0x2D2D2D);
    grid.SetCell(5, row, button);
    for (int c = 0; c < 5; ++c) {
        CUGCell cell;
        grid.GetCell(c, row, &cell);
        cell.SetBackColor(0);
        cell.SetHBackColor(0x313131);
        cell.SetHTextColor(kTransferText);
        grid.SetCell(c, row, cell);
    }
}

// Returns the number of rows rewritten, which is 0 for an empty book. shown must not be null: it
// is refilled with the order numbers from top to bottom.
int FillIntentGrid(gridkit::GridModel& grid, const IntentOrderBook& book, std::vector<std::string>* shown,
                   int buttonType)
{
    const auto& orders = book.Orders();
    if (orders.empty()) {
        if (grid.GetNumberRows() > 0)
            ClearGrid(grid);
        shown->clear();
        return 0;
    }
    // Runs from the last row up, so a deletion does not shift rows still to be checked. Removing
    // first also lets the remaining rows move up with their texts: if A leaves A, B, C, then B and
    // C already stand in place and need no rewriting.
    for (int r = grid.GetNumberRows() - 1; r >= 0; --r)
        if (orders.count(grid.QuickGetText(0, r)) == 0)
            grid.DeleteRow(r);
    shown->clear();
    std::vector<const IntentOrder*> sorted;
    sorted.reserve(orders.size());
    for (const auto& [no, order] : orders)
        sorted.push_back(&order);
    // Newest first. Orders with equal times keep the order in which the book yields them, so they
    // do not swap rows between fills of an unchanged book.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const IntentOrder* a, const IntentOrder* b) { return a->time > b->time; });
    grid.SetNumberRows(static_cast<int>(sorted.size()));
    int written = 0;
    for (size_t i = 0; i < sorted.size(); ++i) {
        const int row = static_cast<int>(i);
        ApplyRowBorders(grid, row);
        const IntentOrder& order = *sorted[i];
        // An empty order number marks a row just added, which needs writing in full. Otherwise the
        // five text columns are compared up to the first difference; the button column is left
        // out.
        bool same = !grid.QuickGetText(0, row).empty();
        if (same) {
            const std::vector<std::string> texts = IntentTexts(grid, order);
            for (int c = 0; c < 5 && same; ++c)
                same = grid.QuickGetText(c, row) == texts[static_cast<size_t>(c)];
        }
        if (!same) {
            FillIntentRow(grid, row, order, buttonType);
            ++written;
        }
        shown->push_back(order.entrustNo);
    }
    return written;
}

void FillDealGrid(gridkit::GridModel& grid, const std::vector<DealEntry>& deals)
{
    if (deals.empty()) {
        ClearGrid(grid);
        return;
    }
    // Existing rows are kept and only those beyond them written: with 3 rows and 5 deals, rows 3
    // and 4. Once the grid has been cleared, the next fill starts from row 0.
    const int old = grid.GetNumberRows();
    if (old >= static_cast<int>(deals.size()))
        return;
    grid.SetNumberRows(static_cast<int>(deals.size()));
    for (int r = old; r < static_cast<int>(deals.size()); ++r) {
        const DealEntry& d = deals[static_cast<size_t>(r)];
        SetTextCell(grid, 0, r, DealTimeText(d.time));
        SetNumberCell(grid, 1, r, d.cur, 2);
        SetNumberCell(grid, 2, r, d.volume, 0);
        SetTextCell(grid, 3, r, MaskAccount(d.Buyer()));
        SetTextCell(grid, 4, r, MaskAccount(d.Seller()));
        for (int c = 0; c < grid.GetNumberCols(); ++c) {
            CUGCell cell;
            grid.GetCell(c, r, &cell);
            cell.SetTextColor(kTransferText);
            cell.SetHTextColor(kTransferText);
            cell.SetBackColor(0);
            cell.SetHBackColor(0);
            grid.SetCell(c, r, cell);
        }
    }
}

void ClearGrid(gridkit::GridModel& grid)
{
    // Deletes from the end so that the remaining row numbers stay valid; columns and headings are
    // not touched.
    for (int r = grid.GetNumberRows() - 1; r >= 0; --r)
        grid.DeleteRow(r);
}

} // namespace quote

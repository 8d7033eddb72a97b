#pragma once
// What the trading list grids do, on the grid's data alone (no window): the
// set-up from a column table, the comparison of a heading sort, the summary
// mark, the grey placeholder row and the single-choice check boxes. The
// grid widget (CTradeListGrid) calls these; tests drive them directly.
#include "gridkit/GridModel.h"
#include "platform/Colors.h"
#include "trade/TradeGridSpec.h"

namespace trade {

using platform::COLORREF;

// The cell parameter of every cell of the summary row.
inline constexpr long kSummaryRowParam = 0xFFFF;

inline constexpr COLORREF kHeadingBackColor = 0xC5D0D4;
inline constexpr COLORREF kHighlightBackColor = 0xBCBCBC;
inline constexpr COLORREF kEvenRowBackColor = 0xFFFEF2;
inline constexpr COLORREF kOddRowBackColor = 0xFFFFFF;
inline constexpr COLORREF kPlaceholderTextColor = 0x808080;
inline constexpr COLORREF kGridAreaColor = 0xFFFFFF;

// The kit's cell types and styles these rules write (the widget checks they
// match the kit's own numbers).
inline constexpr int kNormalCellType = 0;
inline constexpr int kCheckBoxCellType = 1;
inline constexpr long kCheckBoxStyle = 0x01 | 0x02; // a check mark, placed by the alignment
inline constexpr long kArrowUpStyle = 0x01;
inline constexpr long kArrowDownStyle = 0x02;

// Fonts, defaults, columns, number formats and headings of a grid; no rows.
void SetupTradeGrid(gridkit::GridModel& grid, const TradeGridSpec& spec);

// The heading sort's comparison (negative puts a first): missing cells
// last, the summary row last in both directions, numbers by value, texts by
// their GBK bytes (cells hold UTF-8), empty text after any text.
int CompareTradeCells(const gridkit::CUGCell* a, const gridkit::CUGCell* b, int flags);

// Parameter 0 on every cell of rows 0 .. n-1, the summary mark on row n.
void GridSetRowParams(gridkit::GridModel& grid, int n);
// An empty grid with columns gets one grey, joined, empty row.
void GridShowEmptyRow(gridkit::GridModel& grid);
// Whether the grid shows just the placeholder row.
bool GridShowsEmptyRow(const gridkit::GridModel& grid);
// Cell (0, row) becomes an unchecked, centred check box.
void GridAddCheckCell(gridkit::GridModel& grid, int row);
// Over the rows whose column 0 is a check box: 0 checks, 1 toggles, 2 clears.
void GridSetAllChecks(gridkit::GridModel& grid, int mode);
bool GridIsRowChecked(const gridkit::GridModel& grid, int row);
// After the user clicked row's box: exactly that row is checked.
void GridCheckOnly(gridkit::GridModel& grid, int row);

// The sorted column and direction of a grid, and its heading arrow.
class TradeGridSort {
public:
    static constexpr int kNone = -1;
    // arrowType: the index the grid registered its sort-arrow cell type under.
    void SetArrowType(int arrowType) { arrowType_ = arrowType; }
    int SortColumn() const { return column_; }
    bool Ascending() const { return ascending_; }

    // Heading c pressed: the same column flips, another sorts ascending;
    // the rows are sorted and the arrow moves to c.
    void HeadingPressed(gridkit::GridModel& grid, int c);
    // The sorted column's heading loses its arrow; column and direction stay.
    void ClearArrow(gridkit::GridModel& grid) const;

private:
    int column_ = kNone;
    bool ascending_ = true;
    int arrowType_ = kNormalCellType;
};

// The grid's reset: every row deleted (last first) and the arrow removed.
void ResetTradeGrid(gridkit::GridModel& grid, const TradeGridSort& sort);

} // namespace trade

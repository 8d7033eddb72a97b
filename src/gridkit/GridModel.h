#pragma once
// The grid's data without any window: cells and their defaults, rows and
// columns with their sizes, the font table, joined cells, the selection and
// sorting. CUGCtrl paints and drives one; tests use it directly and can
// observe every cell write.
#include "gridkit/CellNumberFormat.h"
#include "gridkit/UGCell.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace gridkit {

// Sort flags (CUGCtrl::SortBy, OnSortEvaluate).
enum SortFlags : int {
    SortAscending = 1,
    SortDescending = 2,
};

// Current-cell marking (SetCurrentCellMode): flags, may be combined.
enum CurrentCellMode : int {
    CellModeFocus = 1,     // a focus rectangle around the current cell
    CellModeHighlight = 2, // the current cell (or row) drawn highlighted
};

struct FontInfo {
    std::string face; // UTF-8
    int height = 12;  // cell height in pixels
    int weight = 400;
};

// The plain comparison a sort uses unless a grid decides otherwise: null
// cells last, numbers (bools, currency) by value, others by text bytes; for
// SortDescending the result is reversed. Negative puts `a` first.
int DefaultCompareCells(const CUGCell* a, const CUGCell* b, int flags);

class IGridObserver {
public:
    virtual ~IGridObserver() = default;
    // One cell's content or look changed (row -1: a heading cell).
    virtual void OnCellChanged(int col, int row) = 0;
    // Rows, columns, sizes, defaults, joins or their order changed.
    virtual void OnLayoutChanged() = 0;
    // Current cell or selection changed.
    virtual void OnSelectionChanged() = 0;
};

class GridModel {
public:
    using SortCompare = std::function<int(const CUGCell* a, const CUGCell* b, int flags)>;

    GridModel();

    void AddObserver(IGridObserver* observer);
    void RemoveObserver(IGridObserver* observer);

    // --- columns
    bool SetNumberCols(int cols);
    int GetNumberCols() const { return static_cast<int>(m_cols.size()); }
    bool SetColWidth(int col, int width);
    int GetColWidth(int col) const;
    void SetDefColWidth(int width) { m_defColWidth = width > 0 ? width : 1; }
    int GetDefColWidth() const { return m_defColWidth; }
    // The first n columns stay in place when the grid scrolls sideways.
    bool LockColumns(int count);
    int GetLockedColumns() const { return m_lockedCols; }

    // --- rows
    bool SetNumberRows(int rows);
    int GetNumberRows() const { return static_cast<int>(m_rows.size()); }
    int AppendRow();              // returns the new row's index
    bool InsertRow(int row);      // before `row`; row == count appends
    bool DeleteRow(int row);
    void SetDefRowHeight(int height);
    int GetDefRowHeight() const { return m_defRowHeight; }
    bool SetRowHeight(int row, int height);
    int GetRowHeight(int row) const;
    // Pixel offset of a row's top from row 0's top; row == count gives the total height.
    long long GetRowTop(int row) const;
    // The row at a pixel offset from row 0's top; -1 past the last row.
    int GetRowAt(long long y) const;

    // --- headings (one heading row, index -1; side heading column)
    void SetTopHeadingHeight(int height) { m_topHeadingHeight = height < 0 ? 0 : height; Layout(); }
    int GetTopHeadingHeight() const { return m_topHeadingHeight; }
    void SetSideHeadingWidth(int width) { m_sideHeadingWidth = width < 0 ? 0 : width; Layout(); }
    int GetSideHeadingWidth() const { return m_sideHeadingWidth; }

    // --- cells. Row -1 is the heading row. GetCell gives the cell's own
    // properties only; GetResolvedCell what it shows (with the defaults).
    bool GetCell(int col, int row, CUGCell* cell) const;
    bool SetCell(int col, int row, const CUGCell& cell);
    // The stored cell, or null when none was ever written (or out of range).
    const CUGCell* FindCell(int col, int row) const;
    void GetGridDefault(CUGCell* cell) const { *cell = m_gridDefault; }
    void SetGridDefault(const CUGCell& cell);
    bool GetColDefault(int col, CUGCell* cell) const;
    bool SetColDefault(int col, const CUGCell& cell);
    // Defaults, then the cell: what is drawn. Heading cells inherit the grid
    // default and the heading look, not the column default.
    bool GetResolvedCell(int col, int row, CUGCell* out) const;
    // Text as shown: numbers with their decimals and grouping.
    std::string GetShownText(const CUGCell& resolved) const;

    bool QuickSetText(int col, int row, std::string_view text);
    bool QuickSetNumber(int col, int row, double value);
    bool QuickSetBool(int col, int row, bool value);
    bool QuickSetTextColor(int col, int row, COLORREF c);
    bool QuickSetBackColor(int col, int row, COLORREF c);
    bool QuickSetHTextColor(int col, int row, COLORREF c);
    bool QuickSetHBackColor(int col, int row, COLORREF c);
    bool QuickSetAlignment(int col, int row, int align);
    bool QuickSetBorder(int col, int row, int sides);
    bool QuickSetBorderColor(int col, int row, COLORREF c);
    bool QuickSetFont(int col, int row, int font);
    bool QuickSetParam(int col, int row, long param);
    bool QuickSetCellType(int col, int row, int type);
    bool QuickSetCellTypeEx(int col, int row, long style);
    // Shown text (numbers formatted); empty for a cell outside the grid.
    std::string QuickGetText(int col, int row) const;

    void SetNumberLocale(const NumberLocale& locale);
    const NumberLocale& GetNumberLocale() const { return m_locale; }

    // --- fonts: a table the cells index; -1 or an unknown index is the default.
    int AddFont(std::string_view face, int height, int weight);
    int GetNumberFonts() const { return static_cast<int>(m_fonts.size()); }
    const FontInfo* GetFont(int index) const;
    // Makes `index` the grid default cell's font.
    bool SetDefFont(int index);

    // --- joined cells: columns c1..c2 of one row drawn as one cell (c1's).
    void EnableJoins(bool on);
    bool JoinsEnabled() const { return m_joins; }
    bool JoinCells(int startCol, int startRow, int endCol, int endRow);
    bool UnJoinCells(int col, int row);
    // The join holding (col, row); false when the cell is not joined.
    bool GetJoinRange(int col, int row, int* startCol, int* endCol) const;

    // --- selection
    void SetCurrentCellMode(int mode);
    int GetCurrentCellMode() const { return m_cellMode; }
    void SetHighlightRow(bool on);
    bool GetHighlightRow() const { return m_highlightRow; }
    void SetMultiSelectMode(bool on);
    bool GetMultiSelectMode() const { return m_multiSelect; }
    // -1 when there is no current cell.
    int GetCurrentCol() const { return m_curCol; }
    int GetCurrentRow() const { return m_curRow; }
    // Moves the current cell (clamped into the grid); returns the old row.
    int SetCurrentCell(int col, int row);
    // Multi-selection: `add` keeps earlier blocks (Ctrl), `extend` stretches
    // the last block from its anchor (Shift). Without multi-selection only
    // the current cell is selected.
    void SelectCell(int col, int row, bool add, bool extend);
    void ClearSelections();
    bool IsSelected(int col, int row) const;
    // Inside a multi-selection block (the current cell alone does not count).
    bool IsInSelectionBlock(int col, int row) const;
    // The first selected row (the current cell's row counts); -1 when none.
    int GetFirstSelectedRow() const;

    // --- sort: stable, whole rows move (cells, height, joins).
    bool SortBy(int col, int flags, const SortCompare& compare);

    void NotifyCellChanged(int col, int row);

private:
    struct Join {
        int startCol;
        int endCol;
    };
    struct Row {
        std::vector<CUGCell> cells; // grown on first write
        int height = -1;           // -1: the default height
        std::vector<Join> joins;
    };
    struct Block {
        int c1, r1, c2, r2;
    };

    CUGCell* CellForWrite(int col, int row);
    bool ValidCell(int col, int row) const;
    void Layout();
    void SelectionChanged();
    void ClampSelection();
    void HeightsChanged() { m_topsValid = false; }
    void BuildTops() const;

    std::vector<IGridObserver*> m_observers;

    struct Column {
        int width;
        CUGCell def;
        CUGCell heading;
    };
    std::vector<Column> m_cols;
    std::vector<Row> m_rows;
    int m_defColWidth = 75;
    int m_defRowHeight = 20;
    int m_lockedCols = 0;
    int m_topHeadingHeight = 20;
    int m_sideHeadingWidth = 0;
    CUGCell m_gridDefault;
    CUGCell m_headingLook;
    NumberLocale m_locale;
    std::vector<FontInfo> m_fonts;
    bool m_joins = false;

    int m_cellMode = CellModeFocus;
    bool m_highlightRow = false;
    bool m_multiSelect = false;
    int m_curCol = -1;
    int m_curRow = -1;
    std::vector<Block> m_blocks;
    int m_anchorCol = -1;
    int m_anchorRow = -1;

    bool m_uniformHeights = true; // no row has its own height
    mutable bool m_topsValid = false;
    mutable std::vector<long long> m_tops;
};

} // namespace gridkit

#pragma once
// The arithmetic between a grid and its two scroll bars, without windows:
// which range, page and position a bar shows for the grid's rows or columns,
// and which row a thumb position stands for. Bars of either look (the plain
// ones and the skinned ones) use it, so they scroll alike.
namespace gridkit {

// Scroll codes a bar reports to its grid (the WM_VSCROLL/WM_HSCROLL codes).
enum ScrollCode : int {
    ScrollLineUp = 0,
    ScrollLineDown = 1,
    ScrollPageUp = 2,
    ScrollPageDown = 3,
    ScrollThumbPosition = 4,
    ScrollThumbTrack = 5,
    ScrollTop = 6,
    ScrollBottom = 7,
    ScrollEnd = 8,
};

// Vertical scroll modes.
enum VScrollMode : int {
    VScrollNormal = 0,        // the grid follows the thumb when it is let go
    VScrollTracking = 1,      // the grid follows the thumb while it is dragged
    VScrollThreePosition = 2, // a bar of three positions: up, rest, down
};

// A bar's state as the system scroll functions describe it: the thumb can
// reach positions min .. max - page + 1.
struct ScrollBarInfo {
    int min = 0;
    int max = 0;
    int page = 0;
    int pos = 0;
};

class VScrollSync {
public:
    struct Grid {
        int rows = 0;
        int mode = VScrollNormal;
        int firstScrollRow = 0; // rows above it are locked
        int topRow = 0;
        int visibleHeight = 0; // of the cell area, pixels
        int defRowHeight = 20;
    };
    // Brings `bar` up to date. True when anything was set (the bar is then
    // redrawn); `rangeSet` tells whether the range changed.
    bool Sync(const Grid& grid, ScrollBarInfo* bar, bool* rangeSet = nullptr);
    // The row a thumb position stands for.
    int RowForPosition(int pos) const;
    double Scale() const { return m_scale; }
    double RowsPerUnit() const { return m_rowsPerUnit; }
    // The top row of the last Sync (-1 before the first).
    int TopRow() const { return m_topRow; }
    // Forget the cache: the next Sync sets the range again.
    void Reset() { m_rows = -1; m_mode = -1; m_firstRow = -2; }

private:
    int m_rows = -1;
    int m_mode = -1;
    int m_firstRow = -2;
    int m_topRow = -1;
    double m_scale = 1.0;
    double m_rowsPerUnit = 1.0;
};

class HScrollSync {
public:
    struct Grid {
        int cols = 0;
        int firstScrollCol = 0; // the locked columns
        int leftCol = 0;        // first column shown right of the locked ones
        int width = 0;          // of the cell area right of the locked columns
        int defColWidth = 75;
    };
    bool Sync(const Grid& grid, ScrollBarInfo* bar, bool* rangeSet = nullptr);
    void Reset() { m_cols = -1; m_firstCol = -1; }
    // The left column of the last Sync (-1 before the first).
    int LeftCol() const { return m_leftCol; }

private:
    int m_cols = -1;
    int m_firstCol = -1;
    int m_leftCol = -1;
};

} // namespace gridkit

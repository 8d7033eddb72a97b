/*
 * Turns a grid's size and scroll offset into bar ranges and thumb positions, and a vertical thumb
 * position back into a row. Each Sync compares the grid with the values kept from the last call
 * and writes the bar only where they differ. RowForPosition uses the scale left by the latest
 * vertical Sync, so Sync has to run first.
 */
#include "gridkit/ScrollSync.h"

namespace gridkit {
namespace {
constexpr int kMaxBarRows = 1000; // above this the bar counts in thousandths
}

bool VScrollSync::Sync(const Grid& g, ScrollBarInfo* bar, bool* rangeSet)
{
    bool range = false;
    // Only these three values are compared; after a change of height alone, Reset makes the next
    // Sync recompute the page.
    if (g.rows != m_rows || g.mode != m_mode || g.firstScrollRow != m_firstRow) {
        m_rows = g.rows;
        m_mode = g.mode;
        m_firstRow = g.firstScrollRow;
        range = true;
        m_scale = 1.0;
        m_rowsPerUnit = 1.0;
        if (g.mode == VScrollThreePosition) {
            *bar = ScrollBarInfo{0, 2, 0, 1};
        } else if (g.rows > kMaxBarRows) {
            bar->min = 0;
            bar->max = kMaxBarRows;
            bar->page = 1;
            // With 5000 rows the scale is 0.2 and one unit stands for 5 rows: top row 1234 shows
            // as position 246, which RowForPosition turns into row 1230.
            m_scale = static_cast<double>(kMaxBarRows) / g.rows;
            m_rowsPerUnit = static_cast<double>(g.rows) / kMaxBarRows;
        } else {
            const int rowHeight = g.defRowHeight > 0 ? g.defRowHeight : 1;
            const int page = g.visibleHeight > 0 ? g.visibleHeight / rowHeight : 0;
            bar->page = page;
            bar->min = g.firstScrollRow;
            bar->max = g.rows + page - 1;
            if (bar->max < bar->min)
                bar->max = bar->min;
        }
    }
    bool moved = false;
    if (range || g.topRow != m_topRow) {
        m_topRow = g.topRow;
        bar->pos = g.mode == VScrollThreePosition ? 1 : static_cast<int>(g.topRow * m_scale);
        moved = true;
    }
    if (rangeSet)
        *rangeSet = range;
    return range || moved;
}

int VScrollSync::RowForPosition(int pos) const
{
    return static_cast<int>(pos * m_rowsPerUnit);
}

bool HScrollSync::Sync(const Grid& g, ScrollBarInfo* bar, bool* rangeSet)
{
    bool range = false;
    if (g.cols != m_cols || g.firstScrollCol != m_firstCol) {
        m_cols = g.cols;
        m_firstCol = g.firstScrollCol;
        range = true;
        const int colWidth = g.defColWidth > 0 ? g.defColWidth : 1;
        const int page = g.width > 0 ? g.width / colWidth : 0;
        bar->page = page;
        bar->min = 0;
        bar->max = (g.cols - g.firstScrollCol) + page - 1;
        if (bar->max < 0)
            bar->max = 0;
    }
    bool moved = false;
    if (range || g.leftCol != m_leftCol) {
        m_leftCol = g.leftCol;
        // Positions count from the first unlocked column: with 2 locked columns, left column 5 is
        // position 3.
        bar->pos = g.leftCol - g.firstScrollCol;
        if (bar->pos < 0)
            bar->pos = 0;
        moved = true;
    }
    if (rangeSet)
        *rangeSet = range;
    return range || moved;
}

} // namespace gridkit

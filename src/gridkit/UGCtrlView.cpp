// CUGCtrl: where the view stands: cell geometry and hit tests, the top row
// and left column with their scroll bars, the current cell.
#include "gridkit/UGCtrl.h"

#include "gridkit/UGGrid.h"

#include <algorithm>

namespace gridkit {

// ---------------------------------------------------------------- geometry

int CUGCtrl::ScrollAreaLeft() const
{
    // The x where scrolled columns begin: side heading plus all locked columns.
    int x = m_model.GetSideHeadingWidth();
    for (int c = 0; c < m_model.GetLockedColumns(); ++c)
        x += m_model.GetColWidth(c);
    return x;
}

int CUGCtrl::ColX(int col) const
{
    const int locked = m_model.GetLockedColumns();
    if (col < locked) {
        int x = m_model.GetSideHeadingWidth();
        for (int c = 0; c < col; ++c)
            x += m_model.GetColWidth(c);
        return x;
    }
    // Unlocked columns are measured from m_leftCol, which sits at ScrollAreaLeft. Columns before
    // it get an x further left, even negative: with the area at 40, widths of 100 and m_leftCol 3,
    // column 5 is at 240 and column 1 at -160.
    int x = ScrollAreaLeft();
    if (col >= m_leftCol) {
        for (int c = m_leftCol; c < col; ++c)
            x += m_model.GetColWidth(c);
    } else {
        for (int c = col; c < m_leftCol; ++c)
            x -= m_model.GetColWidth(c);
    }
    return x;
}

bool CUGCtrl::GetCellRect(int col, int row, QRect* rect) const
{
    // Row -1 is valid and means the top heading.
    if (!m_created || col < 0 || col >= GetNumberCols() || row < -1 || row >= GetNumberRows())
        return false;
    int c1 = col, c2 = col;
    // Any column of a join yields the rectangle of the whole join; the heading row has none.
    if (row >= 0)
        m_model.GetJoinRange(col, row, &c1, &c2);
    const int x = ColX(c1);
    const int w = ColX(c2) + m_model.GetColWidth(c2) - x;
    int y = 0;
    int h = m_model.GetTopHeadingHeight();
    if (row >= 0) {
        if (row < m_topRow)
            return false;
        // Uses h while it still holds the heading height; the next line replaces it with the row's
        // own.
        y = h + static_cast<int>(m_model.GetRowTop(row) - m_model.GetRowTop(m_topRow));
        h = m_model.GetRowHeight(row);
    }
    *rect = QRect(x, y, w, h);
    // A cell that ends before the scroll area is hidden behind the locked columns. The rectangle
    // has been filled in by then, so a false result does not mean it was left untouched.
    if (c2 >= m_model.GetLockedColumns() && x + w <= ScrollAreaLeft())
        return false;
    return rect->intersects(m_grid->rect());
}

int CUGCtrl::HitTestColumn(int x) const
{
    const int cols = GetNumberCols();
    const int locked = m_model.GetLockedColumns();
    if (x < m_model.GetSideHeadingWidth())
        return -1;
    // Locked columns are tested first, since they cover whatever is scrolled beneath them; the
    // second loop therefore starts at m_leftCol.
    for (int c = 0; c < locked; ++c)
        if (x < ColX(c) + m_model.GetColWidth(c))
            return c;
    for (int c = m_leftCol; c < cols; ++c) {
        const int right = ColX(c) + m_model.GetColWidth(c);
        if (x < right)
            return c;
    }
    return -1;
}

int CUGCtrl::HitTestRow(int y) const
{
    const int th = m_model.GetTopHeadingHeight();
    if (y < th)
        return -1;
    // Turns the window y into an offset from the top of row 0: with rows 20 high, top row 10 and y
    // 50 below the heading, 250 falls in row 12.
    const int row = m_model.GetRowAt(m_model.GetRowTop(m_topRow) + (y - th));
    return row;
}

int CUGCtrl::GetVisibleRowCount() const
{
    if (!m_grid)
        return 0;
    const long long avail = m_grid->height() - m_model.GetTopHeadingHeight();
    int n = 0;
    const long long base = m_model.GetRowTop(m_topRow);
    for (int r = m_topRow; r < GetNumberRows(); ++r) {
        // The top of row r + 1 is the bottom of row r, so a row cut off by the window's edge is
        // not counted.
        if (m_model.GetRowTop(r + 1) - base > avail)
            break;
        ++n;
    }
    return n;
}

int CUGCtrl::MaxTopRow() const
{
    const int rows = GetNumberRows();
    if (!m_grid || rows == 0)
        return 0;
    const long long avail = m_grid->height() - m_model.GetTopHeadingHeight();
    const long long total = m_model.GetRowTop(rows);
    if (total <= avail)
        return 0;
    // Finds the first top row from which all remaining rows fit. For 50 rows of 20 and 250
    // available, offset 750 lies in row 37, which starts at 740; one more gives 38, and rows 38 to
    // 49 take 240.
    int t = m_model.GetRowAt(total - avail);
    // With no height left below the heading the offset reaches the end of the rows, and the last
    // row is the limit.
    if (t < 0)
        return rows - 1;
    if (m_model.GetRowTop(t) < total - avail)
        ++t;
    return std::min(t, rows - 1);
}

int CUGCtrl::MaxLeftCol() const
{
    const int cols = GetNumberCols();
    const int locked = m_model.GetLockedColumns();
    if (!m_grid || cols <= locked)
        return locked;
    const int avail = m_grid->width() - ScrollAreaLeft();
    int sum = 0;
    int c = cols - 1;
    // Walks back from the last column while one more still fits. With five columns of 100, none
    // locked and 250 available, it stops at column 3, so 3 and 4 are shown in full.
    while (c > locked && sum + m_model.GetColWidth(c) + m_model.GetColWidth(c - 1) <= avail) {
        sum += m_model.GetColWidth(c);
        --c;
    }
    if (sum + m_model.GetColWidth(c) > avail && c < cols - 1)
        ++c;
    return std::max(locked, c);
}

void CUGCtrl::SetTopRow(int row)
{
    row = std::clamp(row, 0, MaxTopRow());
    // Stopping when nothing changes avoids needless repaints and calls to the bar.
    if (row == m_topRow)
        return;
    m_topRow = row;
    m_dirtyAll = true;
    ScheduleFlush();
    if (m_vBar)
        m_vBar->SyncWithGrid();
}

void CUGCtrl::SetLeftCol(int col)
{
    // Locked columns are never scrolled, so the left column can't go below their count.
    col = std::clamp(col, m_model.GetLockedColumns(), MaxLeftCol());
    if (col == m_leftCol)
        return;
    m_leftCol = col;
    m_dirtyAll = true;
    ScheduleFlush();
    if (m_hBar)
        m_hBar->SyncWithGrid();
}

void CUGCtrl::SetVScrollMode(int mode)
{
    m_vScrollMode = mode;
    if (m_vBar)
        m_vBar->SyncWithGrid();
}

void CUGCtrl::EnsureVisible(int col, int row)
{
    if (!m_created)
        return;
    if (row >= 0) {
        if (row < m_topRow) {
            SetTopRow(row);
        } else {
            const long long avail = m_grid->height() - m_model.GetTopHeadingHeight();
            const long long bottom = m_model.GetRowTop(row + 1) - m_model.GetRowTop(m_topRow);
            if (bottom > avail) {
                int t = m_topRow;
                // Moves the top down just far enough for the row's bottom to fit: with rows of 20,
                // 100 available, top row 0 and target row 7, t ends at 3. A row taller than the
                // view ends the search at the row itself.
                while (t < row && m_model.GetRowTop(row + 1) - m_model.GetRowTop(t) > avail)
                    ++t;
                SetTopRow(t);
            }
        }
    }
    if (col >= m_model.GetLockedColumns()) {
        if (col < m_leftCol) {
            SetLeftCol(col);
        } else {
            int c = m_leftCol;
            // ColX depends on m_leftCol, so each step is applied before measuring again. The loop
            // ends at col itself if it is wider than the view.
            while (c < col && ColX(col) + m_model.GetColWidth(col) > m_grid->width()) {
                ++c;
                SetLeftCol(c);
                // SetLeftCol clamped the value, so the end of the scroll range is reached.
                if (m_leftCol != c)
                    break;
            }
        }
    }
}

void CUGCtrl::SyncScrollBars()
{
    if (!m_created)
        return;
    m_vBar->SyncWithGrid();
    m_hBar->SyncWithGrid();
}

void CUGCtrl::OnVScroll(int code, int pos)
{
    if (m_vBar)
        m_vBar->Scroll(code, pos);
}

void CUGCtrl::OnHScroll(int code, int pos)
{
    const int left = m_leftCol;
    const int page = std::max(1, m_hBar ? m_hBar->GetInfo().page : 1);
    switch (code) {
    case ScrollLineUp: SetLeftCol(left - 1); break;
    case ScrollLineDown: SetLeftCol(left + 1); break;
    case ScrollPageUp: SetLeftCol(left - page); break;
    case ScrollPageDown: SetLeftCol(left + page); break;
    // Both ends lean on the clamp in SetLeftCol: 0 becomes the first unlocked column, and the
    // column count becomes MaxLeftCol.
    case ScrollTop: SetLeftCol(0); break;
    case ScrollBottom: SetLeftCol(GetNumberCols()); break;
    case ScrollThumbPosition:
    // The thumb position counts from the first unlocked column, so with 2 locked columns position
    // 0 is column 2.
    case ScrollThumbTrack: SetLeftCol(m_model.GetLockedColumns() + pos); break;
    default: break;
    }
}

// ---------------------------------------------------------------- selection

bool CUGCtrl::GotoCell(int col, int row)
{
    // A position out of range is refused here, while MoveCurrent clamps it. This call also leaves
    // the selection blocks to the model and does not call SelectCell.
    if (col < 0 || col >= GetNumberCols() || row < 0 || row >= GetNumberRows())
        return false;
    const int old = m_model.SetCurrentCell(col, row);
    EnsureVisible(col, row);
    // SetCurrentCell returned the previous row, so moving within a row sends no OnRowChange. The
    // handler runs after scrolling and finds the new row in view.
    if (old != row)
        OnRowChange(old, row);
    return true;
}

void CUGCtrl::MoveCurrent(int col, int row, bool add, bool extend)
{
    if (GetNumberRows() == 0 || GetNumberCols() == 0)
        return;
    col = std::clamp(col, 0, GetNumberCols() - 1);
    row = std::clamp(row, 0, GetNumberRows() - 1);
    const int old = m_model.SetCurrentCell(col, row);
    m_model.SelectCell(col, row, add, extend);
    EnsureVisible(col, row);
    if (old != row)
        OnRowChange(old, row);
}

void CUGCtrl::SetGridFocus()
{
    if (m_grid)
        m_grid->setFocus(Qt::OtherFocusReason);
}

void CUGCtrl::MoveDialogFocus(bool next)
{
    // Calls the base class on the control itself, because CUGGrid refuses focus changes; this
    // moves focus on from the control.
    QWidget::focusNextPrevChild(next);
}

} // namespace gridkit

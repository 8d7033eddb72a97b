// CUGCtrl: input: the popup menu, mouse clicks, heading drags and keys of
// the cell area.
#include "gridkit/UGCtrl.h"

#include "gridkit/UGGrid.h"
#include "gridkit/UGKeys.h"

#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>

#include <algorithm>

namespace gridkit {
namespace {

// Distance in pixels, counted inclusively, at which the pointer takes hold of a heading edge
// instead of clicking the heading.
constexpr int kSizingSlop = 3;

} // namespace

// ---------------------------------------------------------------- menu

void CUGCtrl::AddMenuItem(int id, const std::string& text)
{
    m_menuItems.emplace_back(id, text);
}

void CUGCtrl::StartMenu(int col, int row, int section, const QPoint& globalPos)
{
    // OnMenuStart stands last so that it is asked only when the menu is on and has items; a false
    // return suppresses this one popup.
    if (!m_menuOn || m_menuItems.empty() || !OnMenuStart(col, row, section))
        return;
    auto* menu = new QMenu(this);
    // popup() returns at once, so the menu has to outlive this call; it deletes itself when it
    // closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (const auto& [id, text] : m_menuItems) {
        QAction* a = menu->addAction(QString::fromStdString(text));
        // The cell position is captured by value because the choice arrives after StartMenu has
        // returned. itemId copies the id, as C++17 does not let a lambda capture a structured
        // binding directly.
        connect(a, &QAction::triggered, this,
                [this, col, row, section, itemId = id] { OnMenuCommand(col, row, section, itemId); });
    }
    menu->popup(globalPos);
}

void CUGCtrl::GridContextMenu(const QPoint& local, const QPoint& global)
{
    const int th = m_model.GetTopHeadingHeight();
    const int col = HitTestColumn(local.x());
    int section = SectionGrid;
    // Stays -1 for the heading sections; only a point in the cell area is hit-tested for a row.
    int row = -1;
    if (local.x() < m_model.GetSideHeadingWidth())
        section = local.y() < th ? SectionCorner : SectionSideHeading;
    else if (local.y() < th)
        section = SectionTopHeading;
    else
        row = HitTestRow(local.y());
    StartMenu(col, row, section, global);
}

// ---------------------------------------------------------------- input

int CUGCtrl::SizingColAt(int x)
{
    // Looks for a right edge near x: an edge at 180 is hit from 177 to 183. Columns scrolled off
    // to the left are passed over, and one that OnCanSizeCol refuses lets the search go on. Where
    // two edges are both in reach, the lower column wins.
    for (int c = 0; c < GetNumberCols(); ++c)
        if (std::abs(x - (ColX(c) + GetColWidth(c))) <= kSizingSlop
            && (c < m_model.GetLockedColumns() || c >= m_leftCol) && OnCanSizeCol(c))
            return c;
    return -1;
}

bool CUGCtrl::CellAt(const QPoint& pt, int* col, int* row) const
{
    *col = HitTestColumn(pt.x());
    *row = HitTestRow(pt.y());
    // Both outputs have been written by now, so callers must go by the result and not by the
    // values.
    if (*col < 0 || *row < 0)
        return false;
    int c1, c2;
    // A point on any column of a join counts as its first column, the same one PaintCell is given
    // for the join, so pressed state and painting agree.
    if (m_model.GetJoinRange(*col, *row, &c1, &c2))
        *col = c1;
    return true;
}

void CUGCtrl::GridMousePress(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton)
        return;
    const QPoint pt = e->position().toPoint();
    const int th = m_model.GetTopHeadingHeight();
    const int sideW = m_model.GetSideHeadingWidth();
    m_grid->setFocus(Qt::MouseFocusReason);

    if (pt.y() < th) {
        // Heading: a drag on a column edge or on the bottom edge resizes.
        const int edge = SizingColAt(pt.x());
        // The edge tests come before the click, so the start of a resize sends no OnTH_LClicked.
        if (edge >= 0) {
            m_sizingCol = edge;
            return;
        }
        // The point is already known to lie above th, so only the inner side counts: with a
        // heading 20 high, y from 17 to 19 starts the drag.
        if (th - pt.y() <= kSizingSlop && OnCanSizeTopHdg()) {
            m_sizingTop = true;
            return;
        }
        const int col = HitTestColumn(pt.x());
        if (col >= 0) {
            QRect r;
            GetCellRect(col, -1, &r);
            OnTH_LClicked(col, -1, 1, r, pt, false);
        }
        // Row -1 marks a heading press, which makes the release go to OnTH_LClicked for this same
        // column, wherever the pointer is by then. In the corner col is -1 and the release reports
        // nothing.
        m_pressCol = col;
        m_pressRow = -1;
        return;
    }
    if (pt.x() < sideW) {
        if (sideW - pt.x() <= kSizingSlop && OnCanSizeSideHdg())
            m_sizingSide = true;
        return;
    }
    int col, row;
    if (!CellAt(pt, &col, &row))
        return;
    const bool ctrl = e->modifiers() & Qt::ControlModifier;
    const bool shift = e->modifiers() & Qt::ShiftModifier;
    // Moving comes first because it can scroll a partly visible cell into view; the rectangle
    // fetched below is then the cell's new place.
    MoveCurrent(col, row, ctrl, shift);
    QRect r;
    GetCellRect(col, row, &r);
    m_pressCol = col;
    m_pressRow = row;
    CUGCell cell;
    m_model.GetResolvedCell(col, row, &cell);
    // The cell type sees the click before the control does, and its answer is passed on as
    // processed. The 1 means button down; GridMouseRelease sends 0.
    const bool processed = GetCellType(cell.GetCellType())->OnLClicked(*this, col, row, 1, r, pt);
    OnLClicked(col, row, 1, r, pt, processed);
}

void CUGCtrl::GridMouseRelease(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton)
        return;
    const QPoint pt = e->position().toPoint();
    // The release that ends a resize drag only clears the drag state and is not reported as a
    // click.
    if (m_sizingCol >= 0 || m_sizingTop || m_sizingSide) {
        m_sizingCol = -1;
        m_sizingTop = m_sizingSide = false;
        return;
    }
    const int pressCol = m_pressCol;
    const int pressRow = m_pressRow;
    // The press is copied and cleared before any handler runs, so repaints from here on no longer
    // show the cell pressed. Row -2 means no press, as -1 is taken by the heading.
    m_pressCol = -1;
    m_pressRow = -2;
    if (pressRow == -1) {
        if (pressCol >= 0) {
            QRect r;
            GetCellRect(pressCol, -1, &r);
            OnTH_LClicked(pressCol, -1, 0, r, pt, false);
        }
        return;
    }
    // Repaints the cell in its unpressed look, even if the button came up somewhere else.
    if (pressRow >= 0)
        RedrawCell(pressCol, pressRow);
    int col, row;
    if (!CellAt(pt, &col, &row))
        return;
    QRect r;
    GetCellRect(col, row, &r);
    CUGCell cell;
    m_model.GetResolvedCell(col, row, &cell);
    bool processed = false;
    // The cell type gets the release only on the cell that got the press; the control's OnLClicked
    // below is told of it on whichever cell it happens.
    if (col == pressCol && row == pressRow)
        processed = GetCellType(cell.GetCellType())->OnLClicked(*this, col, row, 0, r, pt);
    OnLClicked(col, row, 0, r, pt, processed);
}

void CUGCtrl::GridMouseMove(QMouseEvent* e)
{
    const QPoint pt = e->position().toPoint();
    if (m_sizingCol >= 0) {
        // The width follows the pointer from the column's left edge: with the edge at 120 and the
        // pointer at 200 it becomes 80. Dragging past the left edge stops at 1.
        SetColWidth(m_sizingCol, std::max(1, pt.x() - ColX(m_sizingCol)));
        return;
    }
    if (m_sizingTop) {
        SetTH_Height(std::max(1, pt.y()));
        return;
    }
    if (m_sizingSide) {
        // Unlike columns and the top heading, the side heading may be dragged down to 0.
        SetSH_Width(std::max(0, pt.x()));
        return;
    }
    if (e->buttons() == Qt::NoButton) {
        // Show where a heading can be dragged.
        Qt::CursorShape shape = Qt::ArrowCursor;
        const int th = m_model.GetTopHeadingHeight();
        if (pt.y() < th) {
            if (SizingColAt(pt.x()) >= 0)
                shape = Qt::SplitHCursor;
            else if (th - pt.y() <= kSizingSlop && OnCanSizeTopHdg())
                shape = Qt::SplitVCursor;
        } else if (m_model.GetSideHeadingWidth() > 0 && std::abs(pt.x() - m_model.GetSideHeadingWidth()) <= kSizingSlop
                   && OnCanSizeSideHdg()) {
            shape = Qt::SplitHCursor;
        }
        if (m_grid->cursor().shape() != shape)
            m_grid->setCursor(shape);
        return;
    }
    // A drag selects only if it began on a data cell; presses on headings leave m_pressRow
    // negative.
    if ((e->buttons() & Qt::LeftButton) && m_pressRow >= 0 && m_model.GetMultiSelectMode()) {
        const int col = HitTestColumn(pt.x());
        const int row = HitTestRow(pt.y());
        // Skips moves within the current cell, so the selection is extended on a change of cell
        // and not on every pixel.
        if (col >= 0 && row >= 0 && (col != m_model.GetCurrentCol() || row != m_model.GetCurrentRow()))
            MoveCurrent(col, row, e->modifiers() & Qt::ControlModifier, true);
    }
}

void CUGCtrl::GridDoubleClick(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton)
        return;
    const QPoint pt = e->position().toPoint();
    if (pt.y() < m_model.GetTopHeadingHeight() || pt.x() < m_model.GetSideHeadingWidth())
        return;
    int col, row;
    if (!CellAt(pt, &col, &row))
        return;
    QRect r;
    GetCellRect(col, row, &r);
    // The second press of a double click is a press as well: the cell type
    // gets it, and the release that follows.
    m_pressCol = col;
    m_pressRow = row;
    CUGCell cell;
    m_model.GetResolvedCell(col, row, &cell);
    const bool processed = GetCellType(cell.GetCellType())->OnLClicked(*this, col, row, 1, r, pt);
    OnDClicked(col, row, r, pt, processed);
}

void CUGCtrl::GridKeyPress(QKeyEvent* e)
{
    m_shiftDown = e->modifiers() & Qt::ShiftModifier;
    m_ctrlDown = e->modifiers() & Qt::ControlModifier;
    // Keys the grid has no use for go on to the dialog: Enter and Escape
    // reach its default and cancel buttons.
    int key = VirtualKeyOf(e->key());
    if (key == 0) {
        e->ignore();
        return;
    }
    // The handler gets the key by address: it can swap it for another, or set it to 0 to stop the
    // handling below.
    OnKeyDown(&key, false);
    if (key == 0)
        return;
    const int rows = GetNumberRows();
    // With no cells to move through, Tab still has to leave the grid, or the keyboard focus would
    // be stuck here.
    if (rows == 0 || GetNumberCols() == 0) {
        if (key == VK_TAB)
            MoveDialogFocus(!m_shiftDown);
        else
            e->ignore();
        return;
    }
    // Without a current cell these can be negative. The row is left as it is so that Down from -1
    // lands on row 0; MoveCurrent clamps whatever runs past either end.
    const int col = std::max(0, GetCurrentCol());
    const int row = GetCurrentRow();
    // A page is one row less than fits, so one row stays in sight as overlap: 10 full rows give a
    // step of 9. At least 1, so the keys still move in a very low window.
    const int page = std::max(1, GetVisibleRowCount() - 1);
    const bool extend = m_shiftDown && m_model.GetMultiSelectMode();
    switch (key) {
    case VK_UP: MoveCurrent(col, row < 0 ? 0 : row - 1, false, extend); break;
    case VK_DOWN: MoveCurrent(col, row + 1, false, extend); break;
    case VK_PRIOR: MoveCurrent(col, row - page, false, extend); break;
    case VK_NEXT: MoveCurrent(col, row + page, false, extend); break;
    case VK_HOME: MoveCurrent(m_ctrlDown ? col : 0, m_ctrlDown ? 0 : std::max(row, 0), false, extend); break;
    case VK_END:
        MoveCurrent(m_ctrlDown ? col : GetNumberCols() - 1, m_ctrlDown ? rows - 1 : std::max(row, 0), false, extend);
        break;
    case VK_LEFT: MoveCurrent(col - 1, std::max(row, 0), false, extend); break;
    case VK_RIGHT: MoveCurrent(col + 1, std::max(row, 0), false, extend); break;
    case VK_TAB: MoveDialogFocus(!m_shiftDown); break;
    default: e->ignore(); break;
    }
}

} // namespace gridkit

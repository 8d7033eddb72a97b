// CUGCtrl: drawing: coalesced repaints of what the model reports changed,
// painting of headings and cells, and cell sizes for best fit.
#include "gridkit/UGCtrl.h"

#include "gridkit/UGGrid.h"
#include "platform/Fonts.h"
#include "platform/QtColor.h"

#include <QPainter>

#include <algorithm>

namespace gridkit {
namespace {

// Past this many single rectangles the whole grid is repainted instead.
constexpr int kMaxDirtyRects = 64;

using platform::ToQColor;

} // namespace

// ---------------------------------------------------------------- repaint

void CUGCtrl::OnCellChanged(int col, int row)
{
    // Once everything is marked dirty, a single cell adds nothing.
    if (!m_created || m_dirtyAll)
        return;
    QRect r;
    // Cells out of view are dropped here; scrolling to them later repaints everything anyway.
    if (!GetCellRect(col, row, &r))
        return;
    if (static_cast<int>(m_dirty.size()) >= kMaxDirtyRects)
        m_dirtyAll = true;
    else
        m_dirty.push_back(r);
    ScheduleFlush();
}

void CUGCtrl::OnLayoutChanged()
{
    if (!m_created)
        return;
    // The flag also makes FlushDirty bring the scroll position back into range, which single
    // rectangles do not.
    m_dirtyAll = true;
    ScheduleFlush();
}

void CUGCtrl::OnSelectionChanged()
{
    OnLayoutChanged();
}

void CUGCtrl::ScheduleFlush()
{
    if (m_flushPending || !m_created)
        return;
    m_flushPending = true;
    // Queued, so the flush runs once control is back in the event loop, and the pending flag lets
    // all changes made until then share it.
    QMetaObject::invokeMethod(this, &CUGCtrl::FlushDirty, Qt::QueuedConnection);
}

void CUGCtrl::FlushDirty()
{
    // Cleared even when painting is off; otherwise SetPaintMode could not schedule the flush that
    // shows the kept changes.
    m_flushPending = false;
    if (!m_paint)
        return; // kept until painting is back on
    // The clamps must precede the bars and the repaint, which both read the new position.
    // MaxLeftCol never returns less than the locked count, so the clamp bounds are in order.
    if (m_dirtyAll) {
        // Rows or columns may have gone: keep the scroll position inside.
        const int top = std::clamp(m_topRow, 0, MaxTopRow());
        const int left = std::clamp(m_leftCol, m_model.GetLockedColumns(), MaxLeftCol());
        m_topRow = top;
        m_leftCol = left;
        SyncScrollBars();
        m_grid->update();
    } else {
        for (const QRect& r : m_dirty)
            m_grid->update(r);
    }
    m_dirty.clear();
    m_dirtyAll = false;
}

void CUGCtrl::SetPaintMode(bool on)
{
    m_paint = on;
    // Changes gathered while painting was off are still in m_dirty or m_dirtyAll and are flushed
    // now.
    if (on && (m_dirtyAll || !m_dirty.empty()))
        ScheduleFlush();
}

void CUGCtrl::RedrawCell(int col, int row)
{
    OnCellChanged(col, row);
}

void CUGCtrl::RedrawRow(int row)
{
    for (int c = 0; c < GetNumberCols(); ++c)
        OnCellChanged(c, row);
}

void CUGCtrl::RedrawCol(int col)
{
    if (!m_created)
        return;
    QRect r;
    // The heading row is asked for because joins apply to data rows only: its rectangle has just
    // this column's x and width, which are then stretched over the full height.
    if (GetCellRect(col, -1, &r)) {
        m_dirty.push_back(QRect(r.x(), 0, r.width(), m_grid->height()));
        ScheduleFlush();
    }
}

void CUGCtrl::RedrawAll()
{
    OnLayoutChanged();
}

// ---------------------------------------------------------------- painting

COLORREF CUGCtrl::OnGetDefBackColor(int /*section*/)
{
    return 0xFFFFFF;
}

void CUGCtrl::OnDrawFocusRect(QPainter* p, const QRect& rect)
{
    QPen pen(Qt::black, 1, Qt::DotLine);
    p->setPen(pen);
    p->setBrush(Qt::NoBrush);
    // drawRect with a pen 1 wide draws its right and bottom lines one pixel beyond the rectangle's
    // size, so it is shrunk to stay inside the cell.
    p->drawRect(rect.adjusted(0, 0, -1, -1));
}

CellLook CUGCtrl::LookOf(const CUGCell& cell, int col, int row) const
{
    CellLook look;
    if (row >= 0) {
        // With row highlighting on, each cell of the current row counts as current; otherwise only
        // the current cell does.
        const bool current = row == m_model.GetCurrentRow()
            && (m_model.GetHighlightRow() || col == m_model.GetCurrentCol());
        // A cell shows as selected either as the current one, if the mode has CellModeHighlight,
        // or by lying in a selection block. Headings, with row -1, never get here.
        look.selected = ((m_model.GetCurrentCellMode() & CellModeHighlight) && current)
            || m_model.IsInSelectionBlock(col, row);
    }
    look.text = ToQColor(look.selected ? cell.GetHTextColor() : cell.GetTextColor());
    look.back = ToQColor(look.selected ? cell.GetHBackColor() : cell.GetBackColor());
    look.font = GetQFont(cell.GetFont());
    look.align = cell.GetAlignment();
    look.pressed = col == m_pressCol && row == m_pressRow;
    return look;
}

void CUGCtrl::PaintCell(QPainter& p, int col, int row, const QRect& rect) const
{
    CUGCell cell;
    if (!m_model.GetResolvedCell(col, row, &cell))
        return;
    const CellLook look = LookOf(cell, col, row);
    const QString text = QString::fromStdString(m_model.GetShownText(cell));
    GetCellType(cell.GetCellType())->OnDraw(p, rect, cell, text, look);
    // Borders come after OnDraw so that the cell's own background can't cover them. QRect's right
    // and bottom are the last pixels inside, so the lines stay within the cell.
    if (const int b = cell.GetBorder()) {
        p.setPen(QPen(ToQColor(cell.GetBorderColor()), 1));
        const int l = rect.left(), t = rect.top(), r = rect.right(), btm = rect.bottom();
        if (b & BorderLeft)
            p.drawLine(l, t, l, btm);
        if (b & BorderTop)
            p.drawLine(l, t, r, t);
        if (b & BorderRight)
            p.drawLine(r, t, r, btm);
        if (b & BorderBottom)
            p.drawLine(l, btm, r, btm);
    }
}

void CUGCtrl::PaintGrid(QPainter& p, const QRect& clip)
{
    if (!m_created)
        return;
    const int w = m_grid->width();
    const int h = m_grid->height();
    const int th = m_model.GetTopHeadingHeight();
    const int sideW = m_model.GetSideHeadingWidth();
    const int cols = GetNumberCols();
    const int rows = GetNumberRows();
    const int locked = m_model.GetLockedColumns();
    const int scrollLeft = ScrollAreaLeft();
    // CUGGrid is set to paint opaquely and Qt does not clear it first, so the area beyond the last
    // row and column has to be filled here.
    p.fillRect(clip, ToQColor(OnGetDefBackColor(SectionGrid)));

    // One band of cells (a heading row or a data row) at y with height rh.
    auto paintBand = [&](int row, int y, int rh) {
        const QRect band(0, y, w, rh);
        if (!band.intersects(clip))
            return;
        if (sideW > 0) {
            const QRect side(0, y, sideW, rh);
            p.fillRect(side, ToQColor(OnGetDefBackColor(row < 0 ? SectionCorner : SectionSideHeading)));
        }
        auto paintRange = [&](int from, int to, const QRect& area) {
            p.save();
            // The clip keeps the scrolled columns from painting over the locked ones and the side
            // heading; save and restore undo it for the next range.
            p.setClipRect(area & clip);
            for (int c = from; c < to; ++c) {
                const int x = ColX(c);
                if (x >= area.right() + 1)
                    break;
                int c1 = c, c2 = c;
                // A join is drawn once, over its full width. If it begins left of this range, its
                // first column here draws it from ColX(c1) and the clip cuts off the rest. For a
                // join of 2 to 4 with the range starting at 3, the rectangle starts at column 2.
                if (row >= 0 && m_model.GetJoinRange(c, row, &c1, &c2)) {
                    if (c1 != c && c != from) {
                        continue; // drawn with the join's first column
                    }
                    const int jx = ColX(c1);
                    const QRect r(jx, y, ColX(c2) + m_model.GetColWidth(c2) - jx, rh);
                    if (r.intersects(clip))
                        PaintCell(p, c1, row, r);
                    // Jumps to the join's last column, but not beyond this range. A join that
                    // crosses the locked boundary is thus drawn in both ranges, each showing its
                    // own part.
                    c = std::max(c, std::min(c2, to - 1));
                    continue;
                }
                const QRect r(x, y, m_model.GetColWidth(c), rh);
                if (r.right() >= area.left() && r.intersects(clip))
                    PaintCell(p, c, row, r);
            }
            p.restore();
        };
        // Locked columns stand still between the side heading and scrollLeft; the others start at
        // m_leftCol.
        if (locked > 0)
            paintRange(0, locked, QRect(sideW, y, std::max(0, scrollLeft - sideW), rh));
        paintRange(std::max(m_leftCol, locked), cols, QRect(scrollLeft, y, std::max(0, w - scrollLeft), rh));
    };

    if (th > 0)
        paintBand(-1, 0, th);
    if (rows > 0) {
        p.save();
        // Keeps the data rows and the focus rectangle off the top heading.
        p.setClipRect(QRect(0, th, w, h - th) & clip);
        const long long base = m_model.GetRowTop(m_topRow);
        // Skips rows above the clip. With a heading of 20, rows 20 high, top row 10 and the clip
        // starting at 100, the offset is 200 + 80 = 280, so painting starts at row 14.
        const int firstRow = std::max(m_topRow, m_model.GetRowAt(base + std::max(0, clip.top() - th)));
        for (int r = firstRow; r < rows; ++r) {
            // Row tops are subtracted as long long and only the small distance from the top row is
            // narrowed to int, so very tall grids keep their precision.
            const int y = th + static_cast<int>(m_model.GetRowTop(r) - base);
            if (y > clip.bottom() || y >= h)
                break;
            paintBand(r, y, m_model.GetRowHeight(r));
        }
        // Drawn after all rows so that no cell paints over it.
        if (m_model.GetCurrentCellMode() & CellModeFocus) {
            QRect fr;
            if (GetCellRect(m_model.GetCurrentCol(), m_model.GetCurrentRow(), &fr) && fr.intersects(clip)) {
                p.setClipRect(QRect(0, th, w, h - th) & clip);
                OnDrawFocusRect(&p, fr);
            }
        }
        p.restore();
    }
}

// ---------------------------------------------------------------- sizing

QSize CUGCtrl::GetCellBestSize(int col, int row) const
{
    CUGCell cell;
    // An empty QSize has width -1; BestFit still sets a column width of at least 1.
    if (!m_model.GetResolvedCell(col, row, &cell))
        return QSize();
    const QFontMetrics fm(GetQFont(cell.GetFont()));
    const QString text = QString::fromStdString(m_model.GetShownText(cell));
    return GetCellType(cell.GetCellType())->GetBestSize(fm, cell, text);
}

void CUGCtrl::BestFit(int fromCol, int toCol, int maxRows, int flags)
{
    fromCol = std::max(0, fromCol);
    toCol = std::min(toCol, GetNumberCols() - 1);
    const int rows = std::min(maxRows, GetNumberRows());
    for (int c = fromCol; c <= toCol; ++c) {
        // Row -1 is the heading, so the column starts out at least as wide as its title needs.
        int widest = GetCellBestSize(c, -1).width();
        long long sum = 0;
        int counted = 0;
        for (int r = 0; r < rows; ++r) {
            int c1, c2;
            // A joined cell has the room of several columns, so its text does not count towards
            // any one of them.
            if (m_model.GetJoinRange(c, r, &c1, &c2))
                continue;
            const int bw = GetCellBestSize(c, r).width();
            widest = std::max(widest, bw);
            sum += bw;
            ++counted;
        }
        int width = widest;
        // The average replaces the widest cell but not the heading: cells of 40, 60 and 110 under
        // a heading of 50 give max(50, 70) = 70. Without counted rows the widest stays, which also
        // avoids dividing by zero.
        if ((flags & BestFitAverage) && counted > 0)
            width = std::max(GetCellBestSize(c, -1).width(), static_cast<int>(sum / counted));
        SetColWidth(c, std::max(width, 1));
    }
}

} // namespace gridkit

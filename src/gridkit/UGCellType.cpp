/*
 * Draws, measures and handles clicks for four kinds of cell: plain text, check box, button and
 * sort arrow. Each OnDraw fills the background first and leaves its text to the shared DrawText,
 * adjusting the rectangle or the look beforehand. The GetBestSize methods add up the same margins
 * that drawing uses, so the two must change together. Clicks on a check box or button go through
 * the grid, which is told to change or redraw the cell and is then notified.
 */
#include "gridkit/UGCellType.h"

#include "gridkit/UGCtrl.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPolygon>

#include <algorithm>

namespace gridkit {
namespace {

constexpr int kTextMargin = 3;
constexpr int kBoxSize = 13;
constexpr int kArrowWidth = 8;

} // namespace

// ---------------------------------------------------------------- normal

void CUGCellType::DrawText(QPainter& p, const QRect& rect, const QString& text, const CellLook& look) const
{
    // The painter is shared from cell to cell, so the font is set only when it differs, while the
    // pen is set for each text.
    if (text.isEmpty())
        return;
    // Placed by hand and drawn at a point: a laid-out drawText costs several
    // times as much, and a quote board draws hundreds of cells per frame.
    if (p.font() != look.font)
        p.setFont(look.font);
    p.setPen(look.text);
    const QFontMetrics fm = p.fontMetrics();
    const QRect area = rect.adjusted(kTextMargin, 0, -kTextMargin, 0);
    const int width = fm.horizontalAdvance(text);
    int x = area.left();
    // QRect::right() is the last pixel inside, hence the + 1. In a cell 100 wide starting at 0 the
    // text area is 3 to 96, so a text 40 wide starts at 57 when right-aligned and at 30 when
    // centred. Right wins if both flags are set.
    if (look.align & AlignRight)
        x = area.right() + 1 - width;
    else if (look.align & AlignCenter)
        x = area.left() + (area.width() - width) / 2;
    // The point given to drawText lies on the baseline, so the ascent is added to the top of the
    // centred line: cell height 20, font height 16 and ascent 13 give y = 15.
    int y = rect.top() + (rect.height() - fm.height()) / 2 + fm.ascent();
    if (look.align & AlignTop)
        y = rect.top() + 1 + fm.ascent();
    else if (look.align & AlignBottom)
        y = rect.bottom() - fm.descent();
    if (width > area.width() || fm.height() > rect.height()) {
        // Too wide for the cell: keep it inside, as a clipped cell shows it.
        p.save();
        // Intersecting keeps a clip the caller has already set, and the save and restore around it
        // stop this cell's clip from reaching the next cell.
        p.setClipRect(rect, Qt::IntersectClip);
        p.drawText(QPoint(x, y), text);
        p.restore();
        return;
    }
    p.drawText(QPoint(x, y), text);
}

void CUGCellType::OnDraw(QPainter& p, const QRect& rect, const CUGCell&, const QString& text, const CellLook& look)
{
    p.fillRect(rect, look.back);
    DrawText(p, rect, text, look);
}

QSize CUGCellType::GetBestSize(const QFontMetrics& fm, const CUGCell&, const QString& text) const
{
    return QSize(fm.horizontalAdvance(text) + 2 * kTextMargin, fm.height() + 2);
}

bool CUGCellType::OnLClicked(CUGCtrl&, int, int, int, const QRect&, const QPoint&)
{
    return false;
}

// ---------------------------------------------------------------- check box

QRect CUGCheckBoxType::BoxRect(const QRect& cell, const CUGCell& c)
{
    // OnDraw and OnLClicked both take the box from here, so the clickable area is the drawn one.
    // Alignment counts only with CheckBoxUseAlign; in a cell 100 wide starting at 0 the box begins
    // at 3 by default and at 84 when right-aligned, which leaves 3 pixels on either side.
    int x = cell.left() + kTextMargin;
    int y = cell.top() + (cell.height() - kBoxSize) / 2;
    if (c.GetCellTypeEx() & CheckBoxUseAlign) {
        const int align = c.GetAlignment();
        if (align & AlignRight)
            x = cell.right() - kTextMargin - kBoxSize + 1;
        else if (align & AlignCenter)
            x = cell.left() + (cell.width() - kBoxSize) / 2;
        if (align & AlignTop)
            y = cell.top() + 1;
        else if (align & AlignBottom)
            y = cell.bottom() - kBoxSize;
    }
    return QRect(x, y, kBoxSize, kBoxSize);
}

void CUGCheckBoxType::OnDraw(QPainter& p, const QRect& rect, const CUGCell& cell, const QString& text,
                             const CellLook& look)
{
    p.fillRect(rect, look.back);
    const QRect box = BoxRect(rect, cell);
    p.fillRect(box, Qt::white);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::NoBrush);
    // A one-pixel outline reaches one pixel past the rectangle's width and height, so it is shrunk
    // to stay on the box.
    p.drawRect(box.adjusted(0, 0, -1, -1));
    if (cell.GetBool()) {
        p.setPen(QPen(Qt::black, 2));
        const QRect in = box.adjusted(3, 3, -3, -3);
        if (cell.GetCellTypeEx() & CheckBoxCheckMark) {
            p.drawLine(in.left(), in.center().y(), in.center().x() - 1, in.bottom());
            p.drawLine(in.center().x() - 1, in.bottom(), in.right(), in.top());
        } else {
            p.drawLine(in.topLeft(), in.bottomRight());
            p.drawLine(in.topRight(), in.bottomLeft());
        }
    }
    // Text is drawn only beside a box in its default place. It starts at 13 + 3 plus DrawText's
    // own margin of 3, so at 19, while the box covers 3 to 15.
    if (!text.isEmpty() && !(cell.GetCellTypeEx() & CheckBoxUseAlign)) {
        CellLook left = look;
        left.align = AlignLeft | AlignVCenter;
        DrawText(p, rect.adjusted(kBoxSize + kTextMargin, 0, 0, 0), text, left);
    }
}

QSize CUGCheckBoxType::GetBestSize(const QFontMetrics& fm, const CUGCell&, const QString& text) const
{
    const int textW = text.isEmpty() ? 0 : fm.horizontalAdvance(text) + kTextMargin;
    return QSize(kBoxSize + 2 * kTextMargin + textW, std::max(kBoxSize + 4, fm.height() + 2));
}

bool CUGCheckBoxType::OnLClicked(CUGCtrl& grid, int col, int row, int updn, const QRect& rect, const QPoint& point)
{
    // Acts on the press, not the release, and leaves heading cells alone.
    if (updn != 1 || row < 0)
        return false;
    CUGCell cell;
    // The resolved cell is used so that a style or value coming from the defaults counts too; the
    // new value is then written to the cell itself.
    if (!grid.Model().GetResolvedCell(col, row, &cell) || !BoxRect(rect, cell).contains(point))
        return false;
    const bool value = !cell.GetBool();
    grid.Model().QuickSetBool(col, row, value);
    // Sent after the write, so a handler that reads the model finds the new value.
    grid.OnCellTypeNotify(GetID(), col, row, NotifyCheckBoxSet, value ? 1 : 0);
    return true;
}

// ---------------------------------------------------------------- button

void CUGButtonType::OnDraw(QPainter& p, const QRect& rect, const CUGCell& cell, const QString& text,
                           const CellLook& look)
{
    const bool own = cell.GetCellTypeEx() & ButtonUseCellColors;
    p.fillRect(rect, look.back);
    const QRect face = rect.adjusted(1, 1, -1, -1);
    p.fillRect(face, own ? look.back : QColor(212, 208, 200));
    // Swapping the light and dark edges makes the face look sunken; the text moves by one pixel
    // with it.
    const QColor light = look.pressed ? QColor(64, 64, 64) : QColor(255, 255, 255);
    const QColor dark = look.pressed ? QColor(255, 255, 255) : QColor(64, 64, 64);
    p.setPen(light);
    p.drawLine(face.topLeft(), face.topRight());
    p.drawLine(face.topLeft(), face.bottomLeft());
    p.setPen(dark);
    // The dark edges come second and so own the two corners they share with the light ones.
    p.drawLine(face.bottomLeft(), face.bottomRight());
    p.drawLine(face.topRight(), face.bottomRight());
    CellLook centred = look;
    centred.align = AlignCenter | AlignVCenter;
    if (!own)
        centred.text = Qt::black;
    DrawText(p, look.pressed ? face.translated(1, 1) : face, text, centred);
}

QSize CUGButtonType::GetBestSize(const QFontMetrics& fm, const CUGCell&, const QString& text) const
{
    return QSize(fm.horizontalAdvance(text) + 4 * kTextMargin + 4, fm.height() + 6);
}

// A click needs a press and a release on the same cell. The press is remembered in this object,
// which therefore tracks one cell at a time; a release elsewhere returns false and sends no
// notification.
bool CUGButtonType::OnLClicked(CUGCtrl& grid, int col, int row, int updn, const QRect&, const QPoint&)
{
    if (row < 0)
        return false;
    if (updn == 1) {
        m_downCol = col;
        m_downRow = row;
        grid.RedrawCell(col, row);
        return true;
    }
    const bool same = col == m_downCol && row == m_downRow;
    // Forgotten before the redraw and the notification, so neither runs with the button still
    // recorded as down. Row -2 matches no cell, as -1 is the heading row.
    m_downCol = -1;
    m_downRow = -2;
    grid.RedrawCell(col, row);
    if (same)
        grid.OnCellTypeNotify(GetID(), col, row, NotifyButtonClicked, 0);
    return same;
}

// ---------------------------------------------------------------- sort arrow

void CUGSortArrowType::OnDraw(QPainter& p, const QRect& rect, const CUGCell& cell, const QString& text,
                              const CellLook& look)
{
    p.fillRect(rect, look.back);
    // The arrow's 11 pixels are kept free even when no arrow is shown, so the text does not shift
    // when sorting is switched on.
    const QRect textRect = rect.adjusted(0, 0, -(kArrowWidth + kTextMargin), 0);
    DrawText(p, textRect, text, look);
    const long style = cell.GetCellTypeEx();
    if (!(style & (SortArrowUp | SortArrowDown)))
        return;
    // For a cell 100 wide and 20 high at the origin the centre is (92, 9): the up arrow has its
    // base from 88 to 96 at y = 11 and its tip at y = 6. Up wins if both flags are set.
    const int cx = rect.right() - kTextMargin - kArrowWidth / 2;
    const int cy = rect.center().y();
    const int half = kArrowWidth / 2;
    QPolygon tri;
    if (style & SortArrowUp)
        tri << QPoint(cx - half, cy + half / 2) << QPoint(cx + half, cy + half / 2) << QPoint(cx, cy - half / 2 - 1);
    else
        tri << QPoint(cx - half, cy - half / 2) << QPoint(cx + half, cy - half / 2) << QPoint(cx, cy + half / 2 + 1);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(128, 128, 128));
    p.drawPolygon(tri);
    // A brush left in the painter would fill shapes drawn later that do not set their own.
    p.setBrush(Qt::NoBrush);
}

QSize CUGSortArrowType::GetBestSize(const QFontMetrics& fm, const CUGCell&, const QString& text) const
{
    // Three margins and the arrow add 17: a text 40 wide asks for 57, and taking off the arrow's
    // 11 and DrawText's two margins leaves exactly 40.
    return QSize(fm.horizontalAdvance(text) + 3 * kTextMargin + kArrowWidth, fm.height() + 2);
}

} // namespace gridkit

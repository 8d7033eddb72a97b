/*
 * Keeps a caption's text, colours, font and bitmap as plain state and redraws the whole control
 * from it. Changing the state only asks for a repaint; paintEvent later lays the background into a
 * CxMemDC and puts the text over it, broken into lines by BreakLines. Bitmaps given by resource
 * number, by path or by a dropped file all end in SetBitmap.
 */
#include "controls/CxStatic.h"

#include "controls/CxMemDC.h"
#include "controls/ResourceBitmaps.h"
#include "controls/SystemColors.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QFontMetrics>
#include <QMimeData>
#include <QPainter>
#include <QUrl>

CxStatic::CxStatic(QWidget* parent, unsigned style) : CxStatic(QString(), parent, style) {}

CxStatic::CxStatic(const QString& text, QWidget* parent, unsigned style)
    : QWidget(parent), m_text(text), m_textColor(controls::SysColorRef(controls::COLOR_WINDOWTEXT)),
      m_backColor(controls::SysColorRef(controls::COLOR_BTNFACE)), m_style(style), m_font(font())
{
    setAcceptDrops(true);
}

CxStatic::~CxStatic() = default;

void CxStatic::Invalidate() { update(); }

void CxStatic::SetText(const QString& text)
{
    m_text = text;
    // geometry() is in the parent's coordinates, as its update() needs. With the margin, a control
    // at (10, 5) of 100x20 repaints (9, 4) of 102x22.
    if (m_transparent && parentWidget())
        parentWidget()->update(geometry().adjusted(-1, -1, 1, 1)); // the parent paints what lies under the text
    else
        Invalidate();
}

void CxStatic::SetTextColor(platform::COLORREF colour)
{
    m_textColor = colour;
    Invalidate();
}

void CxStatic::SetBkColor(platform::COLORREF colour)
{
    m_backColor = colour;
    Invalidate();
}

void CxStatic::SetTransparent(bool transparent)
{
    m_transparent = transparent;
    Invalidate();
}

void CxStatic::SetFont(const QString& face, int height, int weight, bool redraw)
{
    SetFontIndirect(controls::LogFont{face.left(31), height, weight, false}, redraw);
}

void CxStatic::SetFontIndirect(const controls::LogFont& lf, bool redraw)
{
    m_font = controls::FontFromLogFont(lf);
    if (redraw)
        Invalidate();
}

bool CxStatic::SetBitmapFromResource(int resourceId, bool keepSize, uint32_t unused)
{
    // The number is stored and transparency ended before the load, so both hold even when it
    // fails; a bitmap already shown then stays.
    m_bitmapId = resourceId;
    m_bitmapFile.clear();
    m_transparent = false;
    const QImage image = controls::LoadResourceBitmap(resourceId);
    if (image.isNull())
        return false;
    SetBitmap(image, keepSize, unused);
    return true;
}

bool CxStatic::SetBitmapFromFile(const QString& path, bool keepSize, uint32_t unused)
{
    // -1 marks a bitmap that came from no resource.
    m_bitmapId = -1;
    m_bitmapFile = path;
    const QImage image(path);
    if (image.isNull())
        return false;
    SetBitmap(image, keepSize, unused);
    return true;
}

void CxStatic::SetBitmap(const QImage& bitmap, bool keepSize, uint32_t)
{
    m_hasBitmap = true;
    m_bitmap = bitmap;
    // A null image never resizes the control. It still sets m_hasBitmap, which is why paintEvent
    // tests isNull() too.
    if (!keepSize && !bitmap.isNull())
        resize(bitmap.size());
    Invalidate();
}

bool CxStatic::DropFiles(const QStringList& paths)
{
    if (paths.size() != 1 || QFileInfo(paths.front()).suffix().compare(QStringLiteral("bmp"), Qt::CaseInsensitive) != 0)
        return false;
    return SetBitmapFromFile(paths.front());
}

void CxStatic::dragEnterEvent(QDragEnterEvent* e)
{
    if (e->mimeData()->hasUrls())
        e->acceptProposedAction();
}

void CxStatic::dropEvent(QDropEvent* e)
{
    QStringList paths;
    // A URL that is no local file gives an empty path, which has no bmp suffix, so DropFiles
    // refuses it.
    for (const QUrl& url : e->mimeData()->urls())
        paths << url.toLocalFile();
    DropFiles(paths);
    e->acceptProposedAction();
}

void CxStatic::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    if (e->type() == QEvent::FontChange) {
        // A font set through SetFontIndirect lasts until the widget's own font changes, directly
        // or by inheritance from the parent.
        m_font = font();
        Invalidate();
    }
}

QStringList CxStatic::BreakLines(const QString& text, const QFontMetrics& metrics, int width)
{
    QStringList lines;
    QString rest = text;
    while (!rest.isEmpty()) {
        bool broke = false;
        for (qsizetype i = 0; i < rest.size(); ++i) {
            const QChar c = rest.at(i);
            // Tested before the width, so a break pair at the edge is not measured. "ab", CR, LF,
            // "cd" breaks at i = 2 and goes on from index 4. A lone CR or LF is an ordinary
            // character here.
            if (i + 1 < rest.size() && ((c == u'\r' && rest.at(i + 1) == u'\n') || (c == u'\n' && rest.at(i + 1) == u'\r'))) {
                lines << rest.left(i);
                rest = rest.mid(i + 2);
                broke = true;
                break;
            }
            if (metrics.horizontalAdvance(rest.left(i + 1)) <= width)
                continue;
            // Too wide: at least one character per line, so a narrow control still ends.
            const QString piece = rest.left(std::max<qsizetype>(i, 1));
            const qsizetype blank = piece.lastIndexOf(u' ');
            // If "hello wo" is all that fits of "hello world", the last blank is at 5: the line is
            // "hello", the blank is dropped and "world" remains. A piece without a blank, or
            // ending in one, is taken whole, so the rest always gets shorter.
            if (blank < 0 || blank == piece.size() - 1) {
                lines << piece;
                rest = rest.mid(piece.size());
            } else {
                lines << piece.left(blank);
                rest = rest.mid(blank + 1);
            }
            broke = true;
            break;
        }
        // The whole remainder fits. Text that ends in a break pair never gets here with an empty
        // rest, so it adds no empty last line.
        if (!broke) {
            lines << rest;
            break;
        }
    }
    return lines;
}

void CxStatic::DrawTextLines(QPainter& painter, const QRect& rect)
{
    int flags = Qt::TextSingleLine;
    flags |= (m_style & controls::SS_RIGHT) ? Qt::AlignRight : (m_style & controls::SS_CENTER) ? Qt::AlignHCenter : Qt::AlignLeft;
    if (m_text.contains(u'\t'))
        flags |= Qt::TextExpandTabs;
    Qt::TextElideMode elide = Qt::ElideNone;
    // The masked value is compared whole because SS_WORDELLIPSIS contains the SS_PATHELLIPSIS bit;
    // only the path style elides in the middle.
    if (m_style & controls::SS_ELLIPSISMASK)
        elide = (m_style & controls::SS_ELLIPSISMASK) == controls::SS_PATHELLIPSIS ? Qt::ElideMiddle : Qt::ElideRight;
    const QFontMetrics metrics(painter.font());
    const QStringList lines = BreakLines(m_text, metrics, rect.width());
    const int lineHeight = metrics.ascent() + metrics.descent();
    int top = rect.top();
    // Three lines of 14 pixels in a height of 60 start at 9. Five lines start at -5, so the
    // overflow is cut at both ends.
    if (m_style & controls::SS_CENTERIMAGE)
        top = (rect.height() - static_cast<int>(lines.size()) * lineHeight) / 2;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QRect lineRect(rect.left(), top + static_cast<int>(i) * lineHeight, rect.width(), rect.bottom() - top - static_cast<int>(i) * lineHeight + 1);
        const QString shown = elide == Qt::ElideNone ? lines[i] : metrics.elidedText(lines[i], elide, rect.width());
        painter.drawText(lineRect, flags | Qt::AlignTop, shown);
    }
}

void CxStatic::paintEvent(QPaintEvent*)
{
    QPainter target(this);
    const QRect r = rect();
    CxMemDC dc(&target, r, m_transparent, platform::ToQColor(m_backColor));
    QPainter& p = dc.painter();
    if (m_hasBitmap && !m_bitmap.isNull()) {
        // One pixel short of the bitmap in each direction, as the title strips are drawn.
        p.drawImage(r, m_bitmap, QRect(0, 0, m_bitmap.width() - 1, m_bitmap.height() - 1));
        m_transparent = false;
    } else if (!m_transparent) {
        p.fillRect(r, platform::ToQColor(m_backColor));
    }
    // DrawTextLines measures with the painter's font, so this must come before it.
    p.setFont(m_font);
    p.setPen(platform::ToQColor(m_textColor));
    DrawTextLines(p, r);
}

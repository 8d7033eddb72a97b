/*
 * Paints a label's text in its own font and colours. The setters store what paintEvent later uses,
 * and both font setters build the font through FontFromLogFont. A disabled control is left to
 * QLabel, which draws the label's own text instead of the stored one.
 */
#include "controls/CColorStatic.h"

#include "platform/Fonts.h"
#include "platform/QtColor.h"

#include <QPainter>

namespace controls {

QFont FontFromLogFont(const LogFont& lf)
{
    // The face name is cut to 31 characters, the room a Windows LOGFONT has beside the terminator.
    return platform::MakeFont(lf.face.left(31), lf.height, lf.weight, lf.italic);
}

} // namespace controls

CColorStatic::CColorStatic(QWidget* parent) : QLabel(parent)
{
    m_font = controls::FontFromLogFont({QStringLiteral("宋体"), 12, 400, false});
}

CColorStatic::~CColorStatic() = default;

void CColorStatic::SetFont(const QString& face, int height, int weight, bool redraw)
{
    const controls::LogFont lf{face.left(31), height, weight, false};
    SetFontIndirect(&lf, redraw);
}

void CColorStatic::SetFontIndirect(const controls::LogFont* lf, bool redraw)
{
    if (!lf)
        return;
    m_font = controls::FontFromLogFont(*lf);
    if (redraw)
        repaint();
}

void CColorStatic::SetWindowText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    update();
    // Only the area behind the text is filled when painting, so the parent must redraw what lies
    // beneath or the old text could show through. geometry() is already in the parent's
    // coordinates.
    if (QWidget* parent = parentWidget())
        parent->update(geometry());
}

void CColorStatic::paintEvent(QPaintEvent* e)
{
    if (!isEnabled()) {
        QLabel::paintEvent(e);
        return;
    }
    // The label's own text is kept in m_text from here on, so GetStoredText returns it too.
    if (m_text.isEmpty())
        m_text = text();
    QPainter p(this);
    // Set before boundingRect, which measures with the painter's font; the filled area then fits
    // the text drawn below.
    p.setFont(m_font);
    int flags = (m_style & controls::SS_RIGHT) ? Qt::AlignRight : (m_style & controls::SS_CENTER) ? Qt::AlignHCenter : Qt::AlignLeft;
    flags |= Qt::AlignTop;
    if (!(m_style & 0xC))
        flags |= Qt::TextWordWrap;
    // The text cells are drawn opaque in the background colour; the rest of
    // the control shows what lies under it.
    const QRect used = p.boundingRect(rect(), flags, m_text);
    p.fillRect(used.intersected(rect()), platform::ToQColor(m_backColor));
    p.setPen(platform::ToQColor(m_textColor));
    p.drawText(rect(), flags, m_text);
}

/*
 * Paints into a pixmap in the target's own coordinates and copies it over on destruction.
 */
#include "controls/CxMemDC.h"

CxMemDC::CxMemDC(QPainter* target, const QRect& rect, bool copyBackground, const QColor& background)
    : m_pixmap(rect.size().expandedTo(QSize(1, 1))), m_target(target), m_rect(rect)
{
    m_pixmap.fill(copyBackground ? QColor(Qt::transparent) : background);
    m_painter.begin(&m_pixmap);
    m_painter.translate(-rect.topLeft());
}

CxMemDC::~CxMemDC()
{
    // Painting has to end before the pixmap itself is drawn.
    m_painter.end();
    if (m_target && m_rect.isValid())
        m_target->drawPixmap(m_rect.topLeft(), m_pixmap);
}

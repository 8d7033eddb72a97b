/*
 * Paints into a pixmap and copies it to the target on destruction, so with copy back set the
 * target must outlive this object.
 */
#include "controls/CMemoryDC.h"

#include "controls/SystemColors.h"

CMemoryDC::CMemoryDC(QPainter* target, const QRect& rect, bool copyBack)
    : m_pixmap(rect.size().expandedTo(QSize(1, 1))), m_target(target), m_copyBack(copyBack), m_rect(rect)
{
    // At least 1 x 1 in size, since a painter cannot begin on a null pixmap.
    m_pixmap.fill(controls::SysColor(controls::COLOR_BTNFACE));
    m_painter.begin(&m_pixmap);
    m_painter.translate(-rect.topLeft());
}

CMemoryDC::~CMemoryDC()
{
    // Painting must end before the pixmap is drawn elsewhere.
    m_painter.end();
    if (m_copyBack && m_target && m_rect.isValid())
        m_target->drawPixmap(m_rect.topLeft(), m_pixmap);
}

#pragma once
// An off-screen surface over a rectangle of a target painter: paint into it
// through painter(), and when it goes out of scope the result is copied to
// the target in one piece (when copy back is set). It starts filled with the
// button-face colour.
#include <QPainter>
#include <QPixmap>
#include <QRect>

class CMemoryDC {
public:
    CMemoryDC(QPainter* target, const QRect& rect, bool copyBack = true);
    ~CMemoryDC();
    CMemoryDC(const CMemoryDC&) = delete;
    CMemoryDC& operator=(const CMemoryDC&) = delete;

    // Paints in the target's coordinates: the rectangle's top-left maps to
    // the surface's origin.
    QPainter& painter() { return m_painter; }
    const QPixmap& pixmap() const { return m_pixmap; }

private:
    QPixmap m_pixmap;
    QPainter m_painter;
    QPainter* m_target;
    bool m_copyBack;
    QRect m_rect;
};

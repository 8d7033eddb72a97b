#pragma once
// The off-screen surface CxStatic draws through. With copy background the
// surface starts transparent, so what lies under the control stays under the
// drawing; otherwise it starts filled with the background colour. The result
// goes to the target in one piece when the surface goes out of scope.
#include <QColor>
#include <QPainter>
#include <QPixmap>

class CxMemDC {
public:
    CxMemDC(QPainter* target, const QRect& rect, bool copyBackground, const QColor& background);
    ~CxMemDC();
    CxMemDC(const CxMemDC&) = delete;
    CxMemDC& operator=(const CxMemDC&) = delete;

    QPainter& painter() { return m_painter; }

private:
    QPixmap m_pixmap;
    QPainter m_painter;
    QPainter* m_target;
    QRect m_rect;
};

/*
 * Colours a line edit through its palette and, when a border colour is set, paints two one-pixel
 * rings over its edge.
 */
#include "controls/CEditEx.h"

#include "controls/SystemColors.h"

#include <QPainter>

CEditEx::CEditEx(QWidget* parent) : QLineEdit(parent), m_textColor(controls::SysColorRef(controls::COLOR_WINDOWTEXT))
{
    // Changing a copy of the current palette and setting it back keeps its other colours.
    QPalette pal = palette();
    pal.setColor(QPalette::Base, controls::SysColor(controls::COLOR_WINDOW));
    pal.setColor(QPalette::Text, platform::ToQColor(m_textColor));
    setPalette(pal);
}

CEditEx::~CEditEx() = default;

void CEditEx::SetTextColor(platform::COLORREF colour)
{
    m_textColor = colour;
    QPalette pal = palette();
    pal.setColor(QPalette::Text, platform::ToQColor(colour));
    setPalette(pal);
}

void CEditEx::SetBorderColor(int64_t colour)
{
    m_borderColor = colour;
    update();
}

void CEditEx::paintEvent(QPaintEvent* e)
{
    // The base class paints first; otherwise it would draw over the border.
    QLineEdit::paintEvent(e);
    if (m_borderColor != kNoBorder) {
        QPainter painter(this);
        PaintBorder(painter);
    }
}

void CEditEx::PaintBorder(QPainter& painter) const
{
    if (m_borderColor == kNoBorder)
        return;
    painter.setBrush(Qt::NoBrush);
    painter.setPen(platform::ToQColor(static_cast<platform::COLORREF>(m_borderColor)));
    // An outline reaches one pixel beyond the rectangle's width and height, hence the -1: in an
    // edit of 100 x 20 it lies on columns 0 and 99 and rows 0 and 19. The inner ring below then
    // takes columns 1 and 98.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    painter.setPen(controls::SysColor(controls::COLOR_WINDOW));
    painter.drawRect(rect().adjusted(1, 1, -2, -2));
}

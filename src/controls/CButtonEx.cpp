/*
 * Tracks hovering with one flag and one timer. A mouse move inside the button sets the flag and
 * starts the timer; a leave event, or a timer tick that finds another widget under the cursor,
 * ends the hover through OnMouseLeave.
 */
#include "controls/CButtonEx.h"

#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QTimerEvent>

CButtonEx::CButtonEx(QWidget* parent) : QPushButton(parent) { Init(); }
CButtonEx::CButtonEx(const QString& text, QWidget* parent) : QPushButton(text, parent) { Init(); }
CButtonEx::~CButtonEx() = default;

void CButtonEx::Init()
{
    setCursor(Qt::PointingHandCursor);
    // Without tracking, Qt sends mouse moves only while a mouse button is held, and hovering would
    // not start.
    setMouseTracking(true);
}

void CButtonEx::SetTooltipText(const QString& text)
{
    m_tooltipText = text;
    setToolTip(text);
}

void CButtonEx::mouseMoveEvent(QMouseEvent* e)
{
    // The rectangle test matters during a press, when moves outside the button arrive here as
    // well.
    if (!m_hover && rect().contains(e->position().toPoint())) {
        update();
        m_hover = true;
        m_timers.SetTimer(kHoverTimer, 50);
        OnHoverEnter();
        emit hoverChanged(true);
    }
    QPushButton::mouseMoveEvent(e);
}

void CButtonEx::timerEvent(QTimerEvent* e)
{
    const auto id = m_timers.IdOf(e->timerId());
    // Timers not set through m_timers go to the base class.
    if (!id) {
        QPushButton::timerEvent(e);
        return;
    }
    if (*id == kHoverTimer && QApplication::widgetAt(QCursor::pos()) != this) {
        m_timers.KillTimer(kHoverTimer);
        OnMouseLeave();
    }
}

void CButtonEx::leaveEvent(QEvent* e)
{
    QPushButton::leaveEvent(e);
    OnMouseLeave();
}

void CButtonEx::OnMouseLeave()
{
    // The timer and the leave event can both report the same hover; the second finds the flag
    // cleared and does nothing.
    if (!m_hover)
        return;
    // Called while m_hover is still set, so IsHovering() is true inside an override but false for
    // receivers of hoverChanged.
    OnHoverLeave();
    m_hover = false;
    m_timers.KillTimer(kHoverTimer);
    repaint();
    emit hoverChanged(false);
}

void CButtonEx::mouseDoubleClickEvent(QMouseEvent* e)
{
    // A fast second click is a click too: the window system sends Press,
    // Release, DblClick, Release, so the double click is the second press.
    mousePressEvent(e);
}

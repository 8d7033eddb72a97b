#pragma once
// A push button that knows when the mouse is over it: hand cursor, redraw on
// entering and leaving (leaving found by a 50 ms check of the window under
// the cursor, so it ends even when no further mouse move reaches the button),
// an optional tooltip text, and a double click that counts as a second click.
#include "platform/WindowTimers.h"

#include <QPushButton>

class CButtonEx : public QPushButton {
    Q_OBJECT
public:
    explicit CButtonEx(QWidget* parent = nullptr);
    explicit CButtonEx(const QString& text, QWidget* parent = nullptr);
    ~CButtonEx() override;

    bool IsHovering() const { return m_hover; }
    // Shown while hovering; an empty text shows none.
    void SetTooltipText(const QString& text);
    const QString& GetTooltipText() const { return m_tooltipText; }

    static constexpr unsigned kHoverTimer = 1;

signals:
    void hoverChanged(bool hovering);

protected:
    virtual void OnHoverEnter() {}
    virtual void OnHoverLeave() {}
    // The hover ended: the window under the cursor is another one.
    void OnMouseLeave();

    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void timerEvent(QTimerEvent* e) override;

private:
    void Init();
    bool m_hover = false;
    QString m_tooltipText;
    platform::WindowTimers m_timers{this};
};

#pragma once
// A label that paints its own text in its own text and background colours
// and font. Its text (SetWindowText) is kept apart from the label's own text,
// which shows only while no text was set; setting the same text again does
// nothing, another text repaints the control and the parent under it.
#include "controls/StaticStyle.h"
#include "platform/Colors.h"

#include <QLabel>

class CColorStatic : public QLabel {
    Q_OBJECT
public:
    explicit CColorStatic(QWidget* parent = nullptr);
    ~CColorStatic() override;

    void SetTextColor(platform::COLORREF colour) { m_textColor = colour; }
    void SetBackColor(platform::COLORREF colour) { m_backColor = colour; }
    platform::COLORREF GetTextColor() const { return m_textColor; }
    platform::COLORREF GetBackColor() const { return m_backColor; }
    void SetFont(const QString& face, int height, int weight, bool redraw = true);
    void SetFontIndirect(const controls::LogFont* lf, bool redraw = true);
    const QFont& GetFont() const { return m_font; }
    // SS_LEFT, SS_CENTER, SS_RIGHT, SS_LEFTNOWORDWRAP ...
    void SetStyle(unsigned style) { m_style = style; update(); }

    void SetWindowText(const QString& text);
    const QString& GetStoredText() const { return m_text; }

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    platform::COLORREF m_textColor = 0x000000;
    platform::COLORREF m_backColor = 0xF0F0F0; // the form views' background until set
    QString m_text;
    QFont m_font;
    unsigned m_style = controls::SS_LEFT;
};

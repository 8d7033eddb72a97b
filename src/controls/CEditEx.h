#pragma once
// An edit with its own text colour and an optional one-pixel border colour.
#include "platform/Colors.h"

#include <QLineEdit>

#include <cstdint>

class CEditEx : public QLineEdit {
    Q_OBJECT
public:
    static constexpr int64_t kNoBorder = -1;

    explicit CEditEx(QWidget* parent = nullptr);
    ~CEditEx() override;

    void SetTextColor(platform::COLORREF colour);
    platform::COLORREF GetTextColor() const { return m_textColor; }
    // A COLORREF, or kNoBorder for the edit's own frame only.
    void SetBorderColor(int64_t colour);
    int64_t GetBorderColor() const { return m_borderColor; }

protected:
    void paintEvent(QPaintEvent* e) override;
    // The border in the border colour and a ring in the window colour inside it.
    void PaintBorder(QPainter& painter) const;

private:
    platform::COLORREF m_textColor;
    int64_t m_borderColor = kNoBorder;
};

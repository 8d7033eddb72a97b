#pragma once
// An edit that shows a grey cue text while it is empty and not focused.
#include "controls/CEditEx.h"

#include <QFont>

#include <optional>

class CPromptEdit : public CEditEx {
    Q_OBJECT
public:
    explicit CPromptEdit(QWidget* parent = nullptr);
    ~CPromptEdit() override;

    // The font is the caller's; without one the edit's own font is used.
    void SetPrompt(const QString& text, const QFont* font = nullptr);
    const QString& GetPrompt() const { return m_prompt; }
    bool IsShowingPrompt() const { return text().isEmpty() && !hasFocus(); }

    static constexpr platform::COLORREF kPromptColor = 0xC0C0C0;

protected:
    void paintEvent(QPaintEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    std::optional<QFont> m_promptFont;
    QString m_prompt;
};

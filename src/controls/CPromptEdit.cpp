#include "controls/CPromptEdit.h"

#include "controls/CMemoryDC.h"
#include "platform/QtColor.h"

#include <QPainter>

CPromptEdit::CPromptEdit(QWidget* parent) : CEditEx(parent) {}
CPromptEdit::~CPromptEdit() = default;

void CPromptEdit::SetPrompt(const QString& text, const QFont* font)
{
    m_prompt = text;
    m_promptFont = font ? std::optional<QFont>(*font) : std::nullopt;
    repaint();
}

void CPromptEdit::paintEvent(QPaintEvent* e)
{
    if (!IsShowingPrompt()) {
        CEditEx::paintEvent(e);
        return;
    }
    CEditEx::paintEvent(e); // the frame (and border) of an empty edit
    QPainter target(this);
    const QRect client = hasFrame() ? rect().adjusted(2, 2, -2, -2) : rect();
    CMemoryDC dc(&target, client, true);
    QPainter& p = dc.painter();
    p.fillRect(client, Qt::white);
    p.setPen(platform::ToQColor(kPromptColor));
    p.setFont(m_promptFont ? *m_promptFont : font());
    // A single-line edit starts the cue at the top; only a multi-line one centres it.
    p.drawText(client.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, m_prompt);
}

void CPromptEdit::focusInEvent(QFocusEvent* e)
{
    CEditEx::focusInEvent(e);
    repaint();
}

void CPromptEdit::focusOutEvent(QFocusEvent* e)
{
    CEditEx::focusOutEvent(e);
    repaint();
}

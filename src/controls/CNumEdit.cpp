#include "controls/CNumEdit.h"

#include "platform/NumberText.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>

namespace {

double ParseText(const QString& text)
{
    const QByteArray latin = text.toLatin1();
    return platform::ParseDouble(std::string_view(latin.constData(), static_cast<size_t>(latin.size())));
}

} // namespace

CNumEdit::CNumEdit(QWidget* parent) : QLineEdit(parent)
{
    // The value is the number the field shows: typed text counts before the
    // focus leaves, and text set by the program counts too.
    connect(this, &QLineEdit::textChanged, this, [this] { UpdateValueFromText(); });
}

CNumEdit::~CNumEdit() = default;

double CNumEdit::GetValue() const { return text().isEmpty() ? 0.0 : m_value; }

void CNumEdit::SetValue(double value)
{
    m_value = value;
    RefreshText();
}

void CNumEdit::Configure(double value, int decimals, bool negativesAllowed)
{
    m_decimals = decimals;
    m_negativesAllowed = negativesAllowed;
    SetValue(value); // a shown number is rewritten with the new value and decimals
    setFocus(Qt::OtherFocusReason);
}

void CNumEdit::UpdateValueFromText()
{
    const QString t = text();
    m_value = t.isEmpty() ? 0.0 : ParseText(t);
}

QString CNumEdit::FormatValue(double value) const
{
    return QString::fromStdString(platform::FormatFixed(value, m_decimals < 0 ? 0 : m_decimals));
}

void CNumEdit::RefreshText()
{
    if (text().isEmpty())
        return;
    m_savedText = FormatValue(m_value);
    setText(m_savedText);
}

void CNumEdit::NormalizeText()
{
    if (text().isEmpty()) {
        m_value = 0.0; // a cleared field holds no number
    } else {
        m_value = ParseText(text());
        setText(FormatValue(m_value));
    }
    m_savedText = text();
}

bool CNumEdit::IsCharAllowed(QChar ch) const
{
    const char16_t c = ch.unicode();
    const bool candidate = c < 32 || (c >= u'0' && c <= u'9') || (c == u'-' && m_negativesAllowed) || (c == u'.' && m_decimals > 0);
    if (!candidate)
        return false;
    const QString t = text();
    if (t.isEmpty())
        return true;
    const int s = hasSelectedText() ? selectionStart() : cursorPosition();
    if (c == u'.' && (t.contains(u'.') || s == 0))
        return false;
    if (c == u'-' && (t.contains(u'-') || s != 0))
        return false;
    if (c == u'\b')
        return true;
    const qsizetype d = t.indexOf(u'.');
    return !(d >= 0 && s > d + m_decimals);
}

void CNumEdit::keyPressEvent(QKeyEvent* e)
{
    m_hasFocus = true;
    // Editing keys go by key code: some carry a control character as text
    // (Delete comes as U+007F on X11) that the character filter would refuse.
    switch (e->key()) {
    case Qt::Key_Delete:
    case Qt::Key_Backspace:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_End:
        QLineEdit::keyPressEvent(e);
        return;
    default: break;
    }
    const QString typed = e->text();
    // Enter and Escape belong to the dialog; keys without a character (arrows, Delete, Home, ...) are edit keys, not typing.
    if (typed.size() != 1 || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Escape) {
        QLineEdit::keyPressEvent(e);
        return;
    }
    const QChar ch = typed.at(0);
    if (!IsCharAllowed(ch)) {
        QApplication::beep();
        emit charRefused(ch);
        e->accept();
        return;
    }
    QLineEdit::keyPressEvent(e);
}

void CNumEdit::focusInEvent(QFocusEvent* e)
{
    QLineEdit::focusInEvent(e);
    m_hasFocus = true;
    m_focusedByClick = e->reason() == Qt::MouseFocusReason;
    m_savedText = text();
    if (!m_savedText.isEmpty()) {
        setText(m_savedText);
        selectAll();
    }
}

void CNumEdit::focusOutEvent(QFocusEvent* e)
{
    m_hasFocus = false;
    m_focusedByClick = false;
    if (!m_keepText) {
        NormalizeText();
        RefreshText();
    }
    QLineEdit::focusOutEvent(e);
}

void CNumEdit::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::RightButton)
        return; // swallowed
    QLineEdit::mousePressEvent(e);
    if (m_focusedByClick) {
        m_focusedByClick = false;
        // The click that brings the focus ends with the whole text selected.
        QTimer::singleShot(0, this, [this] {
            if (hasFocus())
                selectAll();
        });
    }
}

/*
 * Shows a notice or question, with Win32-style type bits choosing icon and buttons and Win32-style
 * numbers as answers. An installed hook is tried first and replaces the dialog entirely; otherwise
 * a modal QMessageBox is built and run, and the pressed button is mapped back to its answer. The
 * GBK variant converts its text and then takes the same path.
 */
#include "platform/MessageBox.h"

#include "platform/QtText.h"

#include <QMessageBox>
#include <QPushButton>

namespace platform {
namespace {

MessageBoxHook& Hook()
{
    static MessageBoxHook hook; // UI thread only, like the boxes themselves
    return hook;
}

QMessageBox::Icon IconOf(unsigned type)
{
    // The icon sits in the second hex digit: MB_YESNO | MB_ICONWARNING is 0x34, and the mask
    // leaves 0x30, a warning.
    switch (type & 0xF0u) {
    case MB_ICONERROR: return QMessageBox::Critical;
    case MB_ICONQUESTION: return QMessageBox::Question;
    case MB_ICONWARNING: return QMessageBox::Warning;
    case MB_ICONINFORMATION: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
    }
}

} // namespace

MessageBoxHook SetMessageBoxHook(MessageBoxHook hook)
{
    // A moved-from std::function has an unspecified state, so the next line must assign the hook
    // before anyone tests it again.
    MessageBoxHook previous = std::move(Hook());
    Hook() = std::move(hook);
    return previous;
}

int MessageBox(QWidget* parent, const QString& text, const QString& caption, unsigned type)
{
    // An empty std::function tests false, which is how clearing the hook brings the real boxes
    // back.
    if (const MessageBoxHook& hook = Hook())
        return hook(MessageBoxRequest{parent, text, caption, type});

    QMessageBox box(IconOf(type), caption, text, QMessageBox::NoButton, parent);
    box.setTextFormat(Qt::PlainText);
    struct Choice {
        QMessageBox::StandardButton button;
        int answer;
    };
    Choice choices[3] = {};
    int count = 0;
    switch (type & 0x0Fu) {
    case MB_OKCANCEL:
        choices[count++] = {QMessageBox::Ok, IDOK};
        choices[count++] = {QMessageBox::Cancel, IDCANCEL};
        break;
    case MB_YESNOCANCEL:
        choices[count++] = {QMessageBox::Yes, IDYES};
        choices[count++] = {QMessageBox::No, IDNO};
        choices[count++] = {QMessageBox::Cancel, IDCANCEL};
        break;
    case MB_YESNO:
        choices[count++] = {QMessageBox::Yes, IDYES};
        choices[count++] = {QMessageBox::No, IDNO};
        break;
    // MB_OK and any button set not listed above get a single OK, so count is at least 1 and
    // choices[0] is valid below.
    default:
        choices[count++] = {QMessageBox::Ok, IDOK};
        break;
    }
    for (int i = 0; i < count; ++i) {
        // The buttons speak the program's language, as the system's own boxes did.
        const char16_t* label = u"";
        switch (choices[i].answer) {
        case IDOK: label = u"确定"; break;
        case IDCANCEL: label = u"取消"; break;
        case IDYES: label = u"是"; break;
        case IDNO: label = u"否"; break;
        default: break;
        }
        box.addButton(choices[i].button)->setText(QString::fromUtf16(label));
    }
    box.setDefaultButton(choices[0].button);
    const auto pressed = static_cast<QMessageBox::StandardButton>(box.exec());
    for (int i = 0; i < count; ++i)
        if (choices[i].button == pressed)
            return choices[i].answer;
    // Closed with Escape or the close box: Cancel where there is one, else the only answer.
    for (int i = 0; i < count; ++i)
        if (choices[i].answer == IDCANCEL)
            return IDCANCEL;
    // With no Cancel in the set, dismissing a yes/no box must not count as consent, so it answers
    // No.
    return (type & 0x0Fu) == MB_YESNO ? IDNO : IDOK;
}

int MessageBoxGbk(QWidget* parent, std::string_view gbkText, const QString& caption, unsigned type)
{
    return MessageBox(parent, FromGbk(gbkText), caption, type);
}

} // namespace platform

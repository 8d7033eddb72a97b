#pragma once
// One message box for the whole program ("提示", "错误", questions). Tests
// install a hook that sees every request and answers it instead of a person.
// The text is always shown as plain text: server texts must never be taken
// as rich text.
#include <QString>

#include <functional>
#include <string_view>

class QWidget;

namespace platform {

// Button sets and icons, combined with '|', as MessageBox takes them.
constexpr unsigned MB_OK = 0x0;
constexpr unsigned MB_OKCANCEL = 0x1;
constexpr unsigned MB_YESNOCANCEL = 0x3;
constexpr unsigned MB_YESNO = 0x4;
constexpr unsigned MB_ICONERROR = 0x10;
constexpr unsigned MB_ICONQUESTION = 0x20;
constexpr unsigned MB_ICONWARNING = 0x30;
constexpr unsigned MB_ICONINFORMATION = 0x40;

// Answers.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

struct MessageBoxRequest {
    QWidget* parent;
    QString text;
    QString caption;
    unsigned type;
};

using MessageBoxHook = std::function<int(const MessageBoxRequest&)>;

// Shows the box (modal, UI thread) and returns the button pressed.
int MessageBox(QWidget* parent, const QString& text, const QString& caption, unsigned type = MB_OK);
// The same for GBK text from records and servers.
int MessageBoxGbk(QWidget* parent, std::string_view gbkText, const QString& caption, unsigned type = MB_OK);

// Replaces the hook (empty: real boxes again); returns the previous one.
MessageBoxHook SetMessageBoxHook(MessageBoxHook hook);

// Installs a hook for one scope.
class ScopedMessageBoxHook {
public:
    explicit ScopedMessageBoxHook(MessageBoxHook hook) : m_previous(SetMessageBoxHook(std::move(hook))) {}
    ~ScopedMessageBoxHook() { SetMessageBoxHook(std::move(m_previous)); }
    ScopedMessageBoxHook(const ScopedMessageBoxHook&) = delete;
    ScopedMessageBoxHook& operator=(const ScopedMessageBoxHook&) = delete;

private:
    MessageBoxHook m_previous;
};

} // namespace platform

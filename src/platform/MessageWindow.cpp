#include "platform/MessageWindow.h"

#include "platform/WindowTimers.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QTimerEvent>

namespace platform {

namespace {

const QEvent::Type kWindowMessageEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

class WindowMessageEvent final : public QEvent {
public:
    WindowMessageEvent(unsigned m, WPARAM w, LPARAM l) : QEvent(kWindowMessageEvent), msg(m), wParam(w), lParam(l) {}
    // A message dropped unhandled (its window went first, or the loop ended)
    // gives what its parameters own to the message's disposer.
    ~WindowMessageEvent() override
    {
        if (!handled)
            DisposeUndelivered(msg, wParam, lParam);
    }
    unsigned msg;
    WPARAM wParam;
    LPARAM lParam;
    bool handled = false;
};

} // namespace

// The QObject that lives on the UI thread and receives the message events and
// timers of one MessageWindow. Deleting it discards its pending events.
class MessagePort final : public QObject {
public:
    explicit MessagePort(MessageWindow* owner) : m_owner(owner), m_timers(this)
    {
        if (QCoreApplication* app = QCoreApplication::instance())
            moveToThread(app->thread());
    }
    WindowTimers& Timers() { return m_timers; }

protected:
    bool event(QEvent* e) override
    {
        if (e->type() == kWindowMessageEvent) {
            auto* m = static_cast<WindowMessageEvent*>(e);
            m->handled = true;
            m_owner->OnMessage(m->msg, m->wParam, m->lParam);
            return true;
        }
        return QObject::event(e);
    }
    void timerEvent(QTimerEvent* e) override
    {
        if (const auto id = m_timers.IdOf(e->timerId()))
            m_owner->OnTimer(*id);
    }

private:
    MessageWindow* m_owner;
    WindowTimers m_timers;
};

MessageWindow::MessageWindow() : m_port(std::make_unique<MessagePort>(this))
{
    m_hWnd.store(RegisterWindow(this), std::memory_order_release);
}

MessageWindow::~MessageWindow() { DestroyMessageWindow(); }

void MessageWindow::DestroyMessageWindow()
{
    const HWND h = m_hWnd.exchange(0, std::memory_order_acq_rel);
    if (h)
        UnregisterWindow(h); // after this no poster reaches QueueMessage
    if (m_port) {
        m_port->Timers().KillAll();
        m_port.reset(); // drops the events already queued
    }
}

void MessageWindow::QueueMessage(unsigned msg, WPARAM wParam, LPARAM lParam)
{
    // The registry lock is held and m_port lives until unregistration has
    // taken that lock, so the port is alive here.
    QCoreApplication::postEvent(m_port.get(), new WindowMessageEvent(msg, wParam, lParam));
}

bool MessageWindow::PostMessage(unsigned msg, WPARAM wParam, LPARAM lParam) const
{
    return PostWindowMessage(&m_hWnd, msg, wParam, lParam);
}

bool MessageWindow::SetTimer(unsigned id, unsigned elapseMs)
{
    return m_port && m_port->Timers().SetTimer(id, elapseMs);
}

bool MessageWindow::KillTimer(unsigned id)
{
    return m_port && m_port->Timers().KillTimer(id);
}

void MessageWindow::OnMessage(unsigned, WPARAM, LPARAM) {}
void MessageWindow::OnTimer(unsigned) {}

bool PostWindowMessage(const std::atomic<HWND>* target, unsigned msg, WPARAM wParam, LPARAM lParam)
{
    if (!target)
        return false;
    const HWND h = target->load(std::memory_order_acquire);
    return h != 0 && PostWindowMessage(h, msg, wParam, lParam);
}

} // namespace platform

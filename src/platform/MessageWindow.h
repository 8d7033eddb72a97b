#pragma once
// A window that receives numbered window messages posted from any thread.
// Mix it into a QWidget/QObject window: the constructor registers the window
// and publishes its handle in m_hWnd (0 before and after its life), a post
// queues a Qt event for the UI thread, and there OnMessage dispatches by
// number, so WM_USER+n numbers and their wParam/lParam survive unchanged.
// The destructor unregisters first: a later post returns false and pending
// messages are discarded, never delivered to a dead window (a message with an
// undelivered handler, see WindowRegistry.h, hands its parameters to it).
//
// Receivers on other threads keep `const std::atomic<HWND>*` to m_hWnd and
// post with PostWindowMessage(target, ...).
//
// Construct and destroy on the UI thread (the thread of QCoreApplication).
#include "platform/WindowRegistry.h"

#include <atomic>
#include <memory>

namespace platform {

class MessagePort;

class MessageWindow : public IMessageSink {
public:
    MessageWindow();
    ~MessageWindow() override;
    MessageWindow(const MessageWindow&) = delete;
    MessageWindow& operator=(const MessageWindow&) = delete;

    HWND GetSafeHwnd() const { return m_hWnd.load(std::memory_order_acquire); }
    // Posts to this window; the same as PostWindowMessage(GetSafeHwnd(), ...).
    bool PostMessage(unsigned msg, WPARAM wParam = 0, LPARAM lParam = 0) const;

    // Window timers: OnTimer(id) runs on the UI thread every elapseMs.
    bool SetTimer(unsigned id, unsigned elapseMs);
    bool KillTimer(unsigned id);

    // Registry side; called under the registry lock from the posting thread.
    void QueueMessage(unsigned msg, WPARAM wParam, LPARAM lParam) final;

    std::atomic<HWND> m_hWnd{0};

protected:
    // UI thread. Unknown numbers are simply ignored by the default.
    virtual void OnMessage(unsigned msg, WPARAM wParam, LPARAM lParam);
    virtual void OnTimer(unsigned id);
    // Ends the window's message life early (the destructor does it too): a
    // derived class whose OnMessage touches its own members may call it at
    // the start of its destructor. Idempotent.
    void DestroyMessageWindow();

private:
    friend class MessagePort;
    std::unique_ptr<MessagePort> m_port;
};

// Posts through a receiver's kept handle pointer; false when there is no
// pointer, the window does not exist yet (0) or is gone.
bool PostWindowMessage(const std::atomic<HWND>* target, unsigned msg, WPARAM wParam, LPARAM lParam);

} // namespace platform

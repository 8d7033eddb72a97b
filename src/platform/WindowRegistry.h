#pragma once
// Window handles and posted window messages, without a toolkit. A window
// registers a sink and gets a handle (pointer-sized, never 0); any thread may
// post (msg, wParam, lParam) to a handle. A post to a handle whose window has
// unregistered is dropped and reported as false, as posting to a destroyed
// window is. The Qt window layer implements the sinks.
#include <cstdint>

namespace platform {

using HWND = uintptr_t;
using WPARAM = uintptr_t;
using LPARAM = intptr_t;

constexpr unsigned WM_USER = 0x0400;

class IMessageSink {
public:
    virtual ~IMessageSink() = default;
    // Called under the registry lock from the posting thread: must only queue
    // the message for the window's own thread, never handle it or block.
    virtual void QueueMessage(unsigned msg, WPARAM wParam, LPARAM lParam) = 0;
};

HWND RegisterWindow(IMessageSink* sink);
// After this returns no further post reaches the sink.
void UnregisterWindow(HWND hwnd);
bool IsWindow(HWND hwnd);
bool PostWindowMessage(HWND hwnd, unsigned msg, WPARAM wParam, LPARAM lParam);

// A message whose parameters own something (a pointer the handler deletes)
// names who frees it when a queued message is never handled: its window was
// destroyed first, or the event loop ended before it. Set once per number,
// before the first post; null removes it.
using UndeliveredHandler = void (*)(WPARAM wParam, LPARAM lParam);
void SetUndeliveredHandler(unsigned msg, UndeliveredHandler handler);
// Called by window layers for each queued message they discard unhandled.
void DisposeUndelivered(unsigned msg, WPARAM wParam, LPARAM lParam);

} // namespace platform

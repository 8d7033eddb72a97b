#pragma once
// A receiver owned by a window: every push posts UM_PACK_ARRIVED to the owner
// window, whose handler drains the queue on the UI thread.
#include "common/PackRegist.h"
#include "platform/WindowRegistry.h"

#include <atomic>

constexpr unsigned UM_PACK_ARRIVED = platform::WM_USER + 3;

class IPkRgWnd : public IPackRegist {
public:
    // ownerWindow points at the owning window's handle member, which reads 0
    // until the window exists; null means no window.
    explicit IPkRgWnd(const std::atomic<platform::HWND>* ownerWindow = nullptr) : ownerWindow_(ownerWindow) {}

    void SetOwnerWindow(const std::atomic<platform::HWND>* ownerWindow) { ownerWindow_.store(ownerWindow); }
    platform::HWND OwnerWindow() const;

    // Queues a clone, then tells the owner window (when it exists), even
    // when the queue was full.
    void Push(const INTER_PACK* message) override;

protected:
    // Posts UM_PACK_ARRIVED (wParam and lParam 0) to the owner window; never
    // waits for the UI thread. False when there is no window yet.
    bool NotifyOwner() const;

private:
    std::atomic<const std::atomic<platform::HWND>*> ownerWindow_;
};

/*
 * Queues messages for a window and posts it a wake-up after each.
 */
#include "common/PkRgWnd.h"

platform::HWND IPkRgWnd::OwnerWindow() const
{
    // Loaded once, so SetOwnerWindow cannot swap the pointer between test and use.
    const std::atomic<platform::HWND>* owner = ownerWindow_.load();
    return owner ? owner->load() : 0;
}

bool IPkRgWnd::NotifyOwner() const
{
    const platform::HWND hwnd = OwnerWindow();
    if (hwnd == 0)
        return false;
    return platform::PostWindowMessage(hwnd, UM_PACK_ARRIVED, 0, 0);
}

void IPkRgWnd::Push(const INTER_PACK* message)
{
    if (message == nullptr)
        return;
    Enqueue(*message);
    NotifyOwner();
}

#include "platform/AutoResetEvent.h"

namespace platform {

void AutoResetEvent::Set()
{
    // Notify under the lock: a waiter may destroy the event as soon as it
    // wakes, so Set must not touch it after the waiter can run.
    std::lock_guard lock(mutex_);
    signalled_ = true;
    cv_.notify_one();
}

void AutoResetEvent::Reset()
{
    std::lock_guard lock(mutex_);
    signalled_ = false;
}

bool AutoResetEvent::Wait(unsigned timeoutMs)
{
    std::unique_lock lock(mutex_);
    if (!cv_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return signalled_; }))
        return false;
    signalled_ = false;
    return true;
}

void AutoResetEvent::WaitForever()
{
    std::unique_lock lock(mutex_);
    cv_.wait(lock, [this] { return signalled_; });
    signalled_ = false;
}

} // namespace platform

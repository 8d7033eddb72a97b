#pragma once
// An auto-reset event: Set() releases exactly one waiter (or the next one to
// wait) and the event resets itself when a wait consumes it.
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace platform {

class AutoResetEvent {
public:
    explicit AutoResetEvent(bool initiallySet = false) : signalled_(initiallySet) {}
    AutoResetEvent(const AutoResetEvent&) = delete;
    AutoResetEvent& operator=(const AutoResetEvent&) = delete;

    void Set();
    void Reset();
    // True when the event was signalled within timeoutMs (consuming it).
    bool Wait(unsigned timeoutMs);
    void WaitForever();

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    bool signalled_;
};

} // namespace platform

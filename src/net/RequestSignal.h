#pragma once
// A one-shot signal for a caller that waits on its own stack until the socket
// event thread has served its request. The notification is given while the
// lock is held, so the waiter cannot return and destroy the signal while the
// setter is still touching it.
#include <condition_variable>
#include <mutex>

class RequestSignal {
public:
    void Set()
    {
        std::lock_guard lock(mutex_);
        set_ = true;
        cv_.notify_one();
    }
    void Wait()
    {
        std::unique_lock lock(mutex_);
        cv_.wait(lock, [this] { return set_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    bool set_ = false;
};

#pragma once
// A one-shot signal for a caller that waits on its own stack until the socket
// event thread has served its request. The notification is given while the
// lock is held, so the waiter cannot return and destroy the signal while the
// setter is still touching it.
#include <condition_variable>
#include <mutex>

class RequestSignal {
public:
    // result: 1 served, -1 refused.
    void Set(int result)
    {
        std::lock_guard lock(mutex_);
        result_ = result;
        set_ = true;
        cv_.notify_one();
    }
    int Wait()
    {
        std::unique_lock lock(mutex_);
        cv_.wait(lock, [this] { return set_; });
        return result_;
    }

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    bool set_ = false;
    int result_ = 0;
};

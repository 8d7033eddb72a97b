/*
 * Runs one body at a time on its own thread, with done_ and thread_ guarded by mutex_. The wrapper
 * around the body sets done_ under the lock and then wakes the waiters; a later Start or WaitDone
 * takes the finished thread out of the member and joins it.
 */
#include "platform/WorkerThread.h"

#include <chrono>
#include <system_error>

namespace platform {

bool WorkerThread::Start(std::function<void()> body)
{
    std::unique_lock lock(mutex_);
    if (thread_) {
        if (!done_)
            return false;
        std::unique_ptr<StartGatedThread> ended = std::move(thread_);
        ended->Join(); // its body has returned: the done flag was its last write
    }
    done_ = false;
    try {
        thread_ = std::make_unique<StartGatedThread>([this, body = std::move(body)] {
            body();
            {
                std::lock_guard guard(mutex_);
                done_ = true;
            }
            doneCv_.notify_all();
        });
    } catch (const std::system_error&) {
        done_ = true;
        return false;
    }
    // The thread was created suspended, so the body begins only once thread_ holds it.
    thread_->Resume();
    return true;
}

bool WorkerThread::WaitDone(int timeoutMs)
{
    std::unique_lock lock(mutex_);
    if (!thread_)
        return true;
    const auto finished = [this] { return done_; };
    if (timeoutMs < 0)
        doneCv_.wait(lock, finished);
    else if (!doneCv_.wait_for(lock, std::chrono::milliseconds(timeoutMs), finished))
        return false;
    std::unique_ptr<StartGatedThread> ended = std::move(thread_);
    lock.unlock();
    ended->Join();
    return true;
}

bool WorkerThread::Running() const
{
    std::lock_guard lock(mutex_);
    return thread_ && !done_;
}

} // namespace platform

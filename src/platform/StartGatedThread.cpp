/*
 * Starts its thread at once but parks it until the gate leaves Closed. Resume opens the gate and
 * the body runs; Join cancels a gate that is still Closed, so the thread ends without running the
 * body.
 */
#include "platform/StartGatedThread.h"

namespace platform {

StartGatedThread::StartGatedThread(std::function<void()> body) : body_(std::move(body))
{
    thread_ = std::thread([this] {
        {
            std::unique_lock lock(mutex_);
            // The predicate covers spurious wakeups and a Resume that came before this thread
            // began to wait.
            cv_.wait(lock, [this] { return gate_ != Gate::Closed; });
            if (gate_ == Gate::Cancelled)
                return;
        }
        body_();
    });
}

StartGatedThread::~StartGatedThread() { Join(); }

void StartGatedThread::Resume()
{
    {
        std::lock_guard lock(mutex_);
        if (gate_ != Gate::Closed)
            return;
        gate_ = Gate::Open;
    }
    cv_.notify_all();
}

void StartGatedThread::Join()
{
    if (!thread_.joinable())
        return;
    {
        std::lock_guard lock(mutex_);
        // Without this, a thread never resumed would wait forever and the join below would hang.
        if (gate_ == Gate::Closed)
            gate_ = Gate::Cancelled;
    }
    cv_.notify_all();
    if (thread_.get_id() == std::this_thread::get_id()) {
        thread_.detach(); // a body that releases its own owner must not join itself
        return;
    }
    thread_.join();
}

} // namespace platform

#pragma once
// A worker thread that can be started again once its body has returned, and
// waited for with a time limit: the dialogs' login and agreement workers. The
// owner asks the body to stop (its own flag) before waiting.
#include "platform/StartGatedThread.h"

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

namespace platform {

class WorkerThread {
public:
    WorkerThread() = default;
    ~WorkerThread() { WaitDone(-1); }
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;

    // Runs body on a new thread (created suspended, then resumed). False when
    // the previous body is still running or no thread can be made; a
    // finished previous thread is joined first.
    bool Start(std::function<void()> body);
    // Waits up to timeoutMs (forever when negative) for the body to return,
    // then joins the thread. True when no body is running any more.
    bool WaitDone(int timeoutMs);
    bool Running() const;

private:
    mutable std::mutex mutex_;
    std::condition_variable doneCv_;
    bool done_ = true;
    std::unique_ptr<StartGatedThread> thread_;
};

} // namespace platform

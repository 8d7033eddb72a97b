#pragma once
// A thread that is created suspended and runs its body only after Resume(),
// the way the program's workers are started. Destruction joins the thread;
// a thread never resumed is released without running its body.
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace platform {

class StartGatedThread {
public:
    explicit StartGatedThread(std::function<void()> body);
    ~StartGatedThread();
    StartGatedThread(const StartGatedThread&) = delete;
    StartGatedThread& operator=(const StartGatedThread&) = delete;

    // Lets the body run; further calls do nothing.
    void Resume();
    // Waits for the body to return (or, if never resumed, cancels it).
    void Join();
    bool Joinable() const { return thread_.joinable(); }
    std::thread::id Id() const { return thread_.get_id(); }

private:
    enum class Gate { Closed, Open, Cancelled };
    std::mutex mutex_;
    std::condition_variable cv_;
    Gate gate_ = Gate::Closed;
    std::function<void()> body_;
    std::thread thread_;
};

} // namespace platform

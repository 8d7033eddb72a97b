#include "net/SockThread.h"

#include "net/SockObject.h"
#include "net/RequestSignal.h"
#include "platform/StartGatedThread.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

SockThread::SockThread(EventCallback callback, void* owner, int waitMs)
    : callback_(callback), owner_(owner), waitMs_(waitMs > 0 ? waitMs : kDefaultWaitMs),
      wakeFd_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC))
{
}

SockThread::~SockThread()
{
    if (OnLoopThread()) {
        // The loop would go on running on the freed object: fail loudly instead.
        std::fputs("SockThread destroyed from its own loop thread\n", stderr);
        std::abort();
    }
    std::lock_guard control(controlMutex_);
    if (thread_) {
        stop_.store(true, std::memory_order_release);
        Wake();
        thread_->Join(); // never free the state under a running loop
        thread_.reset();
    }
    ClearTable();
    running_.store(false, std::memory_order_release);
    if (wakeFd_ >= 0)
        ::close(wakeFd_);
}

int SockThread::Start()
{
    std::lock_guard control(controlMutex_);
    if (running_.load(std::memory_order_acquire) || thread_ || wakeFd_ < 0)
        return 0;
    paused_.store(false, std::memory_order_relaxed);
    stop_.store(false, std::memory_order_relaxed);
    // The add counters are left alone: requests queued while no loop ran are
    // still counted as queued and are served by this one.
    ClearTable();
    done_ = false;
    try {
        thread_ = std::make_unique<platform::StartGatedThread>([this] { ThreadProc(); });
    } catch (...) {
        return 0;
    }
    // Only now may waiting requests be accepted: a loop that was never created
    // would leave them waiting forever. The thread is still gated, so it
    // cannot pass before this.
    {
        std::lock_guard lock(requestMutex_);
        serving_ = true;
    }
    running_.store(true, std::memory_order_release);
    thread_->Resume();
    return 1;
}

int SockThread::Stop(int milliseconds)
{
    if (!running_.load(std::memory_order_acquire))
        return 1;
    if (OnLoopThread())
        return 0; // a loop cannot wait for its own end
    std::lock_guard control(controlMutex_);
    if (!thread_)
        return 1;
    stop_.store(true, std::memory_order_release);
    Wake();
    {
        std::unique_lock lock(doneMutex_);
        if (!doneCv_.wait_for(lock, std::chrono::milliseconds(milliseconds > 0 ? milliseconds : 0),
                              [this] { return done_; }))
            return 0;
    }
    thread_->Join();
    thread_.reset();
    ClearTable();
    running_.store(false, std::memory_order_release);
    return 1;
}

void SockThread::Pause() { paused_.store(true, std::memory_order_release); }

void SockThread::Resume()
{
    paused_.store(false, std::memory_order_release);
    Wake();
}

bool SockThread::OnLoopThread() const
{
    return loopThreadId_.load(std::memory_order_acquire) == std::this_thread::get_id();
}

void SockThread::Wake()
{
    if (wakeFd_ < 0)
        return;
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(wakeFd_, &one, sizeof(one));
}

void SockThread::DrainWake()
{
    uint64_t value = 0;
    [[maybe_unused]] const ssize_t n = ::read(wakeFd_, &value, sizeof(value));
}

int SockThread::Queue(RequestRing& ring, SockObject* socket, bool isAdd, RequestSignal* waiter)
{
    if (socket == nullptr)
        return 0;
    {
        std::lock_guard lock(requestMutex_);
        // Only a loop that will serve the request may be waited for.
        if (waiter != &noWaiter_ && !serving_)
            return 0;
        // The waiter goes first: once the socket is visible to the loop, so is
        // its waiter. The waiter ring is never emptier than the socket ring,
        // so when it has room the socket ring has too.
        if (!ring.waiters.Push(waiter))
            return 0;
        socket->SetRegisterResult(0);
        ring.sockets.Push(socket);
        if (isAdd)
            addsQueued_.fetch_add(1, std::memory_order_acq_rel);
    }
    Wake();
    return 1;
}

SockObject* SockThread::Take(RequestRing& ring, RequestSignal** waiter)
{
    SockObject* socket = ring.sockets.Pop();
    if (socket != nullptr)
        *waiter = ring.waiters.Pop();
    return socket;
}

int SockThread::PushAdd(SockObject* socket) { return Queue(addRing_, socket, true, &noWaiter_); }

int SockThread::PushRemove(SockObject* socket) { return Queue(removeRing_, socket, false, &noWaiter_); }

int SockThread::AddAndWait(SockObject* socket)
{
    if (OnLoopThread())
        return 0;
    RequestSignal served;
    if (!Queue(addRing_, socket, true, &served))
        return 0;
    return served.Wait() > 0 ? 1 : 0;
}

int SockThread::RemoveAndWait(SockObject* socket)
{
    if (OnLoopThread())
        return 0;
    RequestSignal served;
    if (!Queue(removeRing_, socket, false, &served))
        return 0;
    return served.Wait() > 0 ? 1 : 0;
}

int SockThread::FindEntry(const SockObject* socket) const
{
    const int count = registeredCount_.load(std::memory_order_relaxed);
    for (int i = 1; i <= count; ++i)
        if (table_[static_cast<size_t>(i)].socket == socket)
            return i;
    return 0;
}

void SockThread::ClearTable()
{
    const int count = registeredCount_.load(std::memory_order_relaxed);
    for (int i = 1; i <= count; ++i)
        if (SockObject* s = table_[static_cast<size_t>(i)].socket; s != nullptr && s->RegisteredLoop() == this)
            s->SetRegisteredLoop(nullptr);
    table_.fill(Entry{});
    registeredCount_.store(0, std::memory_order_release);
}

bool SockThread::Append(SockObject* socket)
{
    const int count = registeredCount_.load(std::memory_order_relaxed);
    // A second entry for one socket would report its events twice and
    // outlive its removal.
    if (count >= kMaxSockets || FindEntry(socket) != 0)
        return false;
    table_[static_cast<size_t>(count + 1)] = Entry{socket, false, 0};
    socket->SetRegisteredLoop(this);
    // A connected socket is writable, and a listener may have connections
    // waiting: each is noticed once after registering.
    socket->ArmWriteNotice();
    socket->ArmAcceptNotice();
    registeredCount_.store(count + 1, std::memory_order_release);
    return true;
}

bool SockThread::RemoveEntry(SockObject* socket)
{
    const int at = FindEntry(socket);
    if (at == 0)
        return false;
    const int count = registeredCount_.load(std::memory_order_relaxed);
    for (int i = at; i < count; ++i)
        table_[static_cast<size_t>(i)] = table_[static_cast<size_t>(i + 1)];
    table_[static_cast<size_t>(count)] = Entry{};
    registeredCount_.store(count - 1, std::memory_order_release);
    if (socket->RegisteredLoop() == this)
        socket->SetRegisteredLoop(nullptr);
    return true;
}

int SockThread::Register(SockObject* socket)
{
    // Not on the loop thread either: a callback that removed (and deleted) the
    // socket it is being called for would leave the dispatch on freed memory.
    if (socket == nullptr || running_.load(std::memory_order_acquire))
        return 0;
    if (socket->Handle() < 0) {
        socket->SetLastError(EBADF);
        return 0;
    }
    return Append(socket) ? 1 : 0;
}

int SockThread::Unregister(SockObject* socket)
{
    if (socket == nullptr || running_.load(std::memory_order_acquire))
        return 0;
    return RemoveEntry(socket) ? 1 : 0;
}

int SockThread::GetActiveCount() const
{
    return registeredCount_.load(std::memory_order_acquire) + addsQueued_.load(std::memory_order_acquire) -
           addsServed_.load(std::memory_order_acquire);
}

void SockThread::Report(int code, SockObject* socket, intptr_t value)
{
    if (callback_)
        callback_(this, code, socket, value);
}

void SockThread::Serve(SockObject* socket, RequestSignal* waiter, int result, int failure, intptr_t value)
{
    socket->SetRegisterResult(result);
    if (result < 0 && failure >= 0)
        Report(failure, socket, value);
    if (waiter != nullptr && waiter != &noWaiter_)
        waiter->Set(result);
}

void SockThread::ServeRemovals()
{
    // Every queued removal is served before any addition.
    RequestSignal* waiter = nullptr;
    while (SockObject* socket = Take(removeRing_, &waiter)) {
        const bool removed = RemoveEntry(socket);
        Serve(socket, waiter, removed ? 1 : -1, SockEvent::RemoveFailed, 0);
    }
}

void SockThread::ServeAdditions()
{
    RequestSignal* waiter = nullptr;
    while (SockObject* socket = Take(addRing_, &waiter)) {
        addsServed_.fetch_add(1, std::memory_order_acq_rel);
        if (registeredCount_.load(std::memory_order_relaxed) >= kMaxSockets) {
            Serve(socket, waiter, -1, SockEvent::TooManySockets, 0);
        } else if (socket->Handle() < 0) {
            socket->SetLastError(EBADF);
            Serve(socket, waiter, -1, SockEvent::AddFailed, EBADF);
        } else if (!Append(socket)) {
            Serve(socket, waiter, -1, SockEvent::AddFailed, EEXIST); // already registered
        } else {
            Serve(socket, waiter, 1, -1, 0);
        }
    }
}

void SockThread::FailQueued()
{
    {
        std::lock_guard lock(requestMutex_);
        serving_ = false;
    }
    // Requests that arrived after the last pass are refused, so that nobody
    // waits forever for a loop that has ended.
    RequestSignal* waiter = nullptr;
    while (SockObject* socket = Take(removeRing_, &waiter))
        Serve(socket, waiter, -1, -1, 0);
    while (SockObject* socket = Take(addRing_, &waiter)) {
        addsServed_.fetch_add(1, std::memory_order_acq_rel);
        Serve(socket, waiter, -1, -1, 0);
    }
}

void SockThread::Idle()
{
    pollfd wake{wakeFd_, POLLIN, 0};
    if (poll(&wake, 1, waitMs_) > 0)
        DrainWake();
}

void SockThread::WaitAndDispatch()
{
    std::array<pollfd, kMaxSockets + 1> fds{};
    const int count = registeredCount_.load(std::memory_order_relaxed);
    fds[0] = pollfd{wakeFd_, POLLIN, 0};
    for (int i = 1; i <= count; ++i) {
        Entry& e = table_[static_cast<size_t>(i)];
        SockObject* s = e.socket;
        const int fd = s->Handle();
        if (e.closeReported && e.closedGeneration != s->Generation())
            e.closeReported = false; // a new connection on the same object
        if (fd < 0 || e.closeReported) {
            fds[static_cast<size_t>(i)] = pollfd{-1, 0, 0}; // left out of this wait
            continue;
        }
        short events = POLLRDHUP;
        if ((s->EventMask() & SockMask::Read) || ((s->EventMask() & SockMask::Accept) && s->AcceptNoticeArmed()))
            events |= POLLIN;
        if ((s->EventMask() & SockMask::Write) && s->WriteNoticeArmed())
            events |= POLLOUT;
        fds[static_cast<size_t>(i)] = pollfd{fd, events, 0};
    }
    const int ready = poll(fds.data(), static_cast<nfds_t>(count + 1), waitMs_);
    if (ready < 0) {
        if (errno != EINTR) {
            Report(SockEvent::WaitFailed, nullptr, errno);
            Idle(); // a failing wait must not turn the loop into a spin
        }
        return;
    }
    if (ready == 0)
        return;
    if (fds[0].revents != 0)
        DrainWake();
    // Every ready socket is served in this pass, lowest entry first, so that
    // a busy socket cannot starve the others. The table cannot change during
    // the pass: requests are served between passes and the direct calls are
    // refused while the loop runs.
    for (int i = 1; i <= count; ++i) {
        const short revents = fds[static_cast<size_t>(i)].revents;
        if (revents != 0)
            Dispatch(table_[static_cast<size_t>(i)], revents);
    }
}

void SockThread::Dispatch(Entry& entry, short revents)
{
    SockObject* const socket = entry.socket;
    const uint32_t mask = socket->EventMask();
    const unsigned generation = socket->Generation();
    if (revents & POLLNVAL) {
        // The descriptor was closed under the loop: nothing more to report.
        entry.closeReported = true;
        entry.closedGeneration = generation;
        return;
    }
    if ((revents & POLLIN) && (mask & SockMask::Read))
        Report(SockEvent::Read, socket, 0);
    if ((revents & POLLOUT) && socket->TakeWriteNotice())
        Report(SockEvent::Write, socket, 0);
    if ((revents & POLLIN) && (mask & SockMask::Accept) && socket->TakeAcceptNotice())
        Report(SockEvent::Accept, socket, 0);
    if ((revents & (POLLRDHUP | POLLHUP | POLLERR)) && (mask & SockMask::Close)) {
        // Reported once; the socket stays registered but is no longer waited on.
        entry.closeReported = true;
        entry.closedGeneration = generation;
        Report(SockEvent::Close, socket, 0);
    }
}

void SockThread::ThreadProc()
{
    loopThreadId_.store(std::this_thread::get_id(), std::memory_order_release);
    do {
        ServeRemovals();
        ServeAdditions();
        // While paused, requests are still served but sockets are not waited on.
        if (paused_.load(std::memory_order_acquire) || registeredCount_.load(std::memory_order_relaxed) == 0)
            Idle();
        else
            WaitAndDispatch();
    } while (!stop_.load(std::memory_order_acquire));
    FailQueued();
    loopThreadId_.store(std::thread::id{}, std::memory_order_release);
    {
        std::lock_guard lock(doneMutex_);
        done_ = true;
    }
    doneCv_.notify_all();
}

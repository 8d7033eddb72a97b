#pragma once
// The event loop of a socket event thread: up to 63 sockets in one poll set,
// plus a wake descriptor, reporting read, write, accept and close events
// through its callback on its own thread. Other threads ask it to register or
// deregister sockets through two request rings; the waiting forms block until
// the loop has served the request.
#include "common/FixedRing.h"
#include "net/RequestSignal.h"

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

class SockObject;
namespace platform {
class StartGatedThread;
}

namespace SockEvent {
enum : int {
    Read = 0,
    Write = 1,
    Accept = 2,
    Close = 3,
    AddFailed = 4,      // value: the error that refused the socket
    RemoveFailed = 5,   // value: 0, the socket was not registered
    TooManySockets = 6, // value: 0
    WaitFailed = 7,     // socket null, value: the poll error
};
}

class SockThread {
public:
    using EventCallback = int (*)(SockThread* thread, int code, SockObject* socket, intptr_t value);

    static constexpr int kMaxSockets = 63;
    static constexpr int kRingSize = 1024;
    static constexpr int kDefaultWaitMs = 100;

    SockThread(EventCallback callback, void* owner, int waitMs = kDefaultWaitMs);
    // Stops the loop and joins its thread, however long the current pass takes.
    // Never from the loop's own callback: that aborts the program, since the
    // loop would otherwise run on in freed memory.
    ~SockThread();
    SockThread(const SockThread&) = delete;
    SockThread& operator=(const SockThread&) = delete;

    // 1 when a new loop thread runs; 0 when already running or the set-up failed.
    int Start();
    // 1 stopped (or not running); 0 when the thread did not end within
    // milliseconds (the stop stays requested; call again).
    int Stop(int milliseconds);
    void Pause();
    void Resume();
    bool IsRunning() const { return running_.load(std::memory_order_acquire); }
    bool OnLoopThread() const;

    // A socket is registered at most once: adding one that is registered
    // already is refused (AddFailed, value EEXIST).
    //
    // Queue a request: 1 queued, 0 ring full.
    int PushAdd(SockObject* socket);
    int PushRemove(SockObject* socket);
    // Queue and wait until the loop served it: 1 when registered/deregistered.
    // 0 at once when the loop is not running, or when called on the loop's
    // own thread (it would wait for itself).
    //
    // A socket may be freed once a RemoveAndWait from another thread has
    // returned (1, or 0 because it was no longer registered: the requests of
    // one ring are served in order, so an earlier PushRemove is done too), or
    // once the loop is stopped. A callback that wants its socket gone calls
    // PushRemove and leaves the freeing to another thread.
    int AddAndWait(SockObject* socket);
    int RemoveAndWait(SockObject* socket);
    // Register/deregister at once; only while the loop is not running (0
    // otherwise, on the loop's own thread too: the table must not change
    // under a dispatch). Start, Stop and destruction clear the table and the
    // registration marks of the sockets in it, so a socket registered here
    // stays alive until it is unregistered or one of those has run.
    int Register(SockObject* socket);
    int Unregister(SockObject* socket);

    // Registered sockets plus additions still queued.
    int GetActiveCount() const;
    int RegisteredCount() const { return registeredCount_.load(std::memory_order_acquire); }
    void* Owner() const { return owner_; }

private:
    struct Entry {
        SockObject* socket = nullptr;
        bool closeReported = false;   // muted: the peer close was reported
        unsigned closedGeneration = 0; // ...for this socket generation
    };

    void ThreadProc();
    void ServeRemovals();
    void ServeAdditions();
    void WaitAndDispatch();
    void Idle();
    void Dispatch(Entry& entry, short revents);
    void FailQueued();
    // Writes a request's result, reports a refusal, then wakes its waiter.
    void Serve(SockObject* socket, RequestSignal* waiter, int result, int failure, intptr_t value);
    struct RequestRing {
        FixedRing<SockObject> sockets{kRingSize};
        // In step with sockets: who waits for each request (noWaiter_ when
        // nobody). Each request carries its own waiter, so a request can never
        // wake the caller of another one for the same socket.
        FixedRing<RequestSignal> waiters{kRingSize};
    };
    int Queue(RequestRing& ring, SockObject* socket, bool isAdd, RequestSignal* waiter);
    SockObject* Take(RequestRing& ring, RequestSignal** waiter);
    // False when the table is full or already holds the socket.
    bool Append(SockObject* socket);
    // Forgets every entry (the loop is not running).
    void ClearTable();
    bool RemoveEntry(SockObject* socket);
    int FindEntry(const SockObject* socket) const;
    void Report(int code, SockObject* socket, intptr_t value);
    void Wake();
    void DrainWake();

    const EventCallback callback_;
    void* const owner_;
    const int waitMs_;

    std::atomic<bool> stop_{false};
    std::atomic<bool> paused_{false};
    std::atomic<bool> running_{false};
    std::atomic<int> registeredCount_{0};
    std::atomic<int> addsQueued_{0};
    std::atomic<int> addsServed_{0};

    // Entry 0 stands for the wake descriptor; sockets live in 1..count.
    std::array<Entry, kMaxSockets + 1> table_{};

    RequestRing addRing_;
    RequestRing removeRing_;
    RequestSignal noWaiter_;
    // Producers of the rings take this lock (a ring allows one producer at a
    // time); the loop takes it to stop accepting waiting requests at exit.
    std::mutex requestMutex_;
    bool serving_ = false;

    const int wakeFd_; // eventfd: a request, a resume or a stop ends a wait early
    std::mutex controlMutex_; // Start, Stop and destruction
    std::unique_ptr<platform::StartGatedThread> thread_;
    std::atomic<std::thread::id> loopThreadId_{};
    std::mutex doneMutex_;
    std::condition_variable doneCv_;
    bool done_ = false;
};

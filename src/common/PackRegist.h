#pragma once
// A receiver of broadcast messages: an accept filter, a bounded locked queue
// and optional worker thread hooks. The controller offers a broadcast to
// every registered receiver; Push stores a clone in the queue of each one
// that accepts it. A receiver sends messages back through its post callback.
#include "common/InterPack.h"
#include "platform/AutoResetEvent.h"
#include "platform/Lock.h"
#include "platform/StartGatedThread.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

class IPackRegist {
public:
    // A push is accepted while 256 or fewer messages are queued.
    static constexpr size_t kQueueLimit = 257;
    using PostCallback = std::function<void(const INTER_PACK*)>;
    using Handler = std::function<void(INTER_PACK&)>;

    IPackRegist() = default;
    // Stops the worker. A derived class whose Process or IdleTick uses its
    // own members must call StopWorker in its own destructor.
    virtual ~IPackRegist();
    IPackRegist(const IPackRegist&) = delete;
    IPackRegist& operator=(const IPackRegist&) = delete;

    // The receiver's filter.
    virtual bool Accept(const INTER_PACK* message) = 0;
    // Queues a clone of the message (the caller keeps its own); a push to a
    // full queue is dropped and counted. Null is ignored.
    virtual void Push(const INTER_PACK* message);
    // Run by the worker for each message taken off the queue.
    virtual void Process(INTER_PACK& message);
    // Run by the worker once per pass of its loop.
    virtual void IdleTick();

    // The oldest queued message, now owned by the caller, or null when empty.
    std::unique_ptr<INTER_PACK> Pop();
    // Pops and hands every message to handle until the queue is empty;
    // returns how many were handled. Each message is owned by this call while
    // its handler runs, so a handler may drain again (a nested event loop).
    int Drain(const Handler& handle);

    // Starts a worker that runs IdleTick, waits up to period ms for a push and
    // then drains the queue into Process. False when a worker already runs or
    // the thread cannot be created.
    bool StartWorker(unsigned period);
    // Stops and joins the worker, if any; the worker first hands what is still
    // queued to Process. Not from the worker's own hooks.
    void StopWorker();
    bool HasWorker() const;

    // Set by whoever registers the receiver (the controller's post function).
    void SetPostCallback(PostCallback callback);
    // Hands a message to the post callback; false when none is set.
    bool PostPack(const INTER_PACK* message) const;
    bool HasPostCallback() const;

    size_t QueuedCount() const;
    // Messages dropped because the queue was full.
    uint64_t DroppedCount() const { return dropped_.load(std::memory_order_relaxed); }

protected:
    // Clones and queues; false when the queue was full (the clone is dropped).
    // Signals the worker's event either way.
    bool Enqueue(const INTER_PACK& message);
    // The queue lock, for state that derived receivers guard with it. Not
    // recursive: never call Push, Pop or Enqueue while holding it.
    platform::Lock& QueueLock() const { return queueLock_; }

private:
    // Each worker has its own stop flag, so a worker started right after a
    // stop is never ended by the earlier stop request.
    void WorkerThreadProc(std::shared_ptr<platform::AutoResetEvent> event,
                          std::shared_ptr<std::atomic<bool>> stop);

    mutable platform::Lock queueLock_;
    std::deque<std::unique_ptr<INTER_PACK>> queue_;        // guarded by queueLock_
    std::shared_ptr<platform::AutoResetEvent> event_;      // guarded by queueLock_
    std::atomic<uint64_t> dropped_{0};

    mutable std::mutex workerLock_; // start and stop of the worker
    std::unique_ptr<platform::StartGatedThread> worker_;
    std::shared_ptr<std::atomic<bool>> stop_; // guarded by workerLock_
    unsigned period_ = 0;

    mutable std::mutex postLock_;
    PostCallback post_;
};

/*
 * Queues clones of messages for a receiver and can run a thread that works them off. Push goes
 * through Enqueue, which stores the clone and sets the worker's event; the worker's loop then
 * drains the queue into Process. A receiver without a worker can call Pop or Drain itself. Where
 * both are needed, workerLock_ is taken before queueLock_, and new code must keep that order.
 */
#include "common/PackRegist.h"

#include <cassert>
#include <system_error>

IPackRegist::~IPackRegist()
{
    // A worker still running here would call Process or IdleTick on a
    // half-destroyed object: derived receivers stop it in their destructor.
    assert(!HasWorker() && "a receiver's worker must be stopped by its own destructor");
    StopWorker();
}

void IPackRegist::Push(const INTER_PACK* message)
{
    if (message != nullptr)
        Enqueue(*message);
}

void IPackRegist::Process(INTER_PACK&) {}

void IPackRegist::IdleTick() {}

bool IPackRegist::Enqueue(const INTER_PACK& message)
{
    // Cloned and signalled outside the lock: the lock covers only the list.
    std::unique_ptr<INTER_PACK> clone(message.Clone());
    std::shared_ptr<platform::AutoResetEvent> event;
    bool queued = false;
    {
        platform::LockGuard guard(queueLock_);
        // At 256 queued messages one more is taken, making 257; at 257 the push is dropped.
        if (queue_.size() < kQueueLimit) {
            queue_.push_back(std::move(clone));
            queued = true;
        }
        // The shared pointer keeps the event alive for the Set below even if StopWorker clears
        // event_ in between.
        event = event_;
    }
    if (!queued)
        dropped_.fetch_add(1, std::memory_order_relaxed);
    clone.reset();
    if (event)
        event->Set();
    return queued;
}

std::unique_ptr<INTER_PACK> IPackRegist::Pop()
{
    platform::LockGuard guard(queueLock_);
    if (queue_.empty())
        return nullptr;
    std::unique_ptr<INTER_PACK> front = std::move(queue_.front());
    queue_.pop_front();
    return front;
}

int IPackRegist::Drain(const Handler& handle)
{
    int handled = 0;
    // Pop gives the lock back before the handler runs, so a handler may push to this queue.
    // Without a handler the messages are still removed and counted.
    while (std::unique_ptr<INTER_PACK> message = Pop()) {
        if (handle)
            handle(*message);
        ++handled;
    }
    return handled;
}

size_t IPackRegist::QueuedCount() const
{
    platform::LockGuard guard(queueLock_);
    return queue_.size();
}

bool IPackRegist::StartWorker(unsigned period)
{
    std::lock_guard guard(workerLock_);
    if (worker_)
        return false;
    auto stop = std::make_shared<std::atomic<bool>>(false);
    auto event = std::make_shared<platform::AutoResetEvent>();
    try {
        // The thread is held until Resume, so period_ and event_ are in place before its loop
        // starts.
        worker_ = std::make_unique<platform::StartGatedThread>([this, event, stop] { WorkerThreadProc(event, stop); });
    } catch (const std::system_error&) {
        return false;
    }
    period_ = period;
    stop_ = stop;
    {
        platform::LockGuard queueGuard(queueLock_);
        event_ = event;
    }
    worker_->Resume();
    return true;
}

void IPackRegist::StopWorker()
{
    std::unique_ptr<platform::StartGatedThread> worker;
    std::shared_ptr<platform::AutoResetEvent> event;
    {
        std::lock_guard guard(workerLock_);
        if (!worker_)
            return;
        worker = std::move(worker_);
        // Set before the event is signalled, so the worker woken by it drains once more and then
        // finds the flag.
        stop_->store(true);
        stop_.reset();
        platform::LockGuard queueGuard(queueLock_);
        event = std::move(event_);
    }
    if (event)
        event->Set();
    // Joined with both locks free, because the worker still takes the queue lock in Pop while it
    // finishes.
    worker->Join();
}

bool IPackRegist::HasWorker() const
{
    std::lock_guard guard(workerLock_);
    return worker_ != nullptr;
}

void IPackRegist::WorkerThreadProc(std::shared_ptr<platform::AutoResetEvent> event,
                                   std::shared_ptr<std::atomic<bool>> stop)
{
    while (!stop->load()) {
        IdleTick();
        // The stop's own signal ends the wait too: what is still queued then
        // is handled before the worker ends.
        if (event->Wait(period_))
            Drain([this](INTER_PACK& message) { Process(message); });
    }
}

void IPackRegist::SetPostCallback(PostCallback callback)
{
    std::lock_guard guard(postLock_);
    post_ = std::move(callback);
}

bool IPackRegist::HasPostCallback() const
{
    std::lock_guard guard(postLock_);
    return static_cast<bool>(post_);
}

bool IPackRegist::PostPack(const INTER_PACK* message) const
{
    PostCallback post;
    {
        std::lock_guard guard(postLock_);
        // The callback is copied and run outside the lock, so it may itself call SetPostCallback;
        // a call already under way keeps using the old one.
        post = post_;
    }
    if (!post || message == nullptr)
        return false;
    post(message);
    return true;
}

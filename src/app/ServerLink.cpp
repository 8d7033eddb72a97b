/*
 * Keeps the connection pointer twice: a plain one used under the lock to send and change, and an
 * atomic copy for checks without it. Received entries belong to the ring from a successful push
 * until the pop.
 */
#include "app/ServerLink.h"

#include "net/INetTrans.h"

ServerLink::ServerLink(Global& owner, Kind kind) : owner_(owner), kind_(kind) {}

ServerLink::~ServerLink() { ClearRing(); }

void ServerLink::Change(const std::function<INetTrans*(INetTrans*)>& change)
{
    platform::LockGuard guard(lock_);
    INetTrans* next = change ? change(connection_) : connection_;
    // Getting the same pointer back keeps the loss flag and the waiting answers; a different one,
    // null included, resets both.
    if (next != connection_) {
        lostReported_.store(false, std::memory_order_relaxed);
        answers_.Clear();
    }
    connection_ = next;
    current_.store(next, std::memory_order_release);
}

void ServerLink::SetConnection(INetTrans* connection)
{
    Change([connection](INetTrans*) { return connection; });
}

bool ServerLink::Holds(const INetObj* connection) const
{
    return connection != nullptr && current_.load(std::memory_order_acquire) == connection;
}

bool ServerLink::HasConnection() const { return current_.load(std::memory_order_acquire) != nullptr; }

int ServerLink::Send(const NET_PACK& pack, uint32_t now)
{
    platform::LockGuard guard(lock_);
    if (connection_ == nullptr)
        return 0;
    const int sent = connection_->Send(&pack);
    if (sent > 0)
        StampSend(now);
    return sent;
}

bool ServerLink::PushReceived(std::unique_ptr<INTER_PACK_NET> entry)
{
    // A null entry counts as a drop too; after a failed push the unique_ptr still owns the entry
    // and deletes it.
    if (!entry || !ring_.Push(entry.get())) {
        dropped_.fetch_add(1, std::memory_order_relaxed);
        return false;
    }
    entry.release(); // the ring's now, until the background thread pops it
    return true;
}

void ServerLink::ClearRing()
{
    while (INTER_PACK_NET* entry = ring_.Pop())
        delete entry;
}

// Reads and sets the flag in one step, so two racing callers cannot both get true without a reset
// between them.
bool ServerLink::TakeLostReport() { return !lostReported_.exchange(true, std::memory_order_acq_rel); }

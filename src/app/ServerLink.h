#pragma once
// One server link of the controller: the connection (borrowed from the login
// service, which made it), the link lock, the last-send stamp and the receive
// ring between the link's socket event thread and the background thread.
//
// Whoever closes, replaces or deletes the connection does it through Change,
// under the link lock, so a send never uses a connection that is going away.
// The socket thread's callback reaches the link through its thread's user
// data and never takes the link lock: closing a connection waits for that
// thread, so the callback must not wait for the closer.
#include "common/FixedRing.h"
#include "common/NetMessages.h"
#include "platform/Lock.h"
#include "protocol/AnswerRouting.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

class Global;
class INetObj;
class INetTrans;

class ServerLink {
public:
    enum Kind { Quote = 0, Trade = 1 };
    static constexpr int kRingSlots = 256; // 255 entries

    ServerLink(Global& owner, Kind kind);
    ~ServerLink(); // deletes what is left in the ring
    ServerLink(const ServerLink&) = delete;
    ServerLink& operator=(const ServerLink&) = delete;

    Global& Owner() const { return owner_; }
    Kind GetKind() const { return kind_; }

    // Runs change under the link lock with the held connection; the link then
    // holds what change returns (the same, another one, or null once closed).
    // A new connection starts with a clean lost-report state.
    void Change(const std::function<INetTrans*(INetTrans*)>& change);
    void SetConnection(INetTrans* connection);
    // The held connection, for identity checks only (any thread, no lock).
    bool Holds(const INetObj* connection) const;
    bool HasConnection() const;

    // Sends one frame under the link lock: its size, 0 when there is no
    // connection or the frame was not wholly written. Only a written frame
    // stamps the last send, with now.
    int Send(const NET_PACK& pack, uint32_t now);
    uint32_t LastSend() const { return lastSend_.load(std::memory_order_relaxed); }
    void StampSend(uint32_t now) { lastSend_.store(now, std::memory_order_relaxed); }

    // Socket thread: queues a received entry and returns true, or counts the
    // drop and deletes it when the ring is full.
    bool PushReceived(std::unique_ptr<INTER_PACK_NET> entry);
    // Background thread: the oldest entry (now the caller's), or null.
    INTER_PACK_NET* PopReceived() { return ring_.Pop(); }
    // Deletes every entry left; only while no socket thread pushes.
    void ClearRing();
    uint64_t Dropped() const { return dropped_.load(std::memory_order_relaxed); }

    // True for the first loss report of the current connection, false for
    // the later ones (a peer close may come with a failed read).
    bool TakeLostReport();

    // Who waits for each trading function's answers on this link; forgotten
    // whenever the connection is replaced or closed (its answers never come).
    AnswerRouting& Answers() { return answers_; }

private:
    AnswerRouting answers_;
    Global& owner_;
    const Kind kind_;
    platform::Lock lock_;
    INetTrans* connection_ = nullptr; // guarded by lock_
    std::atomic<const INetObj*> current_{nullptr};
    std::atomic<uint32_t> lastSend_{0};
    std::atomic<bool> lostReported_{false};
    FixedRing<INTER_PACK_NET> ring_{kRingSlots};
    std::atomic<uint64_t> dropped_{0};
};

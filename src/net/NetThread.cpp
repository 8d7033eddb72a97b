/*
 * Turns the socket loop's events into calls of one user callback. Add and remove requests go in
 * through the connection's socket object. Events come back through the static OnSockEvent, which
 * recovers the NetThread from the loop's owner pointer and either reads the socket or reports at
 * once. Bytes read go through the connection's receive state, whose results reach the callback by
 * way of a sink.
 */
#include "net/NetThread.h"

#include "net/NetTrans.h"
#include "net/SockObject.h"

#include <algorithm>

namespace {

// A null connection becomes a null socket, which the loop's add and remove calls answer with 0.
SockObject* SocketOf(INetObj* connection) { return connection ? connection->GetSockObject() : nullptr; }

} // namespace

NetThread::NetThread() : loop_(&NetThread::OnSockEvent, this, SockThread::kDefaultWaitMs) {}

NetThread::~NetThread() = default;

int NetThread::AddAsync(INetObj* connection) { return loop_.PushAdd(SocketOf(connection)); }
int NetThread::RemoveAsync(INetObj* connection) { return loop_.PushRemove(SocketOf(connection)); }
int NetThread::AddSync(INetObj* connection) { return loop_.AddAndWait(SocketOf(connection)); }
int NetThread::RemoveSync(INetObj* connection) { return loop_.RemoveAndWait(SocketOf(connection)); }
// The direct calls change the loop's table on the calling thread, so they return 0 while the loop
// is running.
int NetThread::AddDirect(INetObj* connection) { return loop_.Register(SocketOf(connection)); }
int NetThread::RemoveDirect(INetObj* connection) { return loop_.Unregister(SocketOf(connection)); }

void NetThread::Report(INetObj* connection, int event, intptr_t a, intptr_t b)
{
    // Loaded once into a local, so that a SetCallback(nullptr) on another thread cannot fall
    // between the test and the call.
    if (NetCallback callback = callback_.load(std::memory_order_acquire))
        callback(this, connection, event, a, b);
}

void NetThread::Receive(SockObject* socket)
{
    // A socket without an owner gives null here too, and is drained like one whose owner is of
    // another type.
    auto* trans = dynamic_cast<NetTrans*>(socket->Owner());
    if (trans == nullptr) {
        Discard(*socket);
        return;
    }
    struct Sink final : NetReceiveSink {
        NetThread* thread;
        INetObj* connection;
        Sink(NetThread* t, INetObj* c) : thread(t), connection(c) {}
        void OnReceiveEvent(int event, intptr_t a, intptr_t b) override { thread->Report(connection, event, a, b); }
        bool WantsRawData() const override
        {
            return thread->rawDataWanted_.load(std::memory_order_relaxed) &&
                   thread->callback_.load(std::memory_order_acquire) != nullptr;
        }
    } sink(this, trans);
    trans->NetData::Receive(*socket, sink);
}

void NetThread::Discard(SockObject& socket)
{
    // Nobody keeps a receive state for it, but unread bytes would keep the
    // socket readable and the loop spinning.
    unsigned char scrap[4096];
    // The budget bounds one call, so a fast sender cannot hold the loop; what is left keeps the
    // socket readable for the next pass. With 10000 bytes pending and budget to spare, the reads
    // ask for 4096, 4096 and 1808.
    for (int budget = kReceiveBytesPerCall; budget > 0;) {
        const int pending = socket.GetPendingBytes();
        if (pending <= 0)
            return;
        const int got = socket.ReadBytes(scrap, std::min(pending, static_cast<int>(sizeof(scrap))));
        if (got <= 0)
            return;
        budget -= got;
    }
}

int NetThread::OnSockEvent(SockThread* loop, int code, SockObject* socket, intptr_t value)
{
    auto* self = static_cast<NetThread*>(loop->Owner());
    INetObj* connection = socket ? socket->Owner() : nullptr;
    switch (code) {
    case SockEvent::Read:
        self->Receive(socket);
        break;
    case SockEvent::Close:
        // Marked before the report, so that IsClosedByPeer is already true inside the callback.
        if (auto* trans = dynamic_cast<NetTrans*>(connection))
            trans->MarkClosedByPeer();
        self->Report(connection, NetEvent::Closed, 0, 0);
        break;
    case SockEvent::Accept:
        self->Report(connection, NetEvent::Accepted, 0, 0);
        break;
    // The loop's own code travels as the first value and its detail as the second; a failed wait
    // arrives with a null connection.
    default:
        self->Report(connection, NetEvent::ThreadEvent, code, value);
        break;
    }
    return 0;
}

INetThread* CreateNetThread() { return new NetThread(); }

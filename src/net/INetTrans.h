#pragma once
// A TCP connection to a server: connects, sends one frame per packet, and
// carries the receive state that its socket event thread fills.
#include "net/INetObj.h"

#include <atomic>
#include <cstdint>

class NET_PACK;

constexpr int kDefaultConnectTimeoutMs = 10000;
constexpr int kDefaultSendTimeoutMs = 10000;

class INetTrans : public INetObj {
public:
    virtual bool IsClosedByPeer() const = 0;
    // Connect to an IPv4 address text, or to a host name or address text.
    // 1 connected, 0 failed (0 at once when a socket is already open). The
    // attempt gives up after timeoutMs (one limit for all the addresses a
    // host name gives) and as soon as *stop (may be null) becomes true; a
    // timeoutMs <= 0 does not wait, so only a connect that completes within
    // the system call succeeds (for TCP practically never: ETIMEDOUT). Name
    // resolution comes before the limit and is bounded only by the system
    // resolver's own limits; an address text skips the resolver.
    //
    // Each attempt starts a new stream: what was buffered or half-joined
    // from an earlier connection is dropped. So connect only while the
    // connection is not registered with a running socket event thread, or
    // from that thread (checked in debug builds).
    virtual int Connect(const char* address, uint16_t port, uint16_t localPort, int timeoutMs,
                        const std::atomic<bool>* stop) = 0;
    virtual int ConnectHost(const char* host, uint16_t port, uint16_t localPort, int timeoutMs,
                            const std::atomic<bool>* stop) = 0;
    // Sends the pack as one frame: the frame's size when the whole frame was
    // written, 0 when nothing or not all of it could be sent (no socket, a
    // pack that cannot be framed, a send error or the send time limit).
    virtual int Send(const NET_PACK* pack) = 0;
    // Time limit for one Send waiting for room in the socket buffer.
    virtual void SetSendTimeout(int milliseconds) = 0;
};

// A new, unconnected connection keyed with the current frame key; the caller
// deletes it (after removing it from its socket event thread).
INetTrans* CreateNetTrans();

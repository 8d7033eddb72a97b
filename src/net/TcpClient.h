#pragma once
// A TCP stream socket. Connecting is non-blocking with a time limit and can be
// interrupted by a stop flag; sending writes a whole buffer or fails.
#include "net/SockObject.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <mutex>
#include <netinet/in.h>

class TcpClient : public SockObject {
public:
    TcpClient() : SockObject(SockMask::Read | SockMask::Write | SockMask::Close) {}
    int GetKind() const override { return 1; }

    // 1 connected, 0 failed (error recorded: ETIMEDOUT for the time limit,
    // ECANCELED when *stop became true). localAddress may be null. A
    // timeoutMs <= 0 does not wait: only a connect that completes within the
    // system call succeeds.
    int ConnectTo(const sockaddr_in& remote, const sockaddr_in* local, int timeoutMs, const std::atomic<bool>* stop);
    int Connect(const char* address, uint16_t port, const char* localAddress, uint16_t localPort, int timeoutMs,
                const std::atomic<bool>* stop);
    // Resolves host (IPv4) and tries each address in turn, all within one
    // time limit (ConnectFirst); no error is recorded when the name does not
    // resolve. An address text is used without the resolver; resolving a
    // name is bounded only by the system resolver: neither the limit (which
    // starts once it has answered) nor *stop interrupts it.
    int ConnectHost(const char* host, uint16_t port, const char* localAddress, uint16_t localPort, int timeoutMs,
                    const std::atomic<bool>* stop);
    // Tries count addresses in turn until one connects, within one time limit
    // for all of them: the first is always tried, later ones while time is left.
    int ConnectFirst(const sockaddr_in* remotes, size_t count, const sockaddr_in* local, int timeoutMs,
                     const std::atomic<bool>* stop);

    // Takes an accepted, connected socket.
    void Adopt(int fd);

    // Writes all length bytes, waiting for room up to timeoutMs in total.
    // Sends on one socket are serialised. False on any failure (error
    // recorded); a send that fails part-way shuts the connection down, since
    // the peer could no longer find the frame boundaries.
    bool SendAll(const unsigned char* bytes, size_t length, int timeoutMs);

private:
    using Clock = std::chrono::steady_clock;
    int ConnectBefore(const sockaddr_in& remote, const sockaddr_in* local, Clock::time_point deadline,
                      const std::atomic<bool>* stop);

    std::mutex sendMutex_;
};

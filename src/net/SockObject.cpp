/*
 * Keeps one descriptor in an atomic handle, -1 when there is none, and wraps the system calls made
 * on it. The wrappers take the I/O mutex before they read the handle, so a close on another thread
 * comes wholly before or after the call. A failed system call leaves its errno in the last error.
 */
#include "net/SockObject.h"

#include <arpa/inet.h>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <unistd.h>

SockObject::SockObject(uint32_t eventMask) : eventMask_(eventMask) {}

// The derived part is already gone here, so an override of Close is not reached.
SockObject::~SockObject() { SockObject::Close(); }

int SockObject::Close()
{
    std::lock_guard io(ioMutex_);
    // Swapping in -1 makes a repeated Close find nothing to release and still return 1.
    const int fd = handle_.exchange(-1, std::memory_order_acq_rel);
    if (fd >= 0) {
        // On Linux the descriptor is released even when close reports an
        // error, so it is never retried (a retry could close a reused number).
        ::close(fd);
    }
    return 1;
}

void SockObject::SetHandle(int fd)
{
    std::lock_guard io(ioMutex_);
    const int old = handle_.exchange(-1, std::memory_order_acq_rel);
    if (old >= 0)
        ::close(old);
    // Raised before the new handle is published: a loop that reads the new descriptor and then the
    // generation sees the new number, and drops a close it noted for the old socket.
    generation_.fetch_add(1, std::memory_order_acq_rel);
    handle_.store(fd, std::memory_order_release);
}

void SockObject::ClearLocalAddress()
{
    localAddress_[0] = 0;
    localPort_ = 0;
}

int SockObject::SetOption(int level, int option, const void* value, socklen_t length)
{
    std::lock_guard io(ioMutex_);
    const int fd = Handle();
    if (fd < 0)
        return 0;
    if (setsockopt(fd, level, option, value, length) != 0) {
        SetLastError(errno);
        return 0;
    }
    return 1;
}

int SockObject::QueryLocalAddress(char* text, uint16_t* port)
{
    std::lock_guard io(ioMutex_);
    const int fd = Handle();
    sockaddr_in addr{};
    socklen_t len = sizeof(addr);
    if (fd < 0)
        return 0;
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        SetLastError(errno);
        return 0;
    }
    const uint32_t a = ntohl(addr.sin_addr.s_addr);
    if (text)
        std::snprintf(text, 16, "%u.%u.%u.%u", (a >> 24) & 0xFF, (a >> 16) & 0xFF, (a >> 8) & 0xFF, a & 0xFF);
    if (port)
        *port = ntohs(addr.sin_port);
    return 1;
}

void SockObject::RefreshLocalAddress()
{
    // Cleared first, so that a failed query leaves an empty address and port 0 instead of the
    // previous socket's.
    ClearLocalAddress();
    QueryLocalAddress(localAddress_, &localPort_);
}

int SockObject::GetPendingBytes()
{
    std::lock_guard io(ioMutex_);
    const int fd = Handle();
    if (fd < 0)
        return 0;
    int pending = 0;
    if (ioctl(fd, FIONREAD, &pending) != 0) {
        SetLastError(errno);
        return 0;
    }
    return pending;
}

int SockObject::ReadBytes(unsigned char* out, int len)
{
    std::lock_guard io(ioMutex_);
    const int fd = Handle();
    if (fd < 0)
        return -1;
    for (;;) {
        const ssize_t r = recv(fd, out, static_cast<size_t>(len), 0);
        // An interrupted call is repeated, not reported. Other errors end as -1, including EAGAIN
        // when a non-blocking socket is empty; 0 for a nonzero len means the peer has ended its
        // stream.
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0) {
            SetLastError(errno);
            return -1;
        }
        return static_cast<int>(r);
    }
}

#include "net/TcpListener.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <unistd.h>

int TcpListener::Listen(const char* address, uint16_t port, int backlog)
{
    if (Handle() >= 0 || address == nullptr)
        return 0;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    if (inet_pton(AF_INET, address, &addr.sin_addr) != 1) {
        SetLastError(EINVAL);
        return 0;
    }
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        SetLastError(errno);
        return 0;
    }
    const int on = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
    if (bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof(addr)) != 0 || listen(fd, backlog) != 0) {
        SetLastError(errno);
        ::close(fd);
        return 0;
    }
    SetHandle(fd);
    RefreshLocalAddress();
    return 1;
}

int TcpListener::AcceptSocket()
{
    // Held so that a Close on another thread cannot free the number under us
    // (accept would then run on whatever socket reused it).
    std::lock_guard io(IoMutex());
    const int fd = Handle();
    if (fd < 0)
        return -1;
    ArmAcceptNotice(); // connections still waiting are noticed again
    for (;;) {
        const int s = accept4(fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (s >= 0)
            return s;
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK)
            SetLastError(errno);
        return -1;
    }
}

#pragma once
// A listening TCP socket (server side): reports Accept when a connection waits.
#include "net/SockObject.h"

class TcpListener : public SockObject {
public:
    TcpListener() : SockObject(SockMask::Accept | SockMask::Close) {}
    int GetKind() const override { return 1; }

    // Binds to address:port (0: an ephemeral port) and listens. 1 or 0.
    int Listen(const char* address, uint16_t port, int backlog);
    // A waiting connection as a non-blocking socket, or -1 (none or error).
    // Calling it lets the next waiting connection be reported again.
    int AcceptSocket();
};

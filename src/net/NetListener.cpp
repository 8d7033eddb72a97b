/*
 * Hands listening to a TcpListener and wraps each socket it accepts in a NetTrans under one key.
 */
#include "net/NetListener.h"

#include "net/NetTrans.h"

NetListener::NetListener(const FrameKey& key) : key_(key) { listener_.SetOwner(this); }

NetListener::~NetListener() = default;

int NetListener::Listen(const char* address, uint16_t port, int backlog)
{
    return listener_.Listen(address, port, backlog);
}

std::unique_ptr<NetTrans> NetListener::Accept()
{
    const int fd = listener_.AcceptSocket();
    // Descriptor 0 counts as valid; only a negative one gives null.
    if (fd < 0)
        return nullptr;
    return NetTrans::FromAccepted(fd, key_);
}

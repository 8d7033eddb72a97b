/*
 * Joins one owned TCP client socket to the receive state inherited from NetData. A connect clears
 * that state, opens the socket and then sizes its buffers; an accepted descriptor needs no
 * clearing because its object is new. Sending encodes a pack into one frame and hands it to the
 * client under the current send timeout.
 */
#include "net/NetTrans.h"

#include "common/NetPack.h"
#include "net/SockThread.h"

#include <cassert>
#include <sys/socket.h>

// The owner pointer is how a socket event finds its way back to this connection.
NetTrans::NetTrans() : client_(std::make_unique<TcpClient>()) { client_->SetOwner(this); }

NetTrans::NetTrans(const FrameKey& key) : NetData(key), client_(std::make_unique<TcpClient>())
{
    client_->SetOwner(this);
}

NetTrans::~NetTrans() = default;

std::unique_ptr<NetTrans> NetTrans::FromAccepted(int fd, const FrameKey& key)
{
    auto trans = std::make_unique<NetTrans>(key);
    trans->client_->Adopt(fd);
    trans->SetBufferSizes();
    return trans;
}

void NetTrans::SetBufferSizes()
{
    // The results are dropped on purpose: a refused size leaves the connection usable with the
    // system's own buffers.
    const int size = 65535;
    client_->SetOption(SOL_SOCKET, SO_RCVBUF, &size, sizeof(size));
    client_->SetOption(SOL_SOCKET, SO_SNDBUF, &size, sizeof(size));
}

void NetTrans::StartNewStream()
{
    // The receive state belongs to the socket event thread while the socket
    // is registered with a running one.
    [[maybe_unused]] const SockThread* loop = client_->RegisteredLoop();
    assert(loop == nullptr || !loop->IsRunning() || loop->OnLoopThread());
    closedByPeer_.store(false, std::memory_order_release);
    // Bytes and fragments of the last connection must not run into the next.
    ResetReceive();
}

int NetTrans::Connect(const char* address, uint16_t port, uint16_t localPort, int timeoutMs,
                      const std::atomic<bool>* stop)
{
    // Tested before StartNewStream, so that a connect on an open socket returns 0 without wiping
    // the live connection's receive state.
    if (client_->Handle() >= 0)
        return 0;
    StartNewStream();
    if (!client_->Connect(address, port, "0.0.0.0", localPort, timeoutMs, stop))
        return 0;
    SetBufferSizes();
    return 1;
}

int NetTrans::ConnectHost(const char* host, uint16_t port, uint16_t localPort, int timeoutMs,
                          const std::atomic<bool>* stop)
{
    // Same order as in Connect: refuse an open socket first, then reset, then connect.
    if (client_->Handle() >= 0)
        return 0;
    StartNewStream();
    if (!client_->ConnectHost(host, port, "0.0.0.0", localPort, timeoutMs, stop))
        return 0;
    SetBufferSizes();
    return 1;
}

int NetTrans::Send(const NET_PACK* pack)
{
    if (client_->Handle() < 0)
        return 0;
    const std::vector<unsigned char> frame = EncodeFrame(pack);
    if (frame.empty())
        return 0;
    // Success gives the size of the encoded frame, not of the pack passed in; 0 covers a closed
    // socket, an empty encoding and a failed send.
    return SendFrameBytes(frame.data(), frame.size()) ? static_cast<int>(frame.size()) : 0;
}

bool NetTrans::SendFrameBytes(const unsigned char* bytes, size_t length)
{
    // The timeout is read at each call, so a change applies from the next send on.
    return client_->SendAll(bytes, length, sendTimeoutMs_.load(std::memory_order_relaxed));
}

INetTrans* CreateNetTrans() { return new NetTrans(); }

#pragma once
// The TCP connection: a socket, its receive state and the frame cipher. The
// socket event thread fills the receive state; any thread may send.
#include "net/INetTrans.h"
#include "net/NetData.h"
#include "net/TcpClient.h"

#include <memory>

class NetTrans final : public INetTrans, public NetData {
public:
    NetTrans();
    explicit NetTrans(const FrameKey& key);
    ~NetTrans() override;

    // A connection over an accepted socket (server side).
    static std::unique_ptr<NetTrans> FromAccepted(int fd, const FrameKey& key);

    int GetKind() const override { return 1; }
    intptr_t GetUserData() const override { return user_.load(std::memory_order_relaxed); }
    void SetUserData(intptr_t value) override { user_.store(value, std::memory_order_relaxed); }
    bool IsConnected() const override { return client_->Handle() >= 0; }
    int GetRegisterResult() const override { return client_->RegisterResult(); }
    int GetSocketError() const override { return client_->LastError(); }
    int Close() override { return client_->Close(); }
    SockObject* GetSockObject() override { return client_.get(); }

    bool IsClosedByPeer() const override { return closedByPeer_.load(std::memory_order_acquire); }
    int Connect(const char* address, uint16_t port, uint16_t localPort, int timeoutMs,
                const std::atomic<bool>* stop) override;
    int ConnectHost(const char* host, uint16_t port, uint16_t localPort, int timeoutMs,
                    const std::atomic<bool>* stop) override;
    int Send(const NET_PACK* pack) override;
    void SetSendTimeout(int milliseconds) override { sendTimeoutMs_.store(milliseconds, std::memory_order_relaxed); }

    // Written by the socket event thread when the peer closed.
    void MarkClosedByPeer() { closedByPeer_.store(true, std::memory_order_release); }

    // Sends bytes that are already framed and enciphered (a fragment set).
    bool SendFrameBytes(const unsigned char* bytes, size_t length);

private:
    void SetBufferSizes();
    // Clears the closed-by-peer flag and the receive state before a connect.
    void StartNewStream();

    std::atomic<bool> closedByPeer_{false};
    std::unique_ptr<TcpClient> client_;
    std::atomic<intptr_t> user_{0};
    std::atomic<int> sendTimeoutMs_{kDefaultSendTimeoutMs};
};

#pragma once
// The server side of a connection: a listening socket that a socket event
// thread watches (event Accepted); each accepted connection becomes a NetTrans.
#include "net/FrameKey.h"
#include "net/INetObj.h"
#include "net/TcpListener.h"

#include <atomic>
#include <memory>

class NetTrans;

class NetListener final : public INetObj {
public:
    explicit NetListener(const FrameKey& key);
    ~NetListener() override;

    // Listens on address:port (port 0: ephemeral; see LocalPort). 1 or 0.
    int Listen(const char* address, uint16_t port, int backlog);
    uint16_t LocalPort() const { return listener_.LocalPort(); }
    // The next waiting connection keyed like this listener, or null.
    std::unique_ptr<NetTrans> Accept();

    int GetKind() const override { return 3; }
    intptr_t GetUserData() const override { return user_.load(std::memory_order_relaxed); }
    void SetUserData(intptr_t value) override { user_.store(value, std::memory_order_relaxed); }
    bool IsConnected() const override { return listener_.Handle() >= 0; }
    int GetRegisterResult() const override { return listener_.RegisterResult(); }
    int GetSocketError() const override { return listener_.LastError(); }
    int Close() override { return listener_.Close(); }
    SockObject* GetSockObject() override { return &listener_; }

private:
    FrameKey key_;
    TcpListener listener_;
    std::atomic<intptr_t> user_{0};
};

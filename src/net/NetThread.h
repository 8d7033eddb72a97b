#pragma once
// A socket event thread: the socket loop, with its events turned into
// NetCallback events (readable sockets are read and deframed here).
#include "net/INetThread.h"
#include "net/SockThread.h"

#include <atomic>

class NetThread final : public INetThread {
public:
    NetThread();
    ~NetThread() override;

    void SetCallback(NetCallback callback) override { callback_.store(callback, std::memory_order_release); }
    void SetRawDataWanted(bool wanted) override { rawDataWanted_.store(wanted, std::memory_order_relaxed); }
    int Start() override { return loop_.Start(); }
    int Stop(int milliseconds) override { return loop_.Stop(milliseconds); }
    void Pause() override { loop_.Pause(); }
    void Resume() override { loop_.Resume(); }
    int AddAsync(INetObj* connection) override;
    int RemoveAsync(INetObj* connection) override;
    int AddSync(INetObj* connection) override;
    int RemoveSync(INetObj* connection) override;
    int AddDirect(INetObj* connection) override;
    int RemoveDirect(INetObj* connection) override;
    int GetActiveCount() override { return loop_.GetActiveCount(); }
    intptr_t GetUserData() override { return user_.load(std::memory_order_relaxed); }
    void SetUserData(intptr_t value) override { user_.store(value, std::memory_order_relaxed); }
    int GetMaxSockets() override { return SockThread::kMaxSockets; }

    // Reads what the socket holds and reports it (runs on the loop thread).
    // A socket that is not a connection's has nowhere to put its bytes: they
    // are read and dropped.
    void Receive(SockObject* socket);

private:
    static int OnSockEvent(SockThread* loop, int code, SockObject* socket, intptr_t value);
    static void Discard(SockObject& socket);
    void Report(INetObj* connection, int event, intptr_t a, intptr_t b);

    std::atomic<intptr_t> user_{0};
    std::atomic<NetCallback> callback_{nullptr};
    std::atomic<bool> rawDataWanted_{true};
    SockThread loop_; // last: destroyed (and joined) before the members it calls back into
};

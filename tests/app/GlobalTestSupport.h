#pragma once
// Test doubles around the controller: a connection that records its sends,
// a receiver that keeps what it is pushed, and a main frame window that
// records what is posted to it.
#include "app/Global.h"
#include "common/Messages.h"
#include "common/PackRegist.h"
#include "net/INetTrans.h"
#include "platform/WindowRegistry.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace globaltest {

// A connection whose Send returns a set result and records the frame header.
class FakeTrans : public INetTrans {
public:
    struct Sent {
        int objectId;
        int serviceKind;
        int command;
    };
    explicit FakeTrans(int result = 100) : result_(result) {}

    int Send(const NET_PACK* pack) override
    {
        std::lock_guard guard(mutex_);
        sent_.push_back({pack->objectId, pack->serviceKind, pack->command});
        return result_;
    }
    std::vector<Sent> SentFrames() const
    {
        std::lock_guard guard(mutex_);
        return sent_;
    }
    bool IsClosedByPeer() const override { return false; }
    int Connect(const char*, uint16_t, uint16_t, int, const std::atomic<bool>*) override { return 0; }
    int ConnectHost(const char*, uint16_t, uint16_t, int, const std::atomic<bool>*) override { return 0; }
    void SetSendTimeout(int) override {}
    int GetKind() const override { return 1; }
    intptr_t GetUserData() const override { return 0; }
    void SetUserData(intptr_t) override {}
    bool IsConnected() const override { return true; }
    int GetRegisterResult() const override { return 1; }
    int GetSocketError() const override { return 0; }
    int Close() override { return 1; }
    SockObject* GetSockObject() override { return nullptr; }

private:
    int result_;
    mutable std::mutex mutex_;
    std::vector<Sent> sent_;
};

// Accepts the codes it is given (every code when none) and keeps the pushes.
class Receiver : public IPackRegist {
public:
    explicit Receiver(std::vector<int> codes = {}) : codes_(std::move(codes)) {}
    bool Accept(const INTER_PACK* m) override
    {
        if (!m)
            return false;
        if (codes_.empty())
            return true;
        for (int c : codes_)
            if (m->Code() == c)
                return true;
        return false;
    }
    std::vector<std::unique_ptr<INTER_PACK>> TakeAll()
    {
        std::vector<std::unique_ptr<INTER_PACK>> out;
        while (auto m = Pop())
            out.push_back(std::move(m));
        return out;
    }
    // Polls until n messages are queued.
    bool WaitForQueued(size_t n, std::chrono::milliseconds timeout = std::chrono::seconds(5)) const
    {
        const auto end = std::chrono::steady_clock::now() + timeout;
        while (QueuedCount() < n) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }

private:
    std::vector<int> codes_;
};

// The main frame's window: records each posted message; delivered packs are
// owned here as the frame would own them.
class FrameWindow final : public platform::IMessageSink {
public:
    struct Message {
        unsigned msg;
        platform::WPARAM wParam;
        int code; // of a delivered pack, else 0
    };
    FrameWindow() : hwnd_(platform::RegisterWindow(this)) {}
    ~FrameWindow() override { Close(); }
    platform::HWND Handle() const { return hwnd_; }
    void Close()
    {
        if (hwnd_)
            platform::UnregisterWindow(hwnd_);
        hwnd_ = 0;
    }
    void QueueMessage(unsigned msg, platform::WPARAM wParam, platform::LPARAM) override
    {
        std::lock_guard guard(mutex_);
        int code = 0;
        if (msg == UM_DELIVER_PACK) {
            auto* pack = reinterpret_cast<INTER_PACK*>(wParam);
            code = pack->Code();
            packs_.emplace_back(pack);
        }
        messages_.push_back({msg, wParam, code});
    }
    std::vector<Message> Messages() const
    {
        std::lock_guard guard(mutex_);
        return messages_;
    }
    // The delivered packs, taken.
    std::vector<std::unique_ptr<INTER_PACK>> TakePacks()
    {
        std::lock_guard guard(mutex_);
        return std::move(packs_);
    }

private:
    platform::HWND hwnd_;
    mutable std::mutex mutex_;
    std::vector<Message> messages_;
    std::vector<std::unique_ptr<INTER_PACK>> packs_;
};

// Installs a frame window as the process's main frame for the test's scope.
struct MainFrameScope {
    FrameWindow window;
    MainFrameScope() { SetMainFrameWindow(window.Handle()); }
    ~MainFrameScope() { SetMainFrameWindow(0); }
};

// A clock the test steps.
struct StepClock {
    std::atomic<uint32_t> now{0};
    std::atomic<uint32_t> lastInput{0};
    GlobalClock Clock()
    {
        return {[this] { return now.load(); },
                [this](uint32_t* out) {
                    *out = lastInput.load();
                    return true;
                }};
    }
};

// Sets the clock and lets the background loop run two whole passes with it
// (the pass under way may have read the clock before).
inline bool Step(Global& g, StepClock& clock, uint32_t t)
{
    clock.now = t;
    for (int pass = 0; pass < 2; ++pass) {
        const uint64_t target = g.PassCount() + 1;
        g.Wake();
        if (!g.WaitForPasses(target, 5000))
            return false;
    }
    return true;
}

// Polls until done() or the timeout.
inline bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = std::chrono::seconds(5))
{
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

} // namespace globaltest

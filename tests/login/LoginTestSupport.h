#pragma once
// Shared pieces of the login tests: the test exchange on 127.0.0.1, the two
// socket event threads as the login service keeps them (started, paused),
// base1.dat written from server records, and the server attempts with the
// status line and the posted results recorded.
#include "ExchangeSim.h"
#include "login/LoginAttempts.h"
#include "login/ServerRecord.h"
#include "net/INetThread.h"
#include "platform/TextCodec.h"

#include "support/ScratchDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <fstream>
#include <memory>
#include <mutex>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace logintest {

inline ServerRecord Server(uint16_t port, uint32_t key = 0, const char* host = "127.0.0.1")
{
    ServerRecord r;
    std::strncpy(r.host, host, sizeof r.host - 1);
    r.port = port;
    r.firstKey = key;
    return r;
}

// A loopback port with nothing listening: connects are refused at once.
inline uint16_t ClosedPort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(fd);
    return ntohs(a.sin_port);
}

inline void PutU16(std::string& b, uint16_t v)
{
    b.push_back(static_cast<char>(v & 0xFF));
    b.push_back(static_cast<char>(v >> 8));
}

inline void WriteBase1(const std::string& path, int remember, const std::string& account,
                       const std::vector<ServerRecord>& quote, const std::vector<ServerRecord>& trade)
{
    std::string b;
    PutU16(b, static_cast<uint16_t>(remember));
    PutU16(b, static_cast<uint16_t>(account.size()));
    b += account;
    for (const auto* list : {&quote, &trade}) {
        PutU16(b, static_cast<uint16_t>(list->size()));
        for (const ServerRecord& r : *list)
            b.append(reinterpret_cast<const char*>(&r), sizeof r);
    }
    std::ofstream(path, std::ios::binary).write(b.data(), static_cast<std::streamsize>(b.size()));
}

// The two socket event threads, as the login service runs them.
struct NetThreads {
    NetThreads() : quote(CreateNetThread()), trade(CreateNetThread())
    {
        for (INetThread* t : {quote.get(), trade.get()}) {
            t->Start();
            t->Pause();
        }
    }
    std::unique_ptr<INetThread> quote;
    std::unique_ptr<INetThread> trade;
};

// Waits of the given length instead of 1000 ms.
inline LoginAttempts::AnswerWait ShortWait(unsigned ms)
{
    return [ms](platform::AutoResetEvent& e, unsigned) { return e.Wait(ms); };
}

class RecordingAttempts : public LoginAttempts {
public:
    using LoginAttempts::LoginAttempts;
    ~RecordingAttempts() override { EndWorker(); }

    std::vector<std::string> Statuses() const
    {
        std::lock_guard lock(mutex_);
        return statuses_;
    }
    std::string LastStatus() const
    {
        std::lock_guard lock(mutex_);
        return statuses_.empty() ? std::string() : statuses_.back();
    }
    int UpdatePrompts() const { return Count(updates_); }
    int LoginDones() const { return Count(dones_); }
    int NewCaptchas() const { return Count(captchas_); }
    // Until the worker has ended (it posts nothing on some paths).
    bool WaitWorkerEnd(std::chrono::milliseconds timeout) const
    {
        const auto end = std::chrono::steady_clock::now() + timeout;
        while (WorkerRunning()) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }

protected:
    void SetStatusText(const std::string& text) override
    {
        std::lock_guard lock(mutex_);
        statuses_.push_back(platform::GbkToUtf8(text)); // kept as UTF-8 for the assertions
    }
    void PostUpdatePrompt(intptr_t) override { Bump(updates_); }
    void PostLoginDone() override { Bump(dones_); }
    void PostNewCaptcha() override { Bump(captchas_); }

private:
    int Count(const int& n) const
    {
        std::lock_guard lock(mutex_);
        return n;
    }
    void Bump(int& n)
    {
        std::lock_guard lock(mutex_);
        ++n;
    }
    mutable std::mutex mutex_;
    std::vector<std::string> statuses_;
    int updates_ = 0, dones_ = 0, captchas_ = 0;
};

// A test exchange with frozen quotes on ephemeral loopback ports.
inline std::unique_ptr<exsim::ExchangeSim> StartSim()
{
    auto sim = std::make_unique<exsim::ExchangeSim>();
    exsim::SimOptions options;
    options.quoteMovesPerSecond = 0;
    std::string error;
    EXPECT_TRUE(sim->Start(options, &error)) << error;
    return sim;
}

} // namespace logintest

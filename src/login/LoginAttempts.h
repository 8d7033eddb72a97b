#pragma once
// The work of the login dialog that needs no window: trying the configured
// quote and trade servers one after another (connect, hello, the reply's
// check), the trade login after an accepted trade hello, and the login
// worker thread that runs both. The login dialog holds one and takes the
// status line and the posted results through LoginAttemptsListener; tests
// drive it without a window.
//
// Threads: the worker runs TryServers; the answer checks run on the socket
// event threads, which reach the object through the process-wide current
// object (a NetCallback has no context). Each attempt carries a tag: answers
// of a connection whose attempt has ended are ignored and undo nothing, and
// the answer event is reset before every attempt, so an answer that arrives
// after its waits ran out never counts for the next server. The update
// prompt is posted by the worker once it has counted the answer that asked
// for it, so a late answer posts nothing.
#include "common/AccountInfo.h"
#include "common/NetPack.h"
#include "login/LoginAttemptsListener.h"
#include "login/ServerRecord.h"
#include "platform/AutoResetEvent.h"
#include "platform/WorkerThread.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class INetObj;
class INetThread;
class INetTrans;
class IProtocol;
class LoginConfig;

// Login type bits.
inline constexpr int kLoginQuote = 1;
inline constexpr int kLoginTrade = 2;

// What the client sends in its hello and expects back.
inline constexpr int kHelloBourseId = 18;
inline constexpr int kHelloLoginTypeQuote = 5;
inline constexpr int kHelloLoginTypeTrade = 6;

class LoginAttempts {
public:
    // Waits on an answer event for at most timeoutMs; true when signalled.
    using AnswerWait = std::function<bool(platform::AutoResetEvent& event, unsigned timeoutMs)>;

    static constexpr int kAnswerWaits = 10;
    static constexpr unsigned kAnswerWaitMs = 1000;
    // A connect gives up after this long, or at once on the stop request.
    static constexpr int kConnectTimeoutMs = 5000;
    static constexpr unsigned kStopWaitMs = 1000;

    // The threads belong to the login service; they are paused and have no
    // callback outside an attempt. Registers this object as the current one.
    // The listener (may be null) must stay usable until this object is gone:
    // an owner that is the listener declares its attempts as its last member.
    LoginAttempts(IProtocol* protocol, INetThread* quoteThread, INetThread* tradeThread,
                  LoginAttemptsListener* listener = nullptr);
    // Ends a running worker, releases the connections still held, and stops
    // being the current object. A subclass that takes the reports itself
    // (instead of a listener) ends the worker in its own destructor.
    virtual ~LoginAttempts();
    LoginAttempts(const LoginAttempts&) = delete;
    LoginAttempts& operator=(const LoginAttempts&) = delete;

    void SetConfig(LoginConfig* config) { config_ = config; }
    LoginConfig* Config() const { return config_; }
    void SetVersion(uint8_t major, uint8_t minor, uint8_t revision, uint16_t build);
    void SetLoginType(int type) { loginType_ = type; }
    int LoginType() const { return loginType_; }
    // The typed texts (GBK); set only while no worker runs. The password is
    // wiped when replaced and at destruction.
    void SetCredentials(const std::string& account, const std::string& password);
    const std::string& Account() const { return account_; }
    const std::string& Password() const { return password_; }
    // Test seam; the product waits kAnswerWaits times kAnswerWaitMs.
    void SetAnswerWait(AnswerWait wait) { answerWait_ = std::move(wait); }

    // 1 when a server of the list accepted (and, for trade, the trade login
    // passed); runs on the worker (or a test's) thread.
    int TryServers(int trade, const std::vector<ServerRecord>& servers);
    // Connect (time-out, stop request) and send the hello; 0 when the
    // connection failed.
    int SendQuoteHandshake(INetTrans* connection, const char* host, uint16_t port);
    int SendTradeHandshake(INetTrans* connection, const char* host, uint16_t port);

    static int OnQuoteNetEvent(INetThread* thread, INetObj* connection, int event, intptr_t a, intptr_t b);
    static int OnTradeNetEvent(INetThread* thread, INetObj* connection, int event, intptr_t a, intptr_t b);
    // Nonzero when the waiting attempt is to be woken.
    int OnQuoteAnswer(const NET_PACK_PARSE* records, int count);
    int OnTradeAnswer(const NET_PACK_PARSE* records, int count);

    // The worker: 1 when started (0 while one is still held or it cannot be
    // made); Stop: 1 when no worker runs any more (waits at most 1000 ms).
    int StartLoginThread();
    int StopLoginThread();
    // Sets the stop request and waits for a running worker to end.
    void EndWorker();
    bool WorkerRunning() const;
    // The worker's procedure (public for tests that run it inline).
    void LoginThreadProc();

    int StopRequested() const { return stop_.load(std::memory_order_acquire) ? 1 : 0; }
    int Refused() const { return refused_.load(std::memory_order_acquire) ? 1 : 0; }
    int GetBourseId() const { return bourseId_.load(std::memory_order_acquire); }
    const char* QuoteHost() const { return quoteHost_; }
    uint16_t QuotePort() const { return quotePort_; }
    const char* TradeHost() const { return tradeHost_; }
    uint16_t TradePort() const { return tradePort_; }
    INetTrans* QuoteConnection() const { return quoteConn_.load(std::memory_order_acquire); }
    INetTrans* TradeConnection() const { return tradeConn_.load(std::memory_order_acquire); }
    // Hands a connection over to the caller, who then owns it (still
    // registered with its paused thread).
    INetTrans* TakeQuoteConnection() { return quoteConn_.exchange(nullptr, std::memory_order_acq_rel); }
    INetTrans* TakeTradeConnection() { return tradeConn_.exchange(nullptr, std::memory_order_acq_rel); }

    // Read only after the worker has ended.
    const NET_PACK_PARSE& LoginPack() const { return loginPack_; }
    const AccountInfo& GetAccountInfo() const { return accountInfo_; }
    int HasAgreementRight() const;
    int GetFundAccount(std::string* fundAccount) const;
    // UI thread, when the posted update prompt arrives: true when its tag is
    // that of the latest prompt of the current login run.
    bool IsCurrentUpdatePrompt(intptr_t tag);

    // The current object for the socket threads' callbacks (null when none).
    static LoginAttempts* Current();

protected:
    // Any thread: the reports, passed on to the listener (nothing without one).
    virtual void SetStatusText(const std::string& gbkText);
    virtual void PostUpdatePrompt(intptr_t tag);
    virtual void PostLoginDone();
    virtual void PostNewCaptcha();

private:
    int SendHandshake(INetTrans* connection, const char* host, uint16_t port, int loginType);
    void CleanUpAttempt(int trade);
    // Closes a connection of an earlier attempt of this object.
    void DropConnection(int trade);
    int OnNetEvent(int trade, INetObj* connection, int event, intptr_t a);
    // Checks shared by both services; -1 when the record is not a hello
    // reply or notice (the caller decides), else the wake result.
    int CheckSessionAnswer(const NET_PACK_PARSE& first, bool* helloAccepted);
    int TakeTradeLoginAnswer(const NET_PACK_PARSE& answer);
    void SendTradeLogin();
    bool Wait(platform::AutoResetEvent& event, unsigned ms);

    IProtocol* protocol_;
    LoginAttemptsListener* listener_;
    INetThread* quoteThread_;
    INetThread* tradeThread_;
    LoginConfig* config_ = nullptr;
    int loginType_ = 0;
    uint8_t major_ = 1, minor_ = 5, revision_ = 3;
    uint16_t build_ = 8;
    std::string account_;
    std::string password_;
    AnswerWait answerWait_;

    char quoteHost_[256] = {};
    uint16_t quotePort_ = 0;
    char tradeHost_[256] = {};
    uint16_t tradePort_ = 0;
    std::atomic<INetTrans*> quoteConn_{nullptr};
    std::atomic<INetTrans*> tradeConn_{nullptr};

    std::atomic<bool> stop_{false};
    std::atomic<bool> refused_{false};
    std::atomic<int> bourseId_{0};
    platform::AutoResetEvent quoteEvent_;
    platform::AutoResetEvent tradeEvent_;

    // Held by an answer check for its whole run and by the worker when it
    // opens or closes an attempt: an answer counts only for its own attempt.
    std::mutex answerMutex_;
    intptr_t quoteTag_ = 0;
    intptr_t tradeTag_ = 0;
    intptr_t nextTag_ = 0;
    // The attempt's answer asked for an update (undone with the attempt's
    // other effects when the answer came too late); the tag of the prompt
    // the worker posted last in this login run.
    bool updateAsked_ = false;
    intptr_t promptTag_ = 0;

    NET_PACK_PARSE loginPack_;
    AccountInfo accountInfo_;

    platform::WorkerThread worker_;
};

// Deletes an object through its virtual destructor; null is fine.
template <typename T>
void ReleaseObject(T* object)
{
    delete object;
}

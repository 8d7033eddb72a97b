#pragma once
// The user agreement without its window: the request (function 234) sent on
// the trade connection the login has just opened, the wait for its answer on
// a worker thread and the answer's check on the trade socket thread. The
// agreement dialog derives from it and shows the posted result.
#include "login/AgreementListener.h"
#include "platform/AutoResetEvent.h"
#include "platform/WorkerThread.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

class INetObj;
class INetThread;
class INetTrans;
class IProtocol;
class NET_PACK_PARSE;

// Internal command of the agreement request and answer (server function 234).
inline constexpr int kAgreementCommand = 658;

enum SignResult {
    kSignRefusedByServer = 0,
    kSignAccepted = 1,
    kSignStopped = 2,
    kSignNoAnswer = 3,
    kSignNotSent = 4,
};

class AgreementWorker {
public:
    using AnswerWait = std::function<bool(platform::AutoResetEvent& event, unsigned timeoutMs)>;
    static constexpr int kAnswerWaits = 10;
    static constexpr unsigned kAnswerWaitMs = 1000;

    // connection: the login service's own reference, cleared here when the
    // connection is released: at once when the request could not be sent,
    // went unanswered or was stopped; after a server's refusal it is kept
    // for a further attempt and released at destruction. Registers this
    // object as the current one for the trade thread's callback. The
    // listener (may be null) must stay usable until this object is gone: an
    // owner that is the listener declares its worker as its last member.
    AgreementWorker(IProtocol* protocol, INetTrans** connection, INetThread* tradeThread,
                    AgreementListener* listener = nullptr);
    // Ends a running worker and releases a connection kept after a refusal.
    // A subclass that takes the result itself (instead of a listener) ends
    // the worker in its own destructor.
    virtual ~AgreementWorker();
    AgreementWorker(const AgreementWorker&) = delete;
    AgreementWorker& operator=(const AgreementWorker&) = delete;

    // GBK texts; the password is wiped at destruction.
    void SetCredentials(const std::string& fundAccount, const std::string& password);
    void SetAnswerWait(AnswerWait wait) { answerWait_ = std::move(wait); }

    // 1 when a worker was started; 0 while one runs or it cannot be made. A
    // worker that has ended is let go first, so a new attempt can follow a
    // failed one.
    int StartSignThread();
    void EndWorker();
    bool WorkerRunning() const;
    // The worker's procedure; returns the result it posted.
    int SignThreadProc();

    // Bytes sent; 0 when nothing was.
    int SendSignRequest(INetTrans* connection, const std::string& fundAccount, const std::string& password);
    static int OnSignNetEvent(INetThread* thread, INetObj* connection, int event, intptr_t a, intptr_t b);
    int OnSignAnswer(const NET_PACK_PARSE* records, int count);

    // After a result: the server's refusal, for the message.
    int ErrorFlag() const;
    int ErrorNumber() const;
    std::string ErrorText() const;

    static AgreementWorker* Current();

protected:
    // Worker thread: the result of one attempt (SignResult), passed on to
    // the listener (nothing without one).
    virtual void PostSignResult(int result);

private:
    void ReleaseConnection(INetTrans* connection);

    IProtocol* protocol_;
    AgreementListener* listener_;
    INetTrans** connection_;
    INetThread* tradeThread_;
    std::string fundAccount_;
    std::string password_;
    AnswerWait answerWait_;

    std::atomic<bool> stop_{false};
    std::atomic<bool> keptAfterRefusal_{false};
    platform::AutoResetEvent event_;
    mutable std::mutex errorMutex_;
    int errorFlag_ = 0;
    int errorNumber_ = 0;
    std::string errorText_;

    platform::WorkerThread worker_;
};

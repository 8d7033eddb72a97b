/*
 * Sends an agreement request over the trade connection and waits for the answer on a worker
 * thread. SignThreadProc sends and then waits on event_; meanwhile the trade thread's callback,
 * OnSignNetEvent, finds the object through g_current, has OnSignAnswer store the outcome under
 * errorMutex_ and sets the event. The outcome decides whether the connection is kept or released,
 * and only then is the result posted. SetCredentials has to come before StartSignThread and not
 * during an attempt, because the worker reads both strings without a lock.
 */
#include "login/AgreementWorker.h"

#include "common/NetPack.h"
#include "login/LoginAttempts.h"
#include "net/INetThread.h"
#include "net/INetTrans.h"
#include "platform/SecureWipe.h"
#include "platform/StartGatedThread.h"
#include "protocol/IProtocol.h"
#include "protocol/TradeRequest.h"

#include <shared_mutex>

namespace {

// Guards g_current: shared for reading, exclusive in the constructor and destructor. The network
// callback is a static function, so this pointer is its only way to the object.
std::shared_mutex g_currentMutex;
AgreementWorker* g_current = nullptr;

} // namespace

AgreementWorker::AgreementWorker(IProtocol* protocol, INetTrans** connection, INetThread* tradeThread,
                                 AgreementListener* listener)
    : protocol_(protocol), listener_(listener), connection_(connection), tradeThread_(tradeThread)
{
    std::unique_lock lock(g_currentMutex);
    g_current = this;
}

AgreementWorker::~AgreementWorker()
{
    // The worker uses the members below, so it must have ended before anything is taken down.
    EndWorker();
    {
        std::unique_lock lock(g_currentMutex);
        // A worker created later may have taken the place already; its entry must stay.
        if (g_current == this)
            g_current = nullptr;
    }
    // The agreement was refused and not tried again: the login it belonged
    // to has failed.
    if (keptAfterRefusal_.load(std::memory_order_acquire) && connection_ && *connection_)
        ReleaseConnection(*connection_);
    platform::SecureWipe(password_);
}

AgreementWorker* AgreementWorker::Current()
{
    std::shared_lock lock(g_currentMutex);
    return g_current;
}

void AgreementWorker::PostSignResult(int result)
{
    if (listener_)
        listener_->PostSignResult(result);
}

void AgreementWorker::SetCredentials(const std::string& fundAccount, const std::string& password)
{
    fundAccount_ = fundAccount;
    // Wiped before the assignment, which could otherwise free the old buffer, or leave the tail of
    // a longer password in it, with the characters still readable.
    platform::SecureWipe(password_);
    password_ = password;
}

int AgreementWorker::StartSignThread()
{
    // A second start during an attempt changes nothing and returns 0.
    if (worker_.Running())
        return 0;
    worker_.WaitDone(-1); // joins a finished one before its state is reset
    // All of this is reset before the start: a stop, an error or a signal left from the last
    // attempt would otherwise decide the new one.
    stop_.store(false, std::memory_order_release);
    {
        std::lock_guard error(errorMutex_);
        errorFlag_ = 0;
        errorNumber_ = 0;
        errorText_.clear();
    }
    event_.Reset();
    return worker_.Start([this] { SignThreadProc(); }) ? 1 : 0;
}

void AgreementWorker::EndWorker()
{
    // The flag is looked at only after a wait has run out, so the join can take up to about one
    // kAnswerWaitMs, plus the clean-up.
    stop_.store(true, std::memory_order_release);
    worker_.WaitDone(-1);
}

bool AgreementWorker::WorkerRunning() const
{
    return worker_.Running();
}

// Returns what Send returned, or 0 when nothing could be sent; the caller takes only a positive
// value as sent.
int AgreementWorker::SendSignRequest(INetTrans* connection, const std::string& fundAccount,
                                     const std::string& password)
{
    if (!connection || !protocol_)
        return 0;
    TradeRequest builder(kAgreementCommand);
    BuildAgreementRequest(fundAccount, password, &builder);
    const auto request = builder.BuildPack(1);
    NET_PACK* pack = protocol_->Encode(request.get());
    int sent = 0;
    if (pack && pack->Length() > 0)
        sent = connection->Send(pack);
    protocol_->ReleasePack(pack);
    return sent;
}

int AgreementWorker::SignThreadProc()
{
    INetTrans* connection = connection_ ? *connection_ : nullptr;
    // The callback is in place before the request leaves, so that a quick answer is not missed.
    if (tradeThread_) {
        tradeThread_->SetCallback(&AgreementWorker::OnSignNetEvent);
        tradeThread_->Resume();
    }
    int result = kSignNotSent;
    if (SendSignRequest(connection, fundAccount_, password_) > 0) {
        result = kSignNoAnswer;
        // The total wait is split into kAnswerWaits pieces so that a stop is noticed between them.
        // An answer is checked first and wins over a stop that came in the same piece.
        for (int w = 0; w < kAnswerWaits; ++w) {
            const bool woken = answerWait_ ? answerWait_(event_, kAnswerWaitMs) : event_.Wait(kAnswerWaitMs);
            if (woken) {
                result = ErrorFlag() ? kSignRefusedByServer : kSignAccepted;
                break;
            }
            if (stop_.load(std::memory_order_acquire)) {
                result = kSignStopped;
                break;
            }
        }
    }
    // After a refusal the connection stays open and registered (paused), so
    // that a further press sends a new request on it. Without an answer or a
    // sent request it is of no further use: the service no longer holds it,
    // and a new login opens another.
    const bool keep = result == kSignAccepted || result == kSignRefusedByServer;
    // Tells the destructor to release the connection if no further attempt follows; each new
    // attempt overwrites it.
    keptAfterRefusal_.store(result == kSignRefusedByServer, std::memory_order_release);
    if (tradeThread_) {
        tradeThread_->Pause();
        tradeThread_->SetCallback(nullptr);
    }
    if (!keep && connection_ && *connection_)
        ReleaseConnection(*connection_);
    // Posted once the connection is settled, so that whoever acts on the
    // result finds the service's reference as it stays.
    PostSignResult(result);
    return result;
}

void AgreementWorker::ReleaseConnection(INetTrans* connection)
{
    if (tradeThread_) {
        // Taken off the trade thread before it is released, so the thread is not left holding a
        // released object.
        tradeThread_->RemoveSync(connection);
        tradeThread_->Pause();
    }
    ReleaseObject(connection);
    if (connection_ && *connection_ == connection)
        *connection_ = nullptr;
}

int AgreementWorker::OnSignNetEvent(INetThread*, INetObj*, int event, intptr_t a, intptr_t)
{
    if (event != NetEvent::Packet || !a)
        return 0;
    // Held until the callback returns. The destructor needs the lock exclusively, so the object
    // cannot vanish while an answer is being handled.
    std::shared_lock lock(g_currentMutex);
    AgreementWorker* self = g_current;
    if (!self || !self->protocol_)
        return 0;
    const auto* pack = reinterpret_cast<const NET_PACK*>(a);
    if (pack->objectId != 18)
        return 0;
    NET_PACK_PARSE* records = nullptr;
    int count = 0;
    self->protocol_->DecodeTrans(pack, &records, &count);
    const int wake = self->OnSignAnswer(records, count);
    self->protocol_->ReleaseArray(records);
    // Set only after the outcome is stored, since the woken worker reads ErrorFlag() at once.
    if (wake)
        self->event_.Set();
    return 0;
}

// Judges the first record only and returns 1 when the worker should wake. A missing or zero
// error_no means accepted, unless a refusal is already stored, which then stands. With error_no
// -52 the flag becomes 1 and the number -52, and the attempt ends as kSignRefusedByServer.
int AgreementWorker::OnSignAnswer(const NET_PACK_PARSE* records, int count)
{
    if (!records || count <= 0 || records[0].command != kAgreementCommand)
        return 0;
    const NET_PACK_PARSE& r = records[0];
    std::lock_guard lock(errorMutex_);
    int64_t errorNo = 0;
    if (!r.GetInt64("error_no", &errorNo) || errorNo == 0)
        return errorFlag_ ? 0 : 1;
    std::string text;
    if (GetString(&r, "error_info", &text) && !text.empty())
        errorText_ = text;
    errorFlag_ = 1;
    errorNumber_ = static_cast<int>(errorNo);
    return 1;
}

int AgreementWorker::ErrorFlag() const
{
    std::lock_guard lock(errorMutex_);
    return errorFlag_;
}

int AgreementWorker::ErrorNumber() const
{
    std::lock_guard lock(errorMutex_);
    return errorNumber_;
}

// Returns a copy, so the caller can use the text after the lock is gone.
std::string AgreementWorker::ErrorText() const
{
    std::lock_guard lock(errorMutex_);
    return errorText_;
}

/*
 * Tries the configured quote and trade servers in turn on a worker thread and keeps the connection
 * that accepts the login. For each server TryServers opens a connection, sends a hello and waits
 * on an event; the socket thread's callback decodes the answer, judges it and sets that event. The
 * two sides share the tags, the refusal flag and the update request: a tag ties an answer to its
 * attempt, and answerMutex_ keeps an answer from being judged while its attempt is being ended.
 * Credentials must be set before the worker starts, since the socket thread reads them without a
 * lock shared with SetCredentials.
 */
#include "login/LoginAttempts.h"

#include "login/LoginConfig.h"
#include "login/TradeLogin.h"
#include "net/INetThread.h"
#include "net/INetTrans.h"
#include "platform/SecureWipe.h"
#include "platform/StartGatedThread.h"
#include "platform/TextCodec.h"
#include "protocol/IProtocol.h"
#include "protocol/SessionParsers.h"

#include <cstring>
#include <shared_mutex>
#include <utility>

namespace {

// The current object: written on the UI thread, read by the socket threads'
// callbacks, which hold the shared lock for as long as they use the object.
std::shared_mutex g_currentMutex;
LoginAttempts* g_current = nullptr;

// The first three are compared with an answer's command, the last one with its error_no field.
constexpr int kHelloCommand = 1;
constexpr int kTimeoutNoticeCommand = 6;
constexpr int kTextNoticeCommand = 7;
constexpr int kUpdateNeededError = 2;

const char* Pick(int trade, const char* quote, const char* tradeText) { return trade ? tradeText : quote; }

bool HasText(const NET_PACK_PARSE& r, const char* name, std::string* out)
{
    // An empty text counts as missing, so the status line is not blanked by it.
    return GetString(&r, name, out) && !out->empty();
}

} // namespace

LoginAttempts::LoginAttempts(IProtocol* protocol, INetThread* quoteThread, INetThread* tradeThread,
                             LoginAttemptsListener* listener)
    : protocol_(protocol), listener_(listener), quoteThread_(quoteThread), tradeThread_(tradeThread)
{
    std::unique_lock lock(g_currentMutex);
    g_current = this;
}

LoginAttempts::~LoginAttempts()
{
    // The order matters: the worker ends first because it uses everything below. Taking the
    // exclusive lock then waits for callbacks that hold the shared one, and later callbacks find
    // no object.
    EndWorker();
    {
        std::unique_lock lock(g_currentMutex);
        // A newer object may have registered itself meanwhile; its entry must survive the end of
        // this one.
        if (g_current == this)
            g_current = nullptr;
    }
    // Connections nobody took over are closed here, never left registered
    // with a thread that would report into a dead object.
    DropConnection(0);
    DropConnection(1);
    platform::SecureWipe(password_);
}

LoginAttempts* LoginAttempts::Current()
{
    // The lock covers only the reading of the pointer. It does not keep the object alive for the
    // caller, which is why the callbacks below hold the lock themselves for the whole call.
    std::shared_lock lock(g_currentMutex);
    return g_current;
}

void LoginAttempts::SetStatusText(const std::string& gbkText)
{
    if (listener_)
        listener_->SetStatusText(gbkText);
}

void LoginAttempts::PostUpdatePrompt(intptr_t tag)
{
    if (listener_)
        listener_->PostUpdatePrompt(tag);
}

void LoginAttempts::PostLoginDone()
{
    if (listener_)
        listener_->PostLoginDone();
}

void LoginAttempts::PostNewCaptcha()
{
    if (listener_)
        listener_->PostNewCaptcha();
}

void LoginAttempts::SetVersion(uint8_t major, uint8_t minor, uint8_t revision, uint16_t build)
{
    major_ = major;
    minor_ = minor;
    revision_ = revision;
    build_ = build;
}

void LoginAttempts::SetCredentials(const std::string& account, const std::string& password)
{
    account_ = account;
    // Wiped before the assignment, which could otherwise leave characters of a longer old password
    // in the buffer or free it unwiped.
    platform::SecureWipe(password_);
    password_ = password;
}

int LoginAttempts::SendHandshake(INetTrans* connection, const char* host, uint16_t port, int loginType)
{
    // Returns 0 only when the connection fails; 1 means that the hello was handed to Send, not
    // that it was answered. stop_ is passed along so that the connect can see a stop request.
    if (!connection->ConnectHost(host, port, 0, kConnectTimeoutMs, &stop_))
        return 0;
    protocol::LoginRequestBody body;
    body.major = major_;
    body.minor = minor_;
    body.revision = revision_;
    body.build = build_;
    body.bourseId = static_cast<uint8_t>(kHelloBourseId);
    body.loginType = static_cast<uint8_t>(loginType);
    NET_PACK hello;
    protocol::MakeHelloPack(body, &hello);
    connection->Send(&hello); // its result is not looked at: no answer is the same failure
    return 1;
}

int LoginAttempts::SendQuoteHandshake(INetTrans* connection, const char* host, uint16_t port)
{
    return SendHandshake(connection, host, port, kHelloLoginTypeQuote);
}

int LoginAttempts::SendTradeHandshake(INetTrans* connection, const char* host, uint16_t port)
{
    return SendHandshake(connection, host, port, kHelloLoginTypeTrade);
}

bool LoginAttempts::Wait(platform::AutoResetEvent& event, unsigned ms)
{
    // A wait function, when set, takes the place of the event's own wait.
    return answerWait_ ? answerWait_(event, ms) : event.Wait(ms);
}

void LoginAttempts::CleanUpAttempt(int trade)
{
    {
        // The tag is cleared first, so that answers still arriving are ignored. The lock is
        // released before the connection is dropped, which lets a callback waiting for it finish.
        std::lock_guard lock(answerMutex_);
        (trade ? tradeTag_ : quoteTag_) = 0;
    }
    DropConnection(trade);
}

void LoginAttempts::DropConnection(int trade)
{
    INetThread* thread = trade ? tradeThread_ : quoteThread_;
    // The exchange empties the slot in one step, so only one caller gets the pointer and the
    // connection is released once. An empty slot makes this a no-op, so repeated calls do no harm.
    INetTrans* connection = (trade ? tradeConn_ : quoteConn_).exchange(nullptr, std::memory_order_acq_rel);
    if (!connection)
        return;
    if (thread) {
        // The connection leaves its thread before it is released; after that the thread has no
        // callback until the next attempt sets one.
        thread->RemoveSync(connection);
        thread->Pause();
        thread->SetCallback(nullptr);
    }
    ReleaseObject(connection);
}

// Returns 1 with the accepted connection left in its slot, or 0 with the slot emptied of any
// attempt made here. A failed connect or a missing answer leads to the next server, while a
// refusal or a stop ends the whole list.
int LoginAttempts::TryServers(int trade, const std::vector<ServerRecord>& servers)
{
    INetThread* thread = trade ? tradeThread_ : quoteThread_;
    platform::AutoResetEvent& event = trade ? tradeEvent_ : quoteEvent_;
    std::atomic<INetTrans*>& slot = trade ? tradeConn_ : quoteConn_;
    char* host = trade ? tradeHost_ : quoteHost_;
    uint16_t& port = trade ? tradePort_ : quotePort_;
    const char* cancelled = Pick(trade, "登录行情服务器取消", "登录交易服务器取消");
    const char* failed = Pick(trade, "登录行情服务器失败", "登录交易服务器失败");

    int accepted = 0;
    for (size_t i = 0; i < servers.size(); ++i) {
        if (stop_.load(std::memory_order_acquire)) {
            SetStatusText(platform::Utf8ToGbk(cancelled));
            break;
        }
        if (accepted || refused_.load(std::memory_order_acquire))
            break;

        INetTrans* connection = CreateNetTrans();
        if (!connection)
            break;
        slot.store(connection, std::memory_order_release);
        // Remembered so that an attempt that times out can put back what its late answer may have
        // changed.
        const int bourseBefore = bourseId_.load(std::memory_order_acquire);
        intptr_t tag = 0;
        {
            // Each attempt gets a new tag, stored both in the connection and here. If one attempt
            // has tag 7 and times out, the next has 8, and a late answer carrying 7 no longer
            // matches.
            std::lock_guard lock(answerMutex_);
            tag = ++nextTag_;
            connection->SetUserData(tag);
            (trade ? tradeTag_ : quoteTag_) = tag;
            updateAsked_ = false;
        }
        // A signal left by an earlier attempt's late answer must not wake this one.
        event.Reset();
        thread->SetCallback(trade ? &LoginAttempts::OnTradeNetEvent : &LoginAttempts::OnQuoteNetEvent);
        thread->Resume();
        SetStatusText(platform::Utf8ToGbk(Pick(trade, "开始行情握手", "开始交易握手")));

        std::memset(host, 0, 256);
        // At most 255 bytes are copied into the zeroed 256, so a terminator remains. Host and port
        // stay set to the last server tried.
        std::memcpy(host, servers[i].host, strnlen(servers[i].host, 255));
        port = servers[i].port;

        const int connected = trade ? SendTradeHandshake(connection, host, port)
                                    : SendQuoteHandshake(connection, host, port);
        // The connection joins the thread only after the hello was sent; by then the tag, the
        // event and the callback are ready for its answer. A failed connect is added too, and
        // CleanUpAttempt removes it again.
        thread->AddSync(connection);
        if (!connected) {
            SetStatusText(platform::Utf8ToGbk(failed));
            CleanUpAttempt(trade);
            continue;
        }

        bool woken = false;
        bool stopped = false;
        // The wait is cut into slices so that a stop request is noticed after one slice at the
        // latest. On the trade side the same slices cover both the hello and the login answer,
        // because an accepted hello does not set the event.
        for (int w = 0; w < kAnswerWaits; ++w) {
            if (Wait(event, kAnswerWaitMs)) {
                woken = true;
                break;
            }
            if (stop_.load(std::memory_order_acquire)) {
                stopped = true;
                break;
            }
        }
        // An answer may still come in between the last wait and this lock, and its refusal must
        // not end the search for a server whose attempt has already been given up.
        if (!woken) {
            {
                // From here on this attempt's answers are ignored; what a
                // late one may already have changed is undone.
                std::lock_guard lock(answerMutex_);
                (trade ? tradeTag_ : quoteTag_) = 0;
                refused_.store(false, std::memory_order_release);
                bourseId_.store(bourseBefore, std::memory_order_release);
                updateAsked_ = false;
            }
            if (stopped)
                SetStatusText(platform::Utf8ToGbk(cancelled));
            CleanUpAttempt(trade);
            if (stopped)
                break;
            continue;
        }
        if (refused_.load(std::memory_order_acquire)) {
            bool update = false;
            {
                std::lock_guard lock(answerMutex_);
                // The exchange takes the request once. promptTag_ is recorded before the prompt is
                // posted, so that IsCurrentUpdatePrompt already knows the tag when the message is
                // handled.
                update = std::exchange(updateAsked_, false);
                if (update)
                    promptTag_ = tag;
            }
            if (update)
                PostUpdatePrompt(tag);
            CleanUpAttempt(trade);
            break;
        }
        {
            // From here packets no longer count as login answers. The connection stays in its slot
            // with its thread paused and without a callback, ready to be taken over.
            std::lock_guard lock(answerMutex_);
            (trade ? tradeTag_ : quoteTag_) = 0;
        }
        thread->Pause();
        thread->SetCallback(nullptr);
        accepted = 1;
    }
    return accepted;
}

int LoginAttempts::OnQuoteNetEvent(INetThread*, INetObj* connection, int event, intptr_t a, intptr_t)
{
    // Held during the whole call, so the destructor cannot get past its exclusive lock while an
    // answer is being handled.
    std::shared_lock lock(g_currentMutex);
    return g_current ? g_current->OnNetEvent(0, connection, event, a) : 0;
}

int LoginAttempts::OnTradeNetEvent(INetThread*, INetObj* connection, int event, intptr_t a, intptr_t)
{
    std::shared_lock lock(g_currentMutex);
    return g_current ? g_current->OnNetEvent(1, connection, event, a) : 0;
}

int LoginAttempts::OnNetEvent(int trade, INetObj* connection, int event, intptr_t a)
{
    // Runs on a socket thread. Everything after the lock, including the listener's SetStatusText,
    // happens with answerMutex_ held; a listener that called IsCurrentUpdatePrompt directly from
    // there would block, as the mutex is not recursive.
    if (event != NetEvent::Packet || !a || !connection || !protocol_)
        return 0;
    const auto* pack = reinterpret_cast<const NET_PACK*>(a);
    std::lock_guard lock(answerMutex_);
    const intptr_t tag = trade ? tradeTag_ : quoteTag_;
    // Tag 0 means that no attempt is waiting, so it must be ruled out before the comparison.
    if (tag == 0 || connection->GetUserData() != tag)
        return 0; // an attempt that has ended
    NET_PACK_PARSE* records = nullptr;
    int count = 0;
    // Quote packets all go to Decode, while on the trade side the object id selects the decoder
    // and other ids are dropped.
    if (!trade)
        protocol_->Decode(pack, &records, &count);
    else if (pack->objectId == 5)
        protocol_->Decode(pack, &records, &count);
    else if (pack->objectId == 18)
        protocol_->DecodeTrans(pack, &records, &count);
    else
        return 0;
    const int wake = trade ? OnTradeAnswer(records, count) : OnQuoteAnswer(records, count);
    // The records are released before the worker is woken, so what is needed later must have been
    // copied out by the answer methods.
    protocol_->ReleaseArray(records);
    if (wake)
        (trade ? tradeEvent_ : quoteEvent_).Set();
    return 0;
}

// Returns -1 for a record that is not a session answer, 0 for a notice that leaves the worker
// waiting, and 1 for a verdict that wakes it. With 1, helloAccepted or refused_ tells which way it
// went.
int LoginAttempts::CheckSessionAnswer(const NET_PACK_PARSE& r, bool* helloAccepted)
{
    *helloAccepted = false;
    if (r.command == kTimeoutNoticeCommand) {
        SetStatusText(platform::Utf8ToGbk("客户端超时，连接被服务器关闭"));
        return 0;
    }
    if (r.command == kTextNoticeCommand) {
        std::string text;
        GetString(&r, "description", &text);
        SetStatusText(text);
        return 0;
    }
    if (r.command != kHelloCommand)
        return -1;

    std::string text;
    int64_t errorNo = 0;
    // A missing error_no counts as no error; the result field then decides.
    if (r.GetInt64("error_no", &errorNo) && errorNo != 0) {
        if (HasText(r, "error_info", &text))
            SetStatusText(text);
        refused_.store(true, std::memory_order_release);
        if (errorNo == kUpdateNeededError)
            updateAsked_ = true; // posted by the worker once it counts this answer
        return 1;
    }
    int result = 0;
    if (!r.GetInt("result", &result)) {
        SetStatusText(platform::Utf8ToGbk("无法获取服务器处理结果"));
        refused_.store(true, std::memory_order_release);
        return 1;
    }
    if (result == 0) {
        SetStatusText(platform::Utf8ToGbk("连接被服务器拒绝"));
        refused_.store(true, std::memory_order_release);
        return 1;
    }
    int bourse = 0;
    // Without a bourse_id the earlier value stays and is the one checked below.
    if (r.GetInt("bourse_id", &bourse))
        bourseId_.store(bourse, std::memory_order_release);
    if (bourseId_.load(std::memory_order_acquire) != kHelloBourseId) {
        SetStatusText(platform::Utf8ToGbk("服务器类型错误"));
        refused_.store(true, std::memory_order_release);
        return 1;
    }
    *helloAccepted = true;
    return 1;
}

int LoginAttempts::OnQuoteAnswer(const NET_PACK_PARSE* records, int count)
{
    if (!records || count <= 0)
        return 0;
    bool accepted = false;
    const int wake = CheckSessionAnswer(records[0], &accepted);
    // A record of another kind must not wake the worker, so -1 becomes 0 here.
    return wake < 0 ? 0 : wake;
}

int LoginAttempts::OnTradeAnswer(const NET_PACK_PARSE* records, int count)
{
    if (!records || count <= 0)
        return 0;
    // The login answer is told apart first, because CheckSessionAnswer would report its command as
    // unknown.
    if (records[0].command == kTradeLoginCommand)
        return TakeTradeLoginAnswer(records[0]);
    bool accepted = false;
    const int wake = CheckSessionAnswer(records[0], &accepted);
    if (wake < 0)
        return 0;
    if (!accepted)
        return wake;
    if (refused_.load(std::memory_order_acquire))
        return 1;
    // The hello passed: the wait goes on for the trade login answer.
    SetStatusText(platform::Utf8ToGbk("开始登录交易帐户"));
    // Sent from within the callback for the hello. Returning 0 keeps the worker asleep until
    // TakeTradeLoginAnswer gives the final verdict.
    SendTradeLogin();
    return 0;
}

void LoginAttempts::SendTradeLogin()
{
    INetTrans* connection = tradeConn_.load(std::memory_order_acquire);
    if (!connection)
        return;
    const std::unique_ptr<NET_PACK_PARSE> request = TradeLogin::BuildRequest(account_, password_);
    NET_PACK* pack = protocol_->Encode(request.get());
    // When nothing could be encoded nothing is sent, and the attempt ends through the worker's
    // time-out.
    if (pack && pack->Length() > 0)
        connection->Send(pack);
    protocol_->ReleasePack(pack);
}

int LoginAttempts::TakeTradeLoginAnswer(const NET_PACK_PARSE& answer)
{
    // An accepted answer wakes the worker just as a refused one does; TryServers tells them apart
    // by refused_ alone.
    const TradeLoginResult result = TradeLogin::TakeAnswer(answer, account_, password_, &loginPack_, &accountInfo_);
    if (!result.accepted) {
        refused_.store(true, std::memory_order_release);
        // The server's text is GBK already; our own is not.
        if (result.message == kTradeLoginAnswerIncomplete)
            SetStatusText(platform::Utf8ToGbk(result.message));
        else if (!result.message.empty())
            SetStatusText(result.message);
    }
    return 1;
}

bool LoginAttempts::IsCurrentUpdatePrompt(intptr_t tag)
{
    std::lock_guard lock(answerMutex_);
    // A prompt already queued when a new run starts carries an old tag, while promptTag_ is 0
    // again, so it no longer matches.
    return tag != 0 && tag == promptTag_;
}

int LoginAttempts::HasAgreementRight() const { return TradeLogin::HasAgreementRight(loginPack_); }

int LoginAttempts::GetFundAccount(std::string* fundAccount) const
{
    return TradeLogin::GetFundAccount(loginPack_, fundAccount);
}

int LoginAttempts::StartLoginThread()
{
    // A running worker is left alone and 0 is returned, because resetting stop_ or the events
    // under it would undo a stop request or lose an answer.
    if (worker_.Running())
        return 0;
    worker_.WaitDone(-1); // joins a finished one before its state is reset
    refused_.store(false, std::memory_order_release);
    stop_.store(false, std::memory_order_release);
    quoteEvent_.Reset();
    tradeEvent_.Reset();
    {
        // A prompt of an earlier run still queued is not shown any more.
        std::lock_guard lock(answerMutex_);
        promptTag_ = 0;
    }
    return worker_.Start([this] { LoginThreadProc(); }) ? 1 : 0;
}

int LoginAttempts::StopLoginThread()
{
    stop_.store(true, std::memory_order_release);
    // The wait is limited, so 0 means that the worker is still running with its stop request in
    // place. EndWorker waits without a limit instead.
    return worker_.WaitDone(kStopWaitMs) ? 1 : 0;
}

void LoginAttempts::EndWorker()
{
    stop_.store(true, std::memory_order_release);
    worker_.WaitDone(-1);
}

bool LoginAttempts::WorkerRunning() const
{
    return worker_.Running();
}

void LoginAttempts::LoginThreadProc()
{
    if (!config_) {
        SetStatusText(platform::Utf8ToGbk("无法读取登录配置"));
        return;
    }
    // The login type is a set of bits: with quote 1 and trade 2, a type of 3 drops and renews both
    // connections. Connections kept from an earlier run go before new ones are made.
    if (loginType_ & kLoginQuote)
        DropConnection(0);
    if (loginType_ & kLoginTrade)
        DropConnection(1);
    refused_.store(false, std::memory_order_release);

    if (loginType_ & kLoginQuote) {
        const int ok = TryServers(0, config_->GetQuoteServers());
        // After a refusal the status line already shows the server's reason, which this general
        // text would overwrite.
        if (!Refused())
            SetStatusText(platform::Utf8ToGbk(ok ? "连接到行情服务器成功" : "连接到行情服务器失败"));
        if (!ok)
            return;
        // Equality, not a bit test: only a pure quote login is finished here, a combined one goes
        // on to the trade servers.
        if (loginType_ == kLoginQuote) {
            PostLoginDone();
            return;
        }
    }
    // A stop that came in while the quote side was succeeding is caught here, before any trade
    // server is contacted.
    if (StopRequested())
        return;
    if (loginType_ & kLoginTrade) {
        const int ok = TryServers(1, config_->GetTradeServers());
        if (!Refused())
            SetStatusText(platform::Utf8ToGbk(ok ? "连接到交易服务器成功" : "连接到交易服务器失败"));
        if (ok)
            PostLoginDone();
        else
            PostNewCaptcha();
    }
}

// The controller's background thread: receive rings, decoding and broadcast
// of received packets, server errors, sending, heartbeats, the idle lock.
#include "app/Global.h"

#include "common/Messages.h"
#include "common/PackRegist.h"
#include "net/INetThread.h"
#include "net/NetEvent.h"
#include "platform/TextCodec.h"
#include "protocol/IProtocol.h"

#include <cstdio>
#include <string>

namespace {

// Server error notices made since start, over both servers.
std::atomic<unsigned> g_serverErrorCounter{1};

// Objects and kinds are separate numberings even where values agree: kObjectTrade is compared with
// a packet's objectId, kKindTrade with its serviceKind, and both are 18.
constexpr int kRecordServerNotice = 7;
constexpr int kRecordRequestFailed = 641;
constexpr int kObjectTrade = 18;
constexpr int kObjectSession = 5;
constexpr int kKindQuote = 5;
constexpr int kKindTransfer = 6;
constexpr int kKindTrade = 18;
constexpr int kWireQuote = 2; // object ids the servers expect on each link
constexpr int kWireTrade = 3;
constexpr int kHeartbeatCommand = 4;

// The object id picks the link in SendNetPack's raw branch: 3 goes to trade, 2 to quote. The
// service kind must not be the transfer one, which that branch sends to the trade link whatever
// the object id.
std::unique_ptr<NET_PACK> HeartbeatPacket(int objectId)
{
    auto p = std::make_unique<NET_PACK>();
    p->objectId = objectId;
    p->serviceKind = kKindQuote;
    p->command = kHeartbeatCommand;
    p->flag = 0;
    return p;
}

// Frees an Encode result through the service that made it.
struct EncodedPack {
    // The destructor covers every return in SendNetPack after encoding. The protocol must outlive
    // the holder, and the holder must not be copied, since each copy would release the same
    // packet.
    IProtocol& protocol;
    NET_PACK* pack;
    ~EncodedPack() { protocol.ReleasePack(pack); }
};

} // namespace

// ---- thread ----

bool Global::StartBackgroundThread()
{
    if (thread_)
        return false;
    // Sends and heartbeats count from now, so the first heartbeat is due a full idle interval
    // after the start, not on the first pass.
    const uint32_t now = Now();
    quote_.StampSend(now);
    trade_.StampSend(now);
    heartbeatQueued_[0] = heartbeatQueued_[1] = now;
    lastDropReport_ = now;
    // An earlier stop left the flag true; it has to be cleared before the thread runs or the loop
    // would end at once.
    stop_.store(false);
    try {
        // The thread is let go by Resume only after thread_ is assigned. If creation fails,
        // thread_ stays empty and a later start can try again.
        thread_ = std::make_unique<platform::StartGatedThread>([this] { BackgroundThreadProc(); });
    } catch (const std::system_error&) {
        thread_.reset();
        return false;
    }
    thread_->Resume();
    return true;
}

// Gives 1 also when no thread runs, so each release path can call it without checking. It must not
// be called on the background thread, which would then join itself.
int Global::StopBackgroundThread()
{
    if (!thread_)
        return 1;
    // The flag goes before the event: a thread woken from its wait then finds the flag set at the
    // next loop test instead of waiting again.
    stop_.store(true);
    workEvent_.Set();
    thread_->Join();
    thread_.reset();
    return 1;
}

// One pass does the timed work, drains the log and receive rings, then waits up to kWaitMs. A
// timeout just starts the next pass, which keeps heartbeats and the idle lock going without
// traffic. An event set for a received packet ends the wait, and the packet is decoded at the top
// of the following pass.
void Global::BackgroundThreadProc()
{
    while (!stop_.load()) {
        SendHeartbeats();
        CheckIdleLock();
        DrainLogRing();
        DrainReceiveRing(ServerLink::Quote);
        DrainReceiveRing(ServerLink::Trade);
        ReportDrops();
        if (workEvent_.Wait(kWaitMs)) {
            size_t before = 0;
            // One wake can stand for several queued commands, so the queue is emptied each time.
            while (std::unique_ptr<INTER_PACK> message = PopCommand(&before)) {
                // Log messages are left out of the trace, so writing the log does not itself add
                // trace entries.
                if ((ModuleMask() & 2) && message->Code() != IPC_LOG_MES)
                    TracePack(*message, static_cast<int>(before), true);
                ProcessPack(message.get());
            }
        }
        {
            // The count changes under the lock that WaitForPasses holds while testing it, so a
            // waiter cannot miss the notification between its test and its sleep.
            std::lock_guard guard(passLock_);
            ++passes_;
        }
        passChanged_.notify_all();
    }
    LogLine("Transaction global background thread exit.");
}

// The lock covers only the queue; the caller processes the message after it is released, so a
// handler may queue further commands. The count includes the message taken: with three waiting, it
// is 3. On an empty queue the count is left as it was.
std::unique_ptr<INTER_PACK> Global::PopCommand(size_t* before)
{
    platform::LockGuard guard(commandLock_);
    if (commands_.empty())
        return nullptr;
    *before = commands_.size();
    std::unique_ptr<INTER_PACK> message = std::move(commands_.front());
    commands_.pop_front();
    return message;
}

// Runs the queue on the caller's thread, and only while there is no background thread, so commands
// are not processed by two threads at once. Commands queued by a handler during the loop are run
// and counted too.
size_t Global::RunCommandsNow()
{
    if (thread_)
        return 0;
    size_t ran = 0, before = 0;
    while (std::unique_ptr<INTER_PACK> message = PopCommand(&before)) {
        ProcessPack(message.get());
        ++ran;
    }
    return ran;
}

uint64_t Global::PassCount() const
{
    std::lock_guard guard(passLock_);
    return passes_;
}

// The target is a total, not a number of further passes. If PassCount() gives 7, the pass ending
// as 8 may have begun before the call, so a caller that needs one whole new pass waits for 9.
// False means the time ran out first.
bool Global::WaitForPasses(uint64_t target, unsigned timeoutMs) const
{
    std::unique_lock guard(passLock_);
    return passChanged_.wait_for(guard, std::chrono::milliseconds(timeoutMs), [&] { return passes_ >= target; });
}

// ---- receiving (socket threads) ----

int Global::OnQuoteReceive(INetThread* thread, INetObj* connection, int event, intptr_t a, intptr_t b)
{
    // The user data is the ServerLink address that Connect stores before it resumes the socket
    // thread. ReleaseSubsystems sets it to 0, which gives a null link here, and the event is then
    // ignored.
    auto* link = thread ? reinterpret_cast<ServerLink*>(thread->GetUserData()) : nullptr;
    if (link && link->GetKind() == ServerLink::Quote)
        link->Owner().OnReceive(*link, connection, event, a, b);
    return 0;
}

int Global::OnTradeReceive(INetThread* thread, INetObj* connection, int event, intptr_t a, intptr_t b)
{
    auto* link = thread ? reinterpret_cast<ServerLink*>(thread->GetUserData()) : nullptr;
    if (link && link->GetKind() == ServerLink::Trade)
        link->Owner().OnReceive(*link, connection, event, a, b);
    return 0;
}

// Runs on the socket thread, so it only copies and queues; decoding waits for the background
// thread. The meaning of a and b depends on the event: for raw data they are address and length,
// for a packet a is the packet's address.
void Global::OnReceive(ServerLink& link, INetObj* connection, int event, intptr_t a, intptr_t b)
{
    switch (event) {
    case NetEvent::RawData:
        if ((ModuleMask() & 256) && a != 0 && b > 0)
            LogRawBytes(link, reinterpret_cast<const unsigned char*>(a), static_cast<size_t>(b));
        break;
    case NetEvent::Packet: {
        const auto* packet = reinterpret_cast<const NET_PACK*>(a);
        if (packet == nullptr)
            break;
        std::unique_ptr<INTER_PACK_NET> entry;
        if (link.GetKind() == ServerLink::Quote) {
            auto q = std::make_unique<IPCS_NET_RECV_QUOTA>();
            q->connection = connection;
            entry = std::move(q);
        } else {
            auto t = std::make_unique<IPCS_NET_RECV_TRANS>();
            t->connection = connection;
            entry = std::move(t);
        }
        // The entry stays in the ring after this callback returns, so it gets its own copy of the
        // packet.
        entry->pack.reset(packet->Clone());
        // A refused push wakes nobody, as there is nothing new to drain; ReportDrops later picks
        // up the link's drop count.
        if (link.PushReceived(std::move(entry)))
            workEvent_.Set();
        break;
    }
    case NetEvent::Closed:
    case NetEvent::FrameError:
    case NetEvent::ReceiveFailed:
        // A peer close, a reset or hang-up (the failed read) and lost framing
        // all leave the link unusable.
        OnConnectionLost(link, connection);
        break;
    default:
        break;
    }
}

void Global::OnConnectionLost(ServerLink& link, INetObj* connection)
{
    // Holds comes first, so an event from a connection the link has already given up cannot use up
    // the report for the current one.
    if (!link.Holds(connection) || !link.TakeLostReport())
        return;
    const bool quote = link.GetKind() == ServerLink::Quote;
    link.Answers().Clear(); // nothing more is answered on the lost connection
    if (quote)
        platform::PostWindowMessage(MainFrameWindow(), WM_COMMAND, ID_QUOTE_LOGIN, 0);
    else
        platform::PostWindowMessage(MainFrameWindow(), UM_TRADE_BUTTON_TEXT, 0, 0);
    // Link numbers in these messages are 1 for quote and 0 for trade.
    PostLinkStatus(0, quote ? 1 : 0);
    IPCS_CON_DIS lost;
    lost.link = quote ? 1 : 0;
    Post(&lost);
}

// ---- decoding (background thread) ----

void Global::DrainReceiveRing(int which)
{
    ServerLink& link = Link(which);
    while (INTER_PACK_NET* raw = link.PopReceived()) {
        // Popping passes ownership here, so an entry skipped by any continue below is freed as
        // well.
        std::unique_ptr<INTER_PACK_NET> entry(raw);
        const NET_PACK* p = entry->pack.get();
        if (p == nullptr || !protocol_)
            continue;
        if (ModuleMask() & 256)
            LogReceive(link, *p);
        // A trading answer goes to the requester that waits for it, taken
        // before decoding so an undecodable answer still uses its turn; one
        // nobody waits for is dropped.
        int requester = 0;
        if (link.GetKind() == ServerLink::Trade && p->objectId == kObjectTrade && AnswerRouting::Routes(p->command)) {
            const std::optional<int> waiting = link.Answers().TakeRequester(p->command);
            if (!waiting)
                continue;
            requester = *waiting;
        }
        NET_PACK_PARSE* records = nullptr;
        int count = 0;
        // Trading packets have their own decoder; both fill the same kind of array, which goes
        // back through ReleaseArray.
        const int accepted = p->objectId == kObjectTrade ? protocol_->DecodeTrans(p, &records, &count)
                                                         : protocol_->Decode(p, &records, &count);
        if (accepted) {
            IPCS_RECV_LIST list;
            // An accepted packet without records still posts an empty list, carrying its
            // requester.
            const int n = records ? count : 0;
            list.SetCount(n);
            for (int i = 0; i < n; ++i) {
                if (ModuleMask() & 16)
                    LogParsedRecord(records[i]);
                // Moved rather than cloned: the array is freed right after.
                auto record = std::make_unique<NET_PACK_PARSE>();
                record->TakeFrom(records[i]);
                auto item = std::make_unique<INTER_PACK_NET>();
                item->pack = std::move(record);
                list.SetItem(i, std::move(item));
            }
            // Stays 0 for a packet that was not matched to a waiting request.
            list.requester = requester;
            // Called before the list is posted, so the error message is posted ahead of the
            // records it came from.
            CheckServerError(&list);
            Post(&list);
        }
        // Reached for refused packets too. Though the records' contents were moved out, the array
        // still belongs to the protocol that made it.
        protocol_->ReleaseArray(records);
    }
}

// Judges the list by its first record alone and leaves it unchanged. The form test must come
// before the cast to NET_PACK_PARSE, which is valid only for a packet made of fields.
void Global::CheckServerError(const IPCS_RECV_LIST* list)
{
    if (list == nullptr || list->Count() < 1)
        return;
    const INTER_PACK* first = list->GetItem(0);
    if (first == nullptr || first->Category() != IPC_CATEGORY_NET || first->Code() != IPC_NET)
        return;
    const NET_PACK* record = static_cast<const INTER_PACK_NET*>(first)->pack.get();
    if (record == nullptr || record->Form() != NET_PACK_FORM_FIELDS)
        return;
    IPCS_ERROR error;
    if (record->command == kRecordServerNotice) {
        std::string description;
        GetString(static_cast<const NET_PACK_PARSE*>(record), "description", &description);
        // fetch_add gives the value before the increase, so numbering starts at 1 and is shared: a
        // trade notice numbered 1 followed by a quote notice gives the latter 2.
        const unsigned n = g_serverErrorCounter.fetch_add(1);
        char prefix[64];
        if (record->objectId == kObjectTrade)
            std::snprintf(prefix, sizeof prefix, "交易服务器%d：", static_cast<int>(n));
        else if (record->objectId == kObjectSession)
            std::snprintf(prefix, sizeof prefix, "行情服务器%d：", static_cast<int>(n));
        else
            std::snprintf(prefix, sizeof prefix, "服务器%d: %u", record->objectId, n);
        const std::string text = platform::Utf8ToGbk(prefix) + description; // the wire's texts are GBK
        error.errorCode = kRecordServerNotice;
        INTER_PACK::SetString(error.text, text.c_str());
    } else if (record->command == kRecordRequestFailed) {
        error.errorCode = kRecordRequestFailed;
        INTER_PACK::SetString(error.text, platform::Utf8ToGbk("交易请求执行失败！").c_str());
    } else {
        return;
    }
    Post(&error);
}

// ---- log ring ----

void Global::PushLog(std::unique_ptr<IPCS_LOG_MES> message)
{
    if (!message)
        return;
    bool pushed;
    {
        // Both socket threads can log at once, so pushes take turns under this lock. Popping takes
        // no lock, which is why only one thread may drain the ring at a time.
        platform::LockGuard guard(logPushLock_);
        pushed = logRing_.Push(message.get());
    }
    if (pushed) {
        // Ownership is given up only after a successful push; a refused message is freed on
        // return. Past the push the message must not be read, since the background thread may
        // already have freed it.
        message.release();
        workEvent_.Set();
    } else {
        logDropped_.fetch_add(1, std::memory_order_relaxed);
    }
}

void Global::DrainLogRing()
{
    while (IPCS_LOG_MES* raw = logRing_.Pop()) {
        std::unique_ptr<IPCS_LOG_MES> message(raw);
        Post(message.get());
    }
}

void Global::ReportDrops()
{
    const uint32_t now = Now();
    if (now - lastDropReport_ < kDropReportMs)
        return;
    const uint64_t totals[3] = {quote_.Dropped(), trade_.Dropped(), logDropped_.load(std::memory_order_relaxed)};
    uint64_t fresh[4] = {0, 0, 0, 0};
    for (int i = 0; i < 3; ++i) {
        // The sources keep running totals, so only the growth is reported: a total of 12 with 9
        // already reported gives 3.
        fresh[i] = totals[i] - reportedDrops_[i];
        reportedDrops_[i] = totals[i];
    }
    {
        platform::LockGuard guard(receiversLock_);
        for (const IPackRegist* receiver : receivers_) {
            const uint64_t count = receiver->DroppedCount();
            // A receiver not met before starts at 0, so all its drops count as new. With 40 seen
            // and a count of 3, nothing is added and 3 is stored; a later count of 8 then adds 5.
            uint64_t& seen = receiverDropsSeen_[receiver];
            // A count below the one seen is a new receiver at the address of
            // one that went.
            if (count > seen)
                fresh[3] += count - seen;
            seen = count;
        }
    }
    static const char* const kWhat[4] = {"quote receive ring", "trade receive ring", "log ring", "receiver queues"};
    bool any = false;
    for (int i = 0; i < 4; ++i) {
        if (fresh[i] == 0)
            continue;
        any = true;
        char line[160];
        std::snprintf(line, sizeof line, "%s full: %llu message(s) dropped since the last report", kWhat[i],
                      static_cast<unsigned long long>(fresh[i]));
        WriteDropLine(line);
    }
    // The time moves only when something was reported. After a quiet stretch a new drop is
    // therefore reported on the next pass, while continuing drops are summed up once per interval.
    if (any)
        lastDropReport_ = now;
}

// ---- sending ----

void Global::ProcessNetPack(INTER_PACK* message)
{
    // Each link stamps its own last send when a frame was written.
    if (message != nullptr && message->Code() == IPC_NET_SEND)
        SendNetPack(static_cast<INTER_PACK_NET_SEND*>(message));
}

// Returns what the link's send returned, or 0 when the packet was refused, could not be encoded or
// had no link. Field packets are encoded first; raw ones go out as they are apart from the service
// kind.
int Global::SendNetPack(INTER_PACK_NET_SEND* message)
{
    if (message == nullptr || !message->pack)
        return 0;
    NET_PACK& pack = *message->pack;
    const uint32_t now = Now();
    if (pack.Form() == NET_PACK_FORM_FIELDS) {
        if (ModuleMask() & 256)
            LogSend(pack);
        if (!protocol_ || (pack.serviceKind != kKindTrade && pack.serviceKind != kKindTransfer))
            return 0;
        NET_PACK* encoded = protocol_->Encode(static_cast<const NET_PACK_PARSE*>(&pack));
        if (encoded == nullptr)
            return 0;
        EncodedPack hold{*protocol_, encoded};
        if (pack.serviceKind == kKindTrade) {
            encoded->objectId = kWireTrade;
            return SendTrading(*encoded, message->requester, now);
        }
        // The transfer service sits behind the quote server; the trade link
        // carries it only when the quote link sent nothing.
        int sent = 0;
        if (quote_.HasConnection()) {
            encoded->objectId = kWireQuote;
            sent = quote_.Send(*encoded, now);
        }
        if (sent == 0 && trade_.HasConnection()) {
            // Set again because the attempt on the quote link may have left that link's id in the
            // packet.
            encoded->objectId = kWireTrade;
            sent = SendTrading(*encoded, message->requester, now);
        }
        return sent;
    }
    if (pack.Form() == NET_PACK_FORM_RAW) {
        if (ModuleMask() & 256)
            LogSend(pack);
        ServerLink* link = nullptr;
        // The transfer kind is tested before the quote object id, so a raw packet with object id 2
        // and service kind 6 goes to the trade link.
        if (pack.objectId == kWireTrade || pack.serviceKind == kKindTransfer)
            link = &trade_;
        else if (pack.objectId == kWireQuote)
            link = &quote_;
        if (link == nullptr)
            return 0;
        // Replaced only after the link is chosen, because the choice reads the original kind; the
        // log entry above also shows the original.
        pack.serviceKind = kKindQuote;
        return link->Send(pack, now);
    }
    return 0;
}

int Global::SendTrading(const NET_PACK& encoded, int requester, uint32_t now)
{
    // Sends and answers are both handled on this thread, so the requester is
    // on the list before its answer can be drained.
    const int sent = trade_.Send(encoded, now);
    // Only a written request is recorded. An entry for a failed send would wait for an answer that
    // never comes and could take a later one meant for another requester.
    if (sent > 0 && AnswerRouting::Routes(encoded.command))
        trade_.Answers().RequestSent(encoded.command, requester);
    return sent;
}

// ---- heartbeats and idle lock ----

void Global::SendHeartbeats()
{
    const uint32_t now = Now();
    // Trade first, then quote. A link is due after 30 s without a written
    // frame; a heartbeat that could not be sent is tried again 30 s later,
    // not on every pass.
    for (ServerLink* link : {&trade_, &quote_}) {
        // The link kind is the index into the two slots that StartBackgroundThread fills.
        uint32_t& queued = heartbeatQueued_[link->GetKind()];
        // Unsigned subtraction keeps the age right when the millisecond clock wraps: now 5 and
        // queued 0xFFFFFFFB give 10.
        if (now - link->LastSend() < kHeartbeatIdleMs || now - queued < kHeartbeatIdleMs)
            continue;
        queued = now;
        INTER_PACK_NET_SEND send;
        send.pack = HeartbeatPacket(link->GetKind() == ServerLink::Trade ? kWireTrade : kWireQuote);
        Post(&send);
    }
}

// Posts one lock per idle stretch: idleLocked_ holds back repeats until a pass sees recent input
// again. Without a working input clock the state stays as it is.
void Global::CheckIdleLock()
{
    uint32_t last = 0;
    if (!clock_.lastInput || !clock_.lastInput(&last))
        return;
    const uint32_t now = Now();
    // An age of exactly kIdleLockMs still counts as active.
    if (now - last <= kIdleLockMs) {
        idleLocked_ = false;
        return;
    }
    if (idleLocked_)
        return;
    IPCS_PASS_LOCK lock;
    lock.lock = 1;
    Post(&lock);
    idleLocked_ = true;
}

/*
 * Answers quote data requests from two stores and fetches from the server what the stores lack.
 * Push copies messages into a bounded inbox from which the worker takes batches, and Handle shows
 * each message to the stores before acting on it. A request is planned with CheckMatch, answered
 * at once with what is there, and kept as a record while packs or quote-store answers are
 * outstanding. OnReply moves a record forward and CompleteRequest plans it again, while IdleTick
 * drives the sweep that resends or gives up. The records are indexed by request key, by the
 * awaited id and by today id, and these indexes must change together with the record list.
 */
#include "datamgr/DataMgr.h"

#include "common/CommandMessages.h"
#include "common/NetMessages.h"
#include "common/NetPack.h"
#include "common/QuotaDataRespond.h"
#include "common/RecvList.h"
#include "common/StatusMessages.h"
#include "datamgr/DataReplies.h"
#include "datamgr/DayFileStore.h"
#include "datamgr/QuoteRequests.h"
#include "datamgr/QuoteStore.h"
#include "datamgr/RequestPlanner.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <iterator>

namespace {

// The only message of the receiver queue: it tells the worker that the
// inbox holds something.
class InboxWake final : public INTER_PACK_COMMAND {
public:
    InboxWake() : INTER_PACK_COMMAND(0) {}
    INTER_PACK* Clone() const override { return new InboxWake(); }
    void CopyFrom(const INTER_PACK&) override {}
    int NeedsUIThread() const override { return 0; }
};

// What makes two requests of one requester the same; the request id only
// counts for requests still queued (an open record answers the latest id).
std::string RequestKey(const IPCS_QUOTA_DATA_REQUEST& r, bool withId)
{
    // Raw bytes: built for every request, so no formatting.
    const int32_t fields[] = {r.requestModule, r.requestType, r.requestTimeType, r.startDate, r.startTime,
                              r.endDate,       r.endTime,     r.requestNum,      r.N,         withId ? r.requestId : 0};
    // The requester's address only serves as an identity in the key and is not followed.
    const auto requester = reinterpret_cast<uintptr_t>(r.requester);
    const std::string market = RequestMarket(r);
    const std::string commodity = RequestCommodity(r);
    std::string key;
    key.reserve(sizeof requester + sizeof fields + market.size() + commodity.size() + 1);
    key.append(reinterpret_cast<const char*>(&requester), sizeof requester);
    key.append(reinterpret_cast<const char*>(fields), sizeof fields);
    // The zero byte keeps market and commodity apart, so "AB" with "C" and "A" with "BC" make
    // different keys.
    key.append(market).push_back('\0');
    key.append(commodity);
    return key;
}

// A pack without its id: equal signatures ask the same thing.
std::pair<int, std::string> PackSignature(const INTER_PACK_NET_SEND& pack)
{
    const std::string_view body = PackBody(pack);
    // The length test is needed because substr throws when the start lies beyond the end of the
    // body.
    std::string rest = body.size() > kRequestHeadSize ? std::string(body.substr(kRequestHeadSize)) : std::string();
    return {pack.pack ? pack.pack->command : 0, std::move(rest)};
}

// One line of at most 511 bytes.
__attribute__((format(printf, 1, 2))) std::string Format(const char* format, ...)
{
    char line[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    return line;
}

int PackCommand(const INTER_PACK_NET_SEND& pack) { return pack.pack ? pack.pack->command : 0; }

} // namespace

DataMgr::DataMgr(DataClock& clock, std::string programDir, PostCallback post, LogSink log)
    : clock_(clock), programDir_(std::move(programDir)), log_(std::move(log))
{
    if (post)
        SetPostCallback(std::move(post));
}

// The worker uses the members, so it has to stop before they are destroyed.
DataMgr::~DataMgr() { StopWorker(); }

bool DataMgr::Accept(const INTER_PACK* message)
{
    if (!message)
        return false;
    if (QuoteStore::Accept(message))
        return true;
    switch (message->Code()) {
    case IPC_QUOTA_MARK:
    case IPC_QUOTA_DATA_REQUEST:
    case IPC_TIME_CORRE:
    case IPC_LOG_SET:
        return true;
    case IPC_RECV_LIST: {
        // A received list only matters here when it holds a command that completes a request or
        // one that the day file store reads.
        const auto* list = dynamic_cast<const IPCS_RECV_LIST*>(message);
        return list && list->Count() > 0 &&
               (list->ContainsCommand(kReplyCommands, static_cast<int>(std::size(kReplyCommands))) ||
                list->ContainsCommand(DayFileStore::kCommands, static_cast<int>(std::size(DayFileStore::kCommands))));
    }
    default:
        return false;
    }
}

void DataMgr::Push(const INTER_PACK* message)
{
    if (!message)
        return;
    // Stays empty for anything but a data request, which marks the message as one that is never
    // merged with another.
    std::string key;
    if (const auto* request = dynamic_cast<const IPCS_QUOTA_DATA_REQUEST*>(message))
        key = RequestKey(*request, true);
    // Copied before the lock is taken, so other senders do not wait for the copy, and the caller
    // keeps its own message.
    std::unique_ptr<INTER_PACK> clone(message->Clone());
    bool wake = false;
    {
        std::lock_guard guard(inboxLock_);
        // Tested before the limit, so a repeated request counts as coalesced and not as dropped,
        // even when the inbox is full.
        if (!key.empty() && queuedKeys_.count(key)) {
            // The same request is still waiting: its one answer serves both.
            coalesced_.fetch_add(1, std::memory_order_relaxed);
            return;
        }
        if (inbox_.size() >= inboxLimit_) {
            dropped_.fetch_add(1, std::memory_order_relaxed);
            return;
        }
        // Must come before the push below, which moves the key away.
        if (!key.empty())
            queuedKeys_.emplace(key, 1);
        inbox_.push_back({std::move(clone), std::move(key)});
        // One wake message serves the whole batch: further pushes add none until DrainInbox has
        // cleared the flag.
        wake = !wakeQueued_;
        wakeQueued_ = true;
    }
    if (wake)
        Enqueue(InboxWake());
}

void DataMgr::SetInboxLimit(size_t limit)
{
    std::lock_guard guard(inboxLock_);
    inboxLimit_ = limit;
}

size_t DataMgr::InboxSize() const
{
    std::lock_guard guard(inboxLock_);
    return inbox_.size();
}

void DataMgr::DrainInbox()
{
    std::deque<Queued> batch;
    {
        std::lock_guard guard(inboxLock_);
        // The whole inbox is taken in one step, and the keys and the flag are cleared under the
        // same lock. A message pushed while the batch is being handled therefore goes into the new
        // inbox with a wake of its own, and a request equal to one in the batch is queued again.
        batch.swap(inbox_);
        queuedKeys_.clear();
        wakeQueued_ = false;
    }
    for (Queued& q : batch) {
        Handle(*q.message);
        // Frees each message as soon as it is handled instead of holding the whole batch to the
        // end.
        q.message.reset();
    }
    // A steady stream of messages keeps the worker draining: the sweeps and
    // the market clock must still run (they keep their own time).
    IdleTick();
}

void DataMgr::Process(INTER_PACK& message)
{
    if (dynamic_cast<InboxWake*>(&message))
        DrainInbox();
    else
        Handle(message);
}

void DataMgr::RunPass()
{
    // One round of the worker's duties run on the calling thread: the timed work first, then
    // whatever is queued.
    IdleTick();
    Drain([this](INTER_PACK& message) { Process(message); });
}

void DataMgr::Handle(INTER_PACK& message)
{
    // The stores see an answer before a request is planned again on it.
    if (quotes_ && QuoteStore::Accept(&message))
        quotes_->Process(message);
    if (history_ && history_->Accept(&message))
        history_->Process(&message);
    // Messages with other codes have done their work once the stores have seen them.
    switch (message.Code()) {
    case IPC_QUOTA_DATA_REQUEST:
        if (const auto* request = dynamic_cast<const IPCS_QUOTA_DATA_REQUEST*>(&message))
            AddRequest(*request);
        break;
    case IPC_RECV_LIST:
        if (const auto* list = dynamic_cast<const IPCS_RECV_LIST*>(&message))
            OnReply(*list);
        break;
    case IPC_LOG_SET:
        if (const auto* set = dynamic_cast<const IPCS_LOG_SET*>(&message)) {
            logModules_ = set->moduleMask;
            logLevels_ = set->levelMask;
        }
        break;
    default:
        break;
    }
}

// ---- lifecycle --------------------------------------------------------------

int DataMgr::Start(int online)
{
    // The stores are created only when missing, so a repeated Start keeps what they hold until
    // Release destroys them.
    if (!quotes_)
        quotes_ = std::make_unique<QuoteStore>(clock_, *ids_);
    if (!history_)
        history_ = std::make_unique<DayFileStore>(programDir_, log_);
    // What the quote store sends goes out through this object's own PostPack.
    quotes_->SetPostCallback([this](const INTER_PACK* m) { PostPack(m); });
    quotes_->SetProgramDirectory(programDir_);
    const int result = quotes_->SetOnline(online);
    // With both flags down, the next idle tick takes its own time as the starting point instead of
    // comparing with a tick from before this start.
    sweepStarted_ = false;
    storeTickStarted_ = false;
    // The worker starts last because handling a message already uses both stores.
    if (runWorker_)
        StartWorker(kWorkerPeriodMs);
    return result;
}

void DataMgr::Release()
{
    {
        // Answers of the old connection must never complete a record of the next.
        std::lock_guard guard(inboxLock_);
        // Received lists are queued with an empty key, so queuedKeys_ needs no change here.
        std::erase_if(inbox_, [](const Queued& q) { return q.message->Code() == IPC_RECV_LIST; });
    }
    // The order matters. Once the worker has stopped, the queue can be drained on this thread
    // while the stores still exist; then the records still open get an empty reply, and the stores
    // go last.
    StopWorker();
    Drain([this](INTER_PACK& message) { Process(message); });
    EndAllRecords();
    history_.reset();
    quotes_.reset();
}

// ---- requests ---------------------------------------------------------------

void DataMgr::AddRequest(const IPCS_QUOTA_DATA_REQUEST& request)
{
    SendPacks packs;
    RequestIds awaited;
    RequestIds today;
    // Fills three lists: packs to send, the ids of their answers, and the ids of quote-store
    // requests already under way. A result of 0 means the request ends here with an empty reply
    // and no record.
    const int result = CheckMatch(Sources(), request, &packs, &awaited, &today);
    if (LogOn())
        LogPlan(request, result, packs, awaited, today);
    if (!result) {
        SendEmptyReply(request);
        return;
    }
    // The requester gets what the stores hold right away. A record is opened only when something
    // is still outstanding, and a further reply follows when that has arrived.
    SendReply(request, result);
    if (awaited.empty() && today.empty())
        return;
    std::string key = RequestKey(request, false);
    if (const auto it = byKey_.find(key); it != byKey_.end()) {
        // An open record asks the same already: it answers this request again.
        it->second->request->CopyFrom(request);
        return;
    }
    records_.emplace_back();
    // The index maps store this iterator, so it must stay valid while other records are added and
    // erased.
    const Record record = std::prev(records_.end());
    record->request = std::make_unique<IPCS_QUOTA_DATA_REQUEST>();
    record->request->CopyFrom(request);
    // The record keeps its own copy of the key because Erase needs it to find the entry in byKey_.
    record->key = key;
    byKey_.emplace(std::move(key), record);
    record->todayIdsTaken = !today.empty();
    record->startTick = clock_.Tick();
    TakePlan(record, packs, awaited, &today);
    if (LogOn())
        LogRecords(Format("request added: %d", request.requestId));
}

void DataMgr::TakePlan(Record record, SendPacks& packs, RequestIds& awaited, RequestIds* today)
{
    // Packs and awaited ids run in parallel: the first id belongs to the answer of the first pack,
    // and OnReply removes both together.
    for (auto& pack : packs)
        record->packs.push_back(std::move(pack));
    record->awaitedIds.insert(record->awaitedIds.end(), awaited.begin(), awaited.end());
    if (today) {
        // Unlike the packs, each of these ids is indexed at once, because their answers may come
        // in any order and several records may wait for the same one.
        for (RequestId id : *today) {
            record->todayIds.push_back(id);
            byToday_[id].push_back(record);
        }
    }
    record->retries = 0;
    IndexAwaited(record);
    SendFirstPack(*record);
}

void DataMgr::IndexAwaited(Record record)
{
    // Packs go out one at a time, so only the id at the front can be answered next and only that
    // one is indexed.
    if (!record->awaitedIds.empty())
        byAwaited_[record->awaitedIds.front()] = record;
}

void DataMgr::SendFirstPack(DataRequestRecord& record)
{
    // Resends come through here as well, so each one starts the waiting time afresh.
    record.lastSendTick = clock_.Tick();
    if (!record.packs.empty())
        PostPack(record.packs.front().get());
}

void DataMgr::OnReply(const IPCS_RECV_LIST& list)
{
    if (list.Count() < 1 || !list.ContainsCommand(kReplyCommands, static_cast<int>(std::size(kReplyCommands))))
        return;
    // The first item alone identifies the answer; the id stays 0 when that item is not a parsed
    // pack.
    int id = 0;
    if (const auto* item = dynamic_cast<const INTER_PACK_NET*>(list.GetItem(0)))
        if (const auto* record = dynamic_cast<const NET_PACK_PARSE*>(item->pack.get()))
            record->GetInt("session_id", &id);

    if (const auto it = byAwaited_.find(id); it != byAwaited_.end()) {
        const Record record = it->second;
        byAwaited_.erase(it);
        // The signature has to be taken before the pack is removed. CompleteRequest compares new
        // packs with this list to notice that it is asking the same thing again.
        record->answered.push_back(PackSignature(*record->packs.front()));
        record->packs.erase(record->packs.begin());
        record->awaitedIds.erase(record->awaitedIds.begin());
        // The last answer leads to a new plan; otherwise the next pack goes out with a fresh count
        // of resends.
        if (record->awaitedIds.empty()) {
            CompleteRequest(record);
        } else {
            record->retries = 0;
            IndexAwaited(record);
            SendFirstPack(*record);
        }
        return;
    }
    // The entry is taken out of the map before the loop, because CompleteRequest can change
    // byToday_ while the waiting records are being walked.
    auto waiting = byToday_.extract(id);
    if (waiting.empty())
        return;
    // One answer serves every record waiting for that quote-store request.
    for (const Record record : waiting.mapped()) {
        const auto found = std::find(record->todayIds.begin(), record->todayIds.end(), id);
        if (found == record->todayIds.end())
            continue;
        record->todayIds.erase(found);
        // Packs may still be awaited at this point; CompleteRequest then returns without doing
        // anything, and the last pack's answer calls it again.
        if (record->todayIds.empty())
            CompleteRequest(record);
    }
}

// Plans a record's request again once nothing is outstanding, since the stores have now seen the
// answers. Sends a reply and either erases the record or gives it the new plan. After a return of
// true the record is gone and its iterator must not be used.
bool DataMgr::CompleteRequest(Record record)
{
    if (!record->awaitedIds.empty() || !record->todayIds.empty())
        return false;
    const IPCS_QUOTA_DATA_REQUEST& request = *record->request;
    SendPacks packs;
    RequestIds awaited;
    RequestIds today;
    const int result = CheckMatch(Sources(), request, &packs, &awaited, &today);
    if (LogOn())
        LogPlan(request, result, packs, awaited, today);
    if (!result) {
        SendEmptyReply(request);
        EraseAndLog(record);
        return true;
    }
    SendReply(request, result);
    // Quote-store ids are taken once per record. When they have been taken already, new ones alone
    // do not keep the record open.
    bool keep = !awaited.empty() || (!today.empty() && !record->todayIdsTaken);
    // No loops: asking only what this request has had answered already (the
    // store could not file it), or re-planning without end, ends the request
    // with the reply it has.
    const auto answered = [&record](const auto& pack) {
        return std::find(record->answered.begin(), record->answered.end(), PackSignature(*pack)) !=
               record->answered.end();
    };
    // Packs are compared without their ids, so a question repeated under a new session id still
    // counts as answered. A single pack not asked before is enough to go on.
    const bool nothingNew = !awaited.empty() && std::all_of(packs.begin(), packs.end(), answered);
    // The counter moves only when the record would be kept, and it allows kMaxReplans further
    // rounds.
    if (keep && (++record->replans > kMaxReplans || nothingNew))
        keep = false;
    if (!keep) {
        EraseAndLog(record);
        return true;
    }
    const bool takeToday = !record->todayIdsTaken && !today.empty();
    if (takeToday)
        record->todayIdsTaken = true;
    // A new round gets the full waiting time for quote-store answers.
    record->startTick = clock_.Tick();
    TakePlan(record, packs, awaited, takeToday ? &today : nullptr);
    return false;
}

void DataMgr::Erase(Record record)
{
    // The stored iterator is compared before erasing, so an entry that belongs to another record
    // is left alone.
    if (const auto it = byKey_.find(record->key); it != byKey_.end() && it->second == record)
        byKey_.erase(it);
    if (!record->awaitedIds.empty())
        if (const auto it = byAwaited_.find(record->awaitedIds.front()); it != byAwaited_.end() && it->second == record)
            byAwaited_.erase(it);
    for (RequestId id : record->todayIds) {
        const auto it = byToday_.find(id);
        if (it == byToday_.end())
            continue;
        // Other records waiting for the same id keep their place; the entry goes only when the
        // last one has left.
        std::erase(it->second, record);
        if (it->second.empty())
            byToday_.erase(it);
    }
    // Comes last because the lookups above read the record's key and ids.
    records_.erase(record);
}

void DataMgr::EraseAndLog(Record record)
{
    // The list logged is what stays open, so the record goes first.
    const int id = record->request->requestId;
    // Erasing destroys the request, which is why its id was read first.
    Erase(record);
    if (LogOn())
        LogRecords(Format("request deleted: %d", id));
}

uint32_t DataMgr::TodayWaitMs() const
{
    // Waits for at least twice the store's own response time-out plus two seconds: a time-out of
    // 10000 ms gives 22000 ms, used when that is more than kTodayWaitMs.
    const uint32_t store = quotes_ ? 2 * quotes_->Requests().ResponseTimeout() + 2000 : 0;
    return std::max(kTodayWaitMs, store);
}

void DataMgr::SweepRequests()
{
    const uint32_t now = clock_.Tick();
    const uint32_t todayWait = TodayWaitMs();
    std::string erased;
    for (auto it = records_.begin(); it != records_.end();) {
        // The loop steps on before the record is looked at, because Erase would invalidate the
        // iterator it stands on.
        const Record record = it++;
        bool end = record->awaitedIds.empty() && record->todayIds.empty();
        // The unsigned difference stays right when the tick wraps: now 5 and last 0xFFFFFFFB give
        // 10. The same holds for the other tick comparisons here.
        if (!end && !record->awaitedIds.empty() && now - record->lastSendTick >= kResendAfterMs) {
            // After the last permitted resend the record still gets one full waiting period before
            // it is ended.
            if (record->retries >= kMaxResends) {
                end = true;
            } else {
                ++record->retries;
                SendFirstPack(*record);
            }
        }
        // This wait runs from startTick and is not extended by resends, so a record can end on it
        // while packs are still being retried.
        if (!end && !record->todayIds.empty() && now - record->startTick >= todayWait)
            end = true;
        if (end) {
            // The requester is told with an empty reply before the record goes. The ids are
            // collected so that one log entry covers the whole sweep.
            SendEmptyReply(*record->request);
            erased += Format("%d, ", record->request->requestId);
            Erase(record);
        }
    }
    if (LogOn() && !erased.empty())
        LogRecords("time out, request deleted: " + erased);
}

void DataMgr::EndAllRecords()
{
    // Each open request gets its empty reply before the list is cleared. The three indexes hold
    // iterators into that list, so they are emptied with it.
    for (const DataRequestRecord& record : records_)
        SendEmptyReply(*record.request);
    records_.clear();
    byKey_.clear();
    byAwaited_.clear();
    byToday_.clear();
}

void DataMgr::SendReply(const IPCS_QUOTA_DATA_REQUEST& request, int planResult)
{
    auto reply = std::make_unique<IPCS_QUOTA_DATA_RESPOND>();
    // BuildReply is not called when the plan gave 0. A reply that cannot be built turns into an
    // empty one, so the requester hears back either way.
    if (!planResult || !BuildReply(Sources(), request, reply.get())) {
        SendEmptyReply(request);
        return;
    }
    // The request is copied in after the reply has been built, so the requester can match the
    // answer by its own id.
    reply->request.CopyFrom(request);
    PostPack(reply.get());
    if (LogOn())
        LogReply(*reply);
}

void DataMgr::SendEmptyReply(const IPCS_QUOTA_DATA_REQUEST& request)
{
    const auto reply = IPCS_QUOTA_DATA_RESPOND::EmptyReplyFor(request);
    PostPack(reply.get());
    if (LogOn())
        LogReply(*reply);
}

// ---- idle tick ----------------------------------------------------------------

void DataMgr::IdleTick()
{
    // Comes first and outside the timers, so drops are reported on the next pass whatever the
    // sweep is doing.
    ReportDrops();
    const uint32_t now = clock_.Tick();
    // The first pass after Start only notes the time; the first sweep follows a full period later.
    if (!sweepStarted_) {
        sweepStarted_ = true;
        lastSweep_ = now;
    } else if (now - lastSweep_ >= kSweepPeriodMs) {
        lastSweep_ = now;
        SweepRequests();
    }
    // The store's own sweep and tick run only while it is online, and on a timer separate from the
    // one for the request sweep.
    if (quotes_ && quotes_->IsOnline()) {
        if (!storeTickStarted_) {
            storeTickStarted_ = true;
            lastStoreTick_ = now;
        } else if (now - lastStoreTick_ >= kStoreTickMs) {
            lastStoreTick_ = now;
            quotes_->Requests().Sweep();
            quotes_->Tick();
        }
    }
}

// ---- log ------------------------------------------------------------------------

void DataMgr::PostLog(int level, const char* title, const std::string& text)
{
    IPCS_LOG_MES message;
    message.form = 0;
    message.module = kLogModule;
    message.level = level;
    INTER_PACK::SetString(message.title, title);
    INTER_PACK::SetString(message.text, text.c_str());
    PostPack(&message);
}

void DataMgr::LogPlan(const IPCS_QUOTA_DATA_REQUEST& r, int result, const SendPacks& packs,
                      const RequestIds& awaited, const RequestIds& today)
{
    std::string text = Format("CheckMatch() return %d, commodity name: %s, request module: %d, request type: %d, "
                              "request time type: %d, start date: %d, start time: %d, end date: %d, end time: %d, "
                              "request num: %d, request id: %d, net request num: %d",
                              result, RequestCommodity(r).c_str(), r.requestModule, r.requestType, r.requestTimeType,
                              r.startDate, r.startTime, r.endDate, r.endTime, r.requestNum, r.requestId,
                              static_cast<int>(packs.size()));
    // Each pack is listed with the id at the same position, or 0 when there is none. The text
    // grows piece by piece because Format cuts a single piece at 511 bytes.
    for (size_t i = 0; i < packs.size(); ++i)
        text += Format("\n\tSystem Code: %x Session Id: %d", static_cast<unsigned>(PackCommand(*packs[i])),
                       i < awaited.size() ? awaited[i] : 0);
    for (RequestId id : today)
        text += Format("\n\tToday request Session Id: %d", id);
    PostLog(1, "CheckMatch()", text);
}

void DataMgr::LogRecords(const std::string& head)
{
    // Nothing is posted when no record is open, so the deletion of the last one leaves no entry of
    // this kind.
    if (records_.empty())
        return;
    std::string text = Format("request list: %s", head.c_str());
    int index = 0;
    for (const DataRequestRecord& record : records_) {
        text += Format("\n\tRequest index: %d, session id: %d", index++, record.request->requestId);
        for (size_t i = 0; i < record.packs.size(); ++i)
            text += Format("\n\tSystem Code: %x Session Id: %d", static_cast<unsigned>(PackCommand(*record.packs[i])),
                           i < record.awaitedIds.size() ? record.awaitedIds[i] : 0);
        for (RequestId id : record.todayIds)
            text += Format("\n\tToday request Session Id: %d", id);
    }
    PostLog(2, "req list", text);
}

void DataMgr::LogReply(const IPCS_QUOTA_DATA_RESPOND& reply)
{
    const IPCS_QUOTA_DATA_REQUEST& r = reply.request;
    const std::string code = RequestCommodity(r);
    std::string text = Format("%s request, request module: %d, request type: %d, request time type: %d, start date: "
                              "%d, start time: %d, end date: %d, end time: %d, request num: %d, request id: %d\n",
                              code.c_str(), r.requestModule, r.requestType, r.requestTimeType, r.startDate,
                              r.startTime, r.endDate, r.endTime, r.requestNum, r.requestId);
    text += Format("\t%s respond, pack num: %d, detail pack num: %d, time pack num: %d, F10 len: %d", code.c_str(),
                   reply.BarCount(), reply.TickCount(), reply.SessionCount(),
                   static_cast<int>(reply.f10Text.Length()));
    PostLog(8, "replay pack", text);
}

void DataMgr::ReportDrops()
{
    // The counter is a running total and droppedReported_ is the part already logged: with 7 in
    // all and 4 reported, the line says 3 dropped and 7 in all. Relaxed order is enough because no
    // other data depends on the counter.
    const uint64_t dropped = dropped_.load(std::memory_order_relaxed);
    if (dropped == droppedReported_)
        return;
    WriteLog(Format("data manager: %llu messages dropped, inbox full (%llu in all)",
                    static_cast<unsigned long long>(dropped - droppedReported_),
                    static_cast<unsigned long long>(dropped)));
    droppedReported_ = dropped;
}

void DataMgr::WriteLog(std::string_view line) const
{
    // A log sink takes the line directly; without one it is posted as a log message like the
    // others.
    if (log_) {
        log_(line);
        return;
    }
    IPCS_LOG_MES message;
    message.module = kLogModule;
    message.level = 1;
    INTER_PACK::SetString(message.title, "data manager");
    // A string_view need not end with a zero byte, so it is copied into a string before c_str is
    // used.
    const std::string text(line);
    INTER_PACK::SetString(message.text, text.c_str());
    PostPack(&message);
}

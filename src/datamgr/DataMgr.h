#pragma once
// The quote data manager: answers every IPCS_QUOTA_DATA_REQUEST of the views
// at once from what the stores hold, sends the history requests the planner
// asks for one after another, and answers again when the awaited data have
// arrived. Every message it takes is first offered to the quote store and
// the history store; its idle tick drives the quote store's request sweep
// and market clock.
//
// How the controller uses it:
//     DataClock clock;                      // outlives the manager
//     DataMgr mgr(clock, programDir, Global::PostCallback,
//                 [](std::string_view line) { LogWriter::Instance().WriteLine(line); });
//     // on every (re)connection or offline start:
//     global.UnregisterReceiver(&mgr); mgr.Release();
//     global.RegisterReceiver(&mgr); mgr.Start(online);
//     ...
//     global.UnregisterReceiver(&mgr); mgr.Release();   // disconnection, shutdown
//
// Threads: Accept and Push run on the broadcasting thread; everything else
// (the stores, the records) on the worker. Release is called once the
// manager is no longer registered. Start may follow the registration (so no
// answer to its first requests is missed): Accept and Push touch only the
// inbox, and what they queue waits for the worker Start begins.
//
// Queue: Push keeps its own bounded inbox (large enough for a board that
// polls thousands of commodities) and coalesces a request identical to one
// still queued; a message that finds the inbox full is dropped, counted and
// logged.
#include "common/QuotaDataRequest.h"
#include "datamgr/DataClock.h"
#include "datamgr/DataSources.h"
#include "datamgr/IDataMgr.h"
#include "datamgr/NetRequestManage.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

class DayFileStore;
class IPCS_QUOTA_DATA_RESPOND;
class IPCS_RECV_LIST;
class QuoteStore;

// One open request: what it still waits for.
struct DataRequestRecord {
    std::unique_ptr<IPCS_QUOTA_DATA_REQUEST> request;
    SendPacks packs;       // still to be sent, in planned order; the first is in flight
    RequestIds awaitedIds; // one per pack: the session_id its answer echoes
    RequestIds todayIds;   // quote-store requests whose next answers it waits for
    bool todayIdsTaken = false; // today ids are waited for in one plan only
    uint32_t startTick = 0;     // of the current plan
    uint32_t lastSendTick = 0;  // of the pack in flight
    int retries = 0;            // resends of the pack in flight
    int replans = 0;
    // Commands and bodies (ids left out) of the history packs answered so far.
    std::vector<std::pair<int, std::string>> answered;
    std::string key; // what makes two requests the same
};

class DataMgr : public IDataMgr {
public:
    using LogSink = std::function<void(std::string_view)>;

    // The 16 answer commands that can complete a request, then the deals answer.
    static constexpr int kReplyCommands[] = {289, 290, 291, 292, 299, 300, 321, 322, 293,
                                             294, 297, 298, 295, 296, 323, 324, 371, 372};
    static constexpr uint32_t kWorkerPeriodMs = 100;
    static constexpr uint32_t kSweepPeriodMs = 1000;
    static constexpr uint32_t kStoreTickMs = 1000;
    // A history pack unanswered this long is sent again, at most kMaxResends times.
    static constexpr uint32_t kResendAfterMs = 5000;
    static constexpr int kMaxResends = 3;
    // Waits on today's data end after the longer of this and twice the
    // store's response time-out plus 2 s.
    static constexpr uint32_t kTodayWaitMs = 10000;
    // Re-plans of one request; a request needing more ends with what it has.
    static constexpr int kMaxReplans = 256;
    // Room for several polls of a 2,000-commodity board and their answers.
    static constexpr size_t kInboxLimit = 32768;
    // The module bit of the manager's log lines.
    static constexpr int kLogModule = 8;

    // The clock outlives the manager. programDir holds Data/Day and base1.
    // post: the controller's post callback; give it here, since Start sends
    // the first requests before registration would set it. log: where the
    // history store's lines and the queue's drops are written.
    DataMgr(DataClock& clock, std::string programDir, PostCallback post = {}, LogSink log = {});
    ~DataMgr() override;

    bool Accept(const INTER_PACK* message) override;
    void Push(const INTER_PACK* message) override;
    void Process(INTER_PACK& message) override;
    void IdleTick() override;
    int Start(int online) override;
    void Release() override;

    // ---- for tests and benchmarks ----
    // Start without a worker thread: RunPass then does one pass by hand.
    void SetRunWorker(bool run) { runWorker_ = run; }
    // Ids of a test's own (default: the process's counter); before Start.
    void SetRequestIds(RequestIdCounter& ids) { ids_ = &ids; }
    void SetInboxLimit(size_t limit);
    // One worker pass: the idle tick, then everything queued.
    void RunPass();
    QuoteStore* Quotes() const { return quotes_.get(); }
    DayFileStore* History() const { return history_.get(); }
    // Worker thread (or with the worker stopped) only.
    const std::list<DataRequestRecord>& Records() const { return records_; }
    size_t InboxSize() const;
    uint64_t InboxDropped() const { return dropped_.load(std::memory_order_relaxed); }
    uint64_t InboxCoalesced() const { return coalesced_.load(std::memory_order_relaxed); }

private:
    using Record = std::list<DataRequestRecord>::iterator;
    struct Queued {
        std::unique_ptr<INTER_PACK> message;
        std::string key; // a request's identity, empty for other messages
    };

    void Handle(INTER_PACK& message);
    void DrainInbox();
    DataSources Sources() const { return {quotes_.get(), history_.get()}; }

    void AddRequest(const IPCS_QUOTA_DATA_REQUEST& request);
    void OnReply(const IPCS_RECV_LIST& list);
    // True when the record was erased.
    bool CompleteRequest(Record record);
    void SweepRequests();
    void SendReply(const IPCS_QUOTA_DATA_REQUEST& request, int planResult);
    void SendEmptyReply(const IPCS_QUOTA_DATA_REQUEST& request);
    // Takes the plan's packs and ids into the record and sends its first pack.
    void TakePlan(Record record, SendPacks& packs, RequestIds& awaited, RequestIds* today);
    void SendFirstPack(DataRequestRecord& record);
    void Erase(Record record);
    void EraseAndLog(Record record);
    void EndAllRecords();
    void IndexAwaited(Record record);
    uint32_t TodayWaitMs() const;

    bool LogOn() const { return (logModules_ & kLogModule) != 0; }
    void PostLog(int level, const char* title, const std::string& text);
    void LogPlan(const IPCS_QUOTA_DATA_REQUEST& request, int result, const SendPacks& packs,
                 const RequestIds& awaited, const RequestIds& today);
    void LogRecords(const std::string& head);
    void LogReply(const IPCS_QUOTA_DATA_RESPOND& reply);
    void ReportDrops();
    void WriteLog(std::string_view line) const;

    DataClock& clock_;
    std::string programDir_;
    LogSink log_;
    RequestIdCounter* ids_ = &RequestIdCounter::Process();
    bool runWorker_ = true;

    std::unique_ptr<QuoteStore> quotes_;
    std::unique_ptr<DayFileStore> history_;

    std::list<DataRequestRecord> records_;
    std::unordered_map<std::string, Record> byKey_;
    std::unordered_map<RequestId, Record> byAwaited_;           // first awaited id
    std::unordered_map<RequestId, std::vector<Record>> byToday_; // in the order taken

    int logModules_ = 0;
    int logLevels_ = 0;
    bool sweepStarted_ = false;
    uint32_t lastSweep_ = 0;
    bool storeTickStarted_ = false;
    uint32_t lastStoreTick_ = 0;
    uint64_t droppedReported_ = 0;

    mutable std::mutex inboxLock_;
    std::deque<Queued> inbox_;                        // guarded by inboxLock_
    std::unordered_map<std::string, int> queuedKeys_; // guarded by inboxLock_
    bool wakeQueued_ = false;                         // guarded by inboxLock_
    size_t inboxLimit_ = kInboxLimit;                 // guarded by inboxLock_
    std::atomic<uint64_t> dropped_{0};
    std::atomic<uint64_t> coalesced_{0};
};

// A quotation board's poll through the data manager at 2,000 commodities:
// quote, day base and deals (types 15, 16 and 21) for every commodity, once
// a second on the manager's clock, 1,000 polls. A fake quote server on its
// own thread answers every request the manager sends. Reported per poll:
// the time from the first request to the last immediate reply, the
// worker's CPU time, and at the end the drops and the sizes of the record
// and request lists (they must stay flat).
#include "common/NetMessages.h"
#include "common/NetPack.h"
#include "common/QuotaDataRequest.h"
#include "common/QuotaDataRespond.h"
#include "common/QuotaMark.h"
#include "common/RecvList.h"
#include "datamgr/DataMgr.h"
#include "datamgr/QuoteRequests.h"
#include "datamgr/QuoteStore.h"

#include "QuoteAnswers.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <deque>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// The benchmark thread pushes one batch of requests per poll into the manager and sleeps until the
// post callback has counted the matching replies. The same callback hands network sends to the
// fake server, whose thread pushes its answers back into the manager, so data runs in a loop
// through one object. Counters shared with the callback sit behind one mutex. Startup order
// matters: callback, fake server, manager start, then a wait for the market list before the first
// poll. The virtual clock moves only between polls.
constexpr int kCommodities = 2000;
constexpr int kTypes[] = {QRT_QUOTE, QRT_BASE_PRICES, QRT_DEALS};
constexpr int kPerPoll = kCommodities * 3;
constexpr int kDate = 20250102;

// The manager's clock, moved by the board: one second per poll.
struct VirtualTime {
    std::atomic<uint32_t> tick{1000};
    std::atomic<time_t> seconds{0};
    // The fields are atomic because the manager reads them through the clock's lambdas while the
    // benchmark thread writes. Only whole seconds reach the wall time: 1000 adds one second, 999
    // would move the tick alone.
    void Advance(uint32_t ms)
    {
        tick += ms;
        seconds += ms / 1000;
    }
};

// Answers what the manager sends, on its own thread, as the quote server
// and the controller's receive path would.
class FakeServer {
public:
    explicit FakeServer(DataMgr& mgr) : mgr_(mgr), thread_([this] { Run(); }) {}
    // The flag is set under the lock so that the thread cannot miss it between testing its
    // condition and going to sleep. Requests still queued are discarded, but an answer in progress
    // is finished before the join returns, so the manager must still exist here.
    ~FakeServer()
    {
        {
            std::lock_guard guard(lock_);
            stop_ = true;
        }
        wake_.notify_one();
        thread_.join();
    }
    // Runs inside the manager's post callback, so it only queues. The body is copied into the
    // entry, which therefore does not depend on the message living on.
    void OnSend(const INTER_PACK_NET_SEND& send)
    {
        {
            std::lock_guard guard(lock_);
            queue_.push_back({send.pack->command, std::string(PackBody(send))});
        }
        wake_.notify_one();
    }
    std::atomic<uint32_t> serverTime{100000};
    // An empty queue is not enough: the last request may already be taken out while its answer is
    // still being built or pushed, and busy_ covers that gap.
    bool Idle()
    {
        std::lock_guard guard(lock_);
        return queue_.empty() && !busy_;
    }

private:
    struct Sent {
        int command;
        std::string body;
    };
    void Run()
    {
        for (;;) {
            Sent sent;
            {
                std::unique_lock guard(lock_);
                wake_.wait(guard, [this] { return stop_ || !queue_.empty(); });
                if (stop_)
                    return;
                sent = std::move(queue_.front());
                queue_.pop_front();
                // Set under the same lock as the pop, so Idle() cannot see an empty queue with the
                // request unaccounted for. The lock is then released, which lets OnSend queue more
                // while the answer is built.
                busy_ = true;
            }
            if (auto answer = Answer(sent); answer && mgr_.Accept(answer.get()))
                mgr_.Push(answer.get());
            std::lock_guard guard(lock_);
            busy_ = false;
        }
    }
    // Builds the reply to one request, echoing the request's own id as session_id. Returns null
    // for a command it does not know, and Run() then pushes nothing.
    std::unique_ptr<IPCS_RECV_LIST> Answer(const Sent& s)
    {
        const std::string id = std::to_string(BodyRequestId(s.body));
        std::vector<Fields> items;
        switch (s.command) {
        case QC_TIME_SYNC:
            // There are no items, so the item command 0 is not put on any record.
            return MakeAnswer(QC_TIME_SYNC, {{"session_id", id}, {"date", std::to_string(kDate)}, {"time", "100000"}}, 0,
                              {});
        case QC_MARKETS:
            return MakeAnswer(QC_MARKETS, {{"session_id", id}}, 258,
                              {{{"mark_code", "KBQ"}, {"open_date", std::to_string(kDate)}, {"open_time", "90000"},
                                {"close_date", std::to_string(kDate)}, {"close_time", "150000"},
                                {"next_date", std::to_string(kDate + 1)}, {"next_time", "90000"}}});
        case QC_COMMODITIES:
            for (int i = 0; i < kCommodities; ++i)
                items.push_back({{"comm_code", Code(i)}, {"comm_name", "name"}});
            return MakeAnswer(QC_COMMODITIES, {{"session_id", id}, {"mark_code", "KBQ"}}, 264, items);
        case QC_BASE_PRICES:
            // Only the codes named in the request are answered, so the size of the answer follows
            // how the manager groups its requests.
            for (const auto& code : BodyCodes(s.command, s.body))
                items.push_back({{"comm_code", code}, {"last_close", "10.00"}, {"open", "10.10"}});
            return MakeAnswer(QC_BASE_PRICES, {{"session_id", id}, {"mark_code", "KBQ"}}, 290, items);
        case QC_QUOTES:
            for (const auto& code : BodyCodes(s.command, s.body))
                items.push_back({{"comm_code", code}, {"cur", "11.00"}, {"high", "12.00"}, {"low", "10.00"},
                                 {"volume", "200"}, {"buy_price1", "10.99"}});
            return MakeAnswer(QC_QUOTES, {{"session_id", id}, {"mark_code", "KBQ"}}, 292, items);
        case QC_SESSIONS:
            for (const auto& code : BodyCodes(s.command, s.body))
                items.push_back({{"comm_code", code}, {"time_num", "1"}, {"start_date1", std::to_string(kDate)},
                                 {"start_time1", "90000"}, {"end_date1", std::to_string(kDate)},
                                 {"end_time1", "150000"}});
            return MakeAnswer(QC_SESSIONS, {{"session_id", id}, {"mark_code", "KBQ"}, {"close_date", std::to_string(kDate)}},
                              322, items);
        case QC_DEALS_FROM:
        case QC_TICKS_FROM: {
            // One counter serves all commodities, so each deal answer carries a higher time than
            // the one before: 100001 first, then 100002.
            const uint32_t t = ++serverTime;
            return MakeAnswer(s.command, {{"session_id", id}, {"mark_code", "KBQ"}, {"comm_code", BodyCommodity(s.body)}},
                              s.command + 1,
                              {{{"date", std::to_string(kDate)}, {"time", std::to_string(t)}, {"cur", "11.00"},
                                {"volume", "1"}, {"buyer", "B1"}, {"seller", "S1"}}});
        }
        default:
            return nullptr; // history: not asked by these types
        }
    }

    DataMgr& mgr_;
    std::mutex lock_;
    std::condition_variable wake_;
    std::deque<Sent> queue_;
    bool stop_ = false;
    bool busy_ = false;
    // Declared last because members are built in declaration order: Run() starts at once and needs
    // the lock, the queue and the flags ready.
    std::thread thread_;
};

// Counts the calling thread only, so it has to be called on the thread being measured, and only
// differences between two calls are meaningful. For example, 2 s and 500,000,000 ns give 2500 ms.
double ThreadCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

void BM_BoardPollThroughManager(benchmark::State& state)
{
    // In POSIX notation CST-8 lies eight hours ahead of UTC. It is set before the manager and the
    // server thread exist, since changing the environment while other threads read it is not safe.
    setenv("TZ", "CST-8", 1);
    tzset();
    VirtualTime vt;
    // Starts at 9:59:59; 1,000 steps of one second end at 10:16:39, well inside the 9:00 to 15:00
    // session the fake server reports.
    vt.seconds = DateTimeToTime(kDate, 95959);
    DataClock clock([&vt] { return vt.tick.load(); }, [&vt] { return vt.seconds.load(); });
    // The process id keeps parallel runs out of each other's files.
    const auto dir = std::filesystem::temp_directory_path() / ("velmora-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    RequestIdCounter ids;
    DataMgr mgr(clock, dir.string());
    mgr.SetRequestIds(ids);

    std::mutex lock;
    std::condition_variable done;
    // Starts at -1 so that it differs from the first poll's id, 0.
    std::atomic<int> poll{-1};
    int replies = 0;       // immediate replies of the current poll
    bool online = false;
    double cpuAtPoll = 0;  // the worker's CPU time when the poll was answered
    size_t records = 0;
    size_t requests = 0;
    uint64_t emptyReplies = 0;

    std::unique_ptr<FakeServer> server;
    mgr.SetPostCallback([&](const INTER_PACK* m) {
        if (const auto* send = dynamic_cast<const INTER_PACK_NET_SEND*>(m)) {
            server->OnSend(*send);
        } else if (const auto* reply = dynamic_cast<const IPCS_QUOTA_DATA_RESPOND*>(m)) {
            std::lock_guard guard(lock);
            emptyReplies += reply->IsEmptyReply();

            // The id check keeps replies to other polls out of the count. Testing for equality
            // takes the snapshot once, at reply 6,000, even if more replies with this id follow.
            if (reply->request.requestId == poll.load() && ++replies == kPerPoll) {
                cpuAtPoll = ThreadCpuMs();
                records = mgr.Records().size(); // on the worker: safe here
                requests = mgr.Quotes()->Requests().Requests().size();
                done.notify_one();
            }
        } else if (const auto* mark = dynamic_cast<const IPCS_QUOTA_MARK*>(m)) {
            // The controller broadcasts the market back to every receiver.
            mgr.Push(mark);
            std::lock_guard guard(lock);
            // Set after the mark has been pushed back, so the board's requests are pushed behind
            // it.
            online = true;
            done.notify_one();
        }
    });
    // Must exist before Start(), because the callback dereferences it on the first network send.
    server = std::make_unique<FakeServer>(mgr);
    mgr.Start(1);
    {
        std::unique_lock guard(lock);
        // The predicate is checked before sleeping, so a market list that arrived earlier is not
        // missed. The ten seconds are real time, not the virtual clock.
        if (!done.wait_for(guard, std::chrono::seconds(10), [&] { return online; })) {
            state.SkipWithError("the manager did not come online");
            mgr.Release();
            return;
        }
    }

    // The 6,000 requests are built once, outside the timed part; later only their ids change.
    std::vector<std::unique_ptr<IPCS_QUOTA_DATA_REQUEST>> board;
    for (int i = 0; i < kCommodities; ++i)
        for (int type : kTypes) {
            auto r = std::make_unique<IPCS_QUOTA_DATA_REQUEST>();
            r->requestModule = 6;
            r->requestType = type;
            r->requestTimeType = QTT_UP_TO_END;
            r->startDate = r->startTime = r->endDate = r->endTime = -1;
            INTER_PACK::SetString(r->marketCode, "KBQ");
            INTER_PACK::SetString(r->commodityCode, Code(i).c_str());
            board.push_back(std::move(r));
        }

    double cpuBefore = 0;
    double cpuTotal = 0;
    int polls = 0;
    int late = 0;
    for (auto _ : state) {
        {
            std::lock_guard guard(lock);
            replies = 0;
            // CPU time runs from the last reply of one poll to the last reply of the next, so it
            // includes the worker's handling of server answers in between.
            cpuBefore = cpuAtPoll;
        }
        poll = polls;
        const auto start = std::chrono::steady_clock::now();
        for (auto& r : board) {
            // All requests of a poll share its number, which is what the callback compares.
            r->requestId = polls;
            if (mgr.Accept(r.get()))
                mgr.Push(r.get());
        }
        std::unique_lock guard(lock);
        if (!done.wait_for(guard, std::chrono::seconds(10), [&] { return replies >= kPerPoll; }))
            ++late;
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        // The first poll is left out because its difference would start from zero and include
        // startup. A poll that timed out adds nothing.
        if (polls > 0)
            cpuTotal += cpuAtPoll - cpuBefore;
        // The callback needs this mutex for every reply, so keeping it would stall the manager
        // while the loop below waits for its inbox to empty.
        guard.unlock();
        ++polls;
        // The board's next second starts once the answers of this one are in:
        // the clock must not outrun the machine.
        for (int i = 0; i < 2000 && !(server->Idle() && mgr.InboxSize() == 0); ++i)
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        vt.Advance(1000);
    }
    {
        std::lock_guard guard(lock);
        // 1,000 polls give 999 differences, hence the divisor; a single poll reports 0.
        state.counters["worker_cpu_ms_per_poll"] = polls > 1 ? cpuTotal / (polls - 1) : 0;
        state.counters["records_after"] = static_cast<double>(records);
        state.counters["requests_after"] = static_cast<double>(requests);
        state.counters["empty_replies"] = static_cast<double>(emptyReplies);
    }
    state.counters["polls_not_answered"] = late;

    state.counters["inbox_drops"] = static_cast<double>(mgr.InboxDropped() + mgr.DroppedCount());
    state.counters["coalesced"] = static_cast<double>(mgr.InboxCoalesced());
    // The callback holds references to locals and to the server, so it is detached before either
    // goes away. The server goes before the manager object, which its thread may still be using.
    mgr.SetPostCallback({});
    mgr.Release();
    server.reset();
    std::filesystem::remove_all(dir);
}
// The count is fixed, so the library does not choose one itself. Manual time leaves the draining
// pause between polls out of the result.
BENCHMARK(BM_BoardPollThroughManager)->Iterations(1000)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

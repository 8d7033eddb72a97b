#pragma once
// The quote store's pending requests to the quote server: sending, polling,
// resending and forgetting them. New requests go to the front and every
// search starts there, so the newest matching request is found first.
//
// While disabled (the store is offline), or without a sender, every request,
// re-arm and history-pack operation does nothing and reports 0.
//
// Schedules with time-out T and interval P (the sweep runs once a second):
//  - 5, 257, 263 (flags 3): at once, then after T while unanswered, 4 sends
//    at most; the answers remove them;
//  - 289, 291 (flags 3): at once and every T, 4 sends in all, then idle;
//    each re-arm gives 4 more. Answers do not remove them: they are polled;
//  - 321 (flags 3): as 289 until its answer removes it;
//  - 291 after RearmQuoteFast (flags 5): every P, 6 sends, then idle;
//  - 299 / 371 from RequestTicksFrom / RequestDealsFrom (flags 1): once;
//    found again, once more after T (the body keeps its first start time);
//  - 299 from RequestTicksPeriodic (flags 5): at once and every P, 6 sends.
#include "datamgr/DataClock.h"
#include "datamgr/NetRequest.h"

#include <cstdint>
#include <ctime>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// Request ids: one counter for every request of the process, so an answer
// of an earlier connection can never complete a request of a later one.
// Ids run 1, 2, ... and skip 0 when they wrap.
class RequestIdCounter {
public:
    // The last id handed out; the next is one more.
    explicit RequestIdCounter(uint32_t last = 0) : last_(last) {}
    RequestId Next()
    {
        if (++last_ == 0)
            ++last_;
        return static_cast<RequestId>(last_);
    }
    RequestId Last() const { return static_cast<RequestId>(last_); }
    // The process-wide counter; tests make their own.
    static RequestIdCounter& Process();

private:
    uint32_t last_ = 0;
};

using SendPacks = std::vector<std::unique_ptr<INTER_PACK_NET_SEND>>;
using RequestIds = std::vector<RequestId>;

class NetRequestManage {
public:
    // Both must outlive the list.
    NetRequestManage(const DataClock& clock, RequestIdCounter& ids) : clock_(clock), ids_(ids) {}
    virtual ~NetRequestManage() = default;
    NetRequestManage(const NetRequestManage&) = delete;
    NetRequestManage& operator=(const NetRequestManage&) = delete;

    // The data manager's post callback; it queues a clone of each message.
    void SetSender(NetRequest::Sender sender) { sender_ = std::move(sender); }
    void SetEnabled(bool enabled) { enabled_ = enabled; }
    bool Enabled() const { return enabled_; }

    // From the refresh broadcast; values below 100 ms are raised to 100 so
    // that a bad setting cannot flood the server.
    static constexpr uint32_t kMinPeriodMs = 100;
    void SetResponseTimeout(int ms) { timeoutMs_ = Clamp(ms); }
    void SetPeriodicInterval(int ms) { intervalMs_ = Clamp(ms); }
    uint32_t ResponseTimeout() const { return timeoutMs_; }
    uint32_t PeriodicInterval() const { return intervalMs_; }

    // New requests, sent at once; 1 when sent. The list forms refuse an empty
    // list (and RequestSessions a zero time); a list longer than one frame
    // takes goes out as several requests.
    int RequestTimeSync();
    int RequestMarkList();
    int RequestCommodities(std::string_view market);
    int RequestBasePrices(std::string_view market, std::vector<std::string> codes);
    int RequestQuotes(std::string_view market, std::vector<std::string> codes);
    int RequestSessions(std::string_view market, time_t time, std::vector<std::string> codes);

    // Re-arms of the market's pending request of that command (the one that
    // lists the commodity when the list was split): flags 3 and 4 more sends,
    // its id appended to todayIds. 1 when one was found and todayIds given.
    int RearmBasePrices(std::string_view market, std::string_view commodity, RequestIds* todayIds);
    int RearmQuote(std::string_view market, std::string_view commodity, RequestIds* todayIds);
    int RearmSessions(std::string_view market, std::string_view commodity, time_t time, RequestIds* todayIds);
    // The market's quotes every periodic interval for a few seconds (after an order).
    int RearmQuoteFast(std::string_view market, std::string_view commodity);

    // Ticks / deals from a time on: the commodity's pending 299 / 371 request
    // is sent once more, or a new one goes out; its id joins todayIds.
    int RequestTicksFrom(std::string_view market, std::string_view commodity, time_t from, RequestIds* todayIds);
    int RequestDealsFrom(std::string_view market, std::string_view commodity, time_t from, RequestIds* todayIds);
    // Ticks every periodic interval for a few seconds (after an order).
    int RequestTicksPeriodic(std::string_view market, std::string_view commodity, time_t from);

    // History packs for the planner: built with a new id, appended to packs
    // (and the id to awaitedIds), not sent and not kept here. 1 when built.
    int MakeHistoryPack(int command, std::string_view market, std::string_view commodity, time_t time,
                        SendPacks* packs, RequestIds* awaitedIds);
    int MakeSessionsPack(std::string_view market, std::string_view commodity, time_t date, SendPacks* packs,
                         RequestIds* awaitedIds);

    // Answers.
    // False when no request had that id.
    bool Remove(RequestId id);
    // Only a request whose flags are exactly 4.
    void RemovePeriodic(RequestId id);
    bool IsTimeSyncAnswer(RequestId id) const;
    const NetRequest* FindTimeSync() const;
    void RemoveTimeSync();
    // Every request that names this market (an expired market's requests).
    void RemoveMarket(std::string_view market);

    // Once a second: drops spent requests, resends periodic ones after P and
    // unanswered ones after T.
    void Sweep();
    void Clear()
    {
        byCommodity_.clear();
        byMarket_.clear();
        requests_.clear();
    }

    // The commands whose requests are resent after the response time-out.
    static bool ResendsAfterTimeout(int command);

    using RequestList = std::list<std::unique_ptr<NetRequest>>;
    const RequestList& Requests() const { return requests_; }

private:
    // The ticks and deals requests, one per commodity, and the list requests
    // of a market are found through indexes: a board polls thousands of
    // commodities a second.
    static std::string IndexKey(int command, std::string_view market, std::string_view commodity);
    NetRequest* FindCommodityRequest(int command, std::string_view market, std::string_view commodity) const;
    RequestList::iterator Erase(RequestList::iterator it);

    static uint32_t Clamp(int ms) { return ms < static_cast<int>(kMinPeriodMs) ? kMinPeriodMs : static_cast<uint32_t>(ms); }
    bool Usable() const { return enabled_ && sender_ != nullptr; }
    // Sends a new request and puts it at the front; a refused one is dropped.
    int SendNew(int flags, int command, const std::string& body, RequestId id);
    int RequestCodeList(int command, std::string_view market, time_t time, std::vector<std::string> codes);
    NetRequest* FindListRequest(int command, std::string_view market, std::string_view commodity);
    int Rearm(int command, std::string_view market, std::string_view commodity, RequestIds* todayIds);
    int RequestFrom(int command, std::string_view market, std::string_view commodity, time_t from,
                    RequestIds* todayIds);

    const DataClock& clock_;
    RequestIdCounter& ids_;
    NetRequest::Sender sender_;
    RequestList requests_;
    std::unordered_map<std::string, NetRequest*> byCommodity_;
    // The list requests (289, 291, 321) of each command and market, newest first.
    std::unordered_map<std::string, std::vector<NetRequest*>> byMarket_;
    bool enabled_ = false;
    uint8_t tag_ = kQuoteTag;
    uint32_t timeoutMs_ = 5000;
    uint32_t intervalMs_ = 1000;
};

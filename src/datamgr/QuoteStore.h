#pragma once
// The data manager's in-memory cache of the quote connection: the markets
// with their commodities and trading states, each commodity's day base
// prices, real-time quote, today's trading sessions, ticks and deals, and
// the server clock. It asks the quote server for what it needs through its
// request list, polls base prices and quotes, moves every market through its
// states once a second, and offline builds its markets from Data/Day.
//
// Everything runs on the data manager's worker thread, except Accept, which
// the broadcasting thread calls and which reads only constant tables. The
// store has no lock; pointers it hands out are valid until the next call
// that changes it.
//
// Online start: SetOnline(1) sends the time synchronisation (id 1 on a fresh
// counter) and the market list request; each new market of the list answer
// brings a commodity list request; each commodity list answer sorts the
// commodities, sends the market's 289, 291 and 321 requests and then posts
// the market (IPCS_QUOTA_MARK). From then on the manager's idle tick runs
// Requests().Sweep() and Tick() once a second.
#include "common/Messages.h"
#include "common/QuoteData.h"
#include "datamgr/DataClock.h"
#include "datamgr/NetRequestManage.h"

#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

class NET_PACK_PARSE;

// The F10 text of a commodity without one: "目前没有商品F10信息" in GBK, 19 bytes.
const char* GetNoF10Text();

class QuoteStore {
public:
    using PostCallback = std::function<void(const INTER_PACK*)>;

    // The clock and the id counter must outlive the store. The process keeps
    // one counter for its whole life, so a new store never reuses an id.
    explicit QuoteStore(DataClock& clock, RequestIdCounter& ids = RequestIdCounter::Process());
    virtual ~QuoteStore();
    QuoteStore(const QuoteStore&) = delete;
    QuoteStore& operator=(const QuoteStore&) = delete;

    // The data manager's post callback (it queues a clone); also the request
    // list's sender.
    void SetPostCallback(PostCallback post);
    // Where Data/Day is looked for offline (default: the program directory).
    void SetProgramDirectory(std::string dir) { programDir_ = std::move(dir); }

    // Code 24 (an order placed), 34 (refresh periods) and answer lists (36)
    // of the commands below. Reads only constant tables: safe on any thread.
    static bool Accept(const INTER_PACK* message);
    // The answer commands the store handles.
    static const std::vector<int>& Commands();
    void Process(const INTER_PACK& message);

    // 1 online: time sync and market list are sent; result 0. 0 offline: the
    // markets of Data/Day; result 1 when that folder could be listed.
    int SetOnline(int online);
    bool IsOnline() const { return online_; }

    // The market clock, once a second while online.
    void Tick();

    // The server clock: seconds, local date yyyymmdd, local time hhmmss.
    time_t ServerNow() const { return clock_.ServerNow(); }
    int ServerDate() const;
    int ServerTimeOfDay() const;
    // 1 when offline, or the server time is before the market's open or after
    // its next date and time; 0 inside and for a market not held.
    int IsOutsideTradingWindow(std::string_view market) const;

    // For the planner. Each reports 0 when a code is empty.
    // 1 when today's sessions of the commodity are cached; otherwise re-arms
    // the market's 321 request (its id joins todayIds) and reports 0.
    int EnsureSessions(std::string_view market, std::string_view commodity, RequestIds* todayIds);
    // Asks ticks / deals from the last cached one (or the market's open, or
    // today at 000000 for a market not held); the request's id joins todayIds. 1.
    int EnsureTicks(std::string_view market, std::string_view commodity, RequestIds* todayIds);
    int EnsureDeals(std::string_view market, std::string_view commodity, RequestIds* todayIds);
    // Re-arm the market's 289 / 291 request; its id joins todayIds. 1 when there was one.
    int RefreshBasePrices(std::string_view market, std::string_view commodity, RequestIds* todayIds);
    int RefreshQuote(std::string_view market, std::string_view commodity, RequestIds* todayIds);
    // History packs, built and returned, not sent (the manager sends them):
    // yearOrDate <= 2100 is a year (293, from 1 January), otherwise a date
    // yyyymmdd (295, this year from that date on).
    int MakeYearBarsPack(std::string_view market, std::string_view commodity, int yearOrDate, SendPacks* packs,
                         RequestIds* awaitedIds);
    // 321 of one date for one commodity.
    int MakeSessionsPack(std::string_view market, std::string_view commodity, int date, SendPacks* packs,
                         RequestIds* awaitedIds);
    // 297, ticks of one date.
    int MakeTicksPack(std::string_view market, std::string_view commodity, int date, SendPacks* packs,
                      RequestIds* awaitedIds);

    // For the reply builders.
    const BasePrices* FindBasePrices(std::string_view market, std::string_view commodity) const;
    const RealtimeQuote* FindQuote(std::string_view market, std::string_view commodity) const;
    // Append the cached list in order; 1 when the commodity has one (also an empty one).
    int CopySessions(std::string_view market, std::string_view commodity, std::vector<TradeSession>* out) const;
    int CopyTicks(std::string_view market, std::string_view commodity, std::vector<TickRecord>* out) const;
    int CopyDeals(std::string_view market, std::string_view commodity, std::vector<DealEntry>* out) const;
    const IPCS_QUOTA_MARK* FindMark(std::string_view market) const;
    const std::map<CodeKey, std::unique_ptr<IPCS_QUOTA_MARK>>& Marks() const { return markets_; }

    // Everything released, every request dropped.
    void Clear();
    // The market's base prices, quotes, sessions, ticks and pending requests
    // go; its deals stay (the market comes back with new dates).
    void DropMark(std::string_view market);
    int LoadOfflineMarks();
    // The commodities of one offline market folder: <code>.dat files (any
    // case of ".dat"), each with its 32-byte name at offset 12.
    void LoadOfflineCommodities(const std::string& folder, IPCS_QUOTA_MARK* mark);

    NetRequestManage& Requests() { return requests_; }
    const NetRequestManage& Requests() const { return requests_; }

    // Answer handlers, by the command of record 0.
    void OnTimeSync(const std::vector<const NET_PACK_PARSE*>& records);
    void OnMarkList(const std::vector<const NET_PACK_PARSE*>& records);
    void OnCommodityList(const std::vector<const NET_PACK_PARSE*>& records);
    void OnBasePrices(const std::vector<const NET_PACK_PARSE*>& records);
    void OnQuote(const std::vector<const NET_PACK_PARSE*>& records);
    void OnSessions(const std::vector<const NET_PACK_PARSE*>& records);
    void OnTicks(const std::vector<const NET_PACK_PARSE*>& records);
    void OnDeals(const std::vector<const NET_PACK_PARSE*>& records);

private:
    void OnOrderPlaced(const IPCS_PACK_CONSIGN& order);
    void Post(const INTER_PACK& message) const;
    // A market opens: deals of earlier trading days leave its lists.
    void TrimDealsBeforeOpen(const IPCS_QUOTA_MARK& mark);
    // Start of ticks / deals asked for: the last cached one, the market's
    // open, or today at 000000.
    time_t StartOfToday(std::string_view market, const TickRecord* lastTick, const DealEntry* lastDeal) const;
    bool IsOpenNow(const IPCS_QUOTA_MARK& mark, time_t now) const;

    DataClock& clock_;
    PostCallback post_;
    bool online_ = false;
    std::string programDir_;
    NetRequestManage requests_;
    std::map<CodeKey, std::unique_ptr<IPCS_QUOTA_MARK>> markets_;
    // Listed markets whose commodities have not come yet: not posted, and
    // the market clock leaves them alone until they have.
    std::set<CodeKey> awaitingCommodities_;
    std::map<CommodityKey, BasePrices> basePrices_;
    std::map<CommodityKey, RealtimeQuote> quotes_;
    std::map<CommodityKey, std::vector<TradeSession>> sessions_;
    std::map<CommodityKey, std::vector<TickRecord>> ticks_;
    std::map<CommodityKey, std::vector<DealEntry>> deals_;
};

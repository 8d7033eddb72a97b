/*
 * Lets a test play the controller for a quote store. MakeAnswer turns lists of text fields into an
 * IPCS_RECV_LIST, and the other answer builders pass it their fields. Posted keeps copies of what
 * a store posts; the request ids read back from those bodies become the session_id of the answers,
 * so an answer has to be built after its request was posted. StoresRig joins a quote store, its
 * clock, a history store and a Posted, and GoOnline runs the whole exchange once.
 */
#pragma once
// Shared pieces of the planner, reply and manager tests: quote answers as
// the controller broadcasts them, a sink that keeps what is posted, and a
// quote store brought online on a hand-moved clock at 10:00 on 14 June 2025
// with market KBQ trading (09:00 to 15:00) and ZZ not yet open (13:00).
#include "HistoryTestSupport.h"
#include "common/NetMessages.h"
#include "common/NetPack.h"
#include "common/QuotaDataRequest.h"
#include "common/QuotaDataRespond.h"
#include "common/QuotaMark.h"
#include "common/RecvList.h"
#include "datamgr/DataClock.h"
#include "datamgr/DataSources.h"
#include "datamgr/DayFileStore.h"
#include "datamgr/QuoteRequests.h"
#include "datamgr/QuoteStore.h"

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace datatest {

// Dates are whole numbers YYYYMMDD and times HHMMSS, so 90000 is 09:00:00. Adding 1 to kToday
// gives the next day, 20250615, only because the date is not the last of its month.
constexpr int kToday = 20250614;
constexpr int kNow = 100000;

using Fields = std::vector<std::pair<std::string, std::string>>;

// Record 0 carries the head under command and records 1 to n carry the items under itemCommand.
// With no items the answer is the head alone and itemCommand is not used, which is why the time
// sync below can pass 0.
inline std::unique_ptr<IPCS_RECV_LIST> MakeAnswer(int command, const Fields& head, int itemCommand,
                                                  const std::vector<Fields>& items)
{
    auto list = std::make_unique<IPCS_RECV_LIST>();
    list->SetCount(static_cast<int>(items.size()) + 1);
    for (int i = 0; i <= static_cast<int>(items.size()); ++i) {
        auto record = std::make_unique<NET_PACK_PARSE>();
        record->command = i == 0 ? command : itemCommand;
        for (const auto& [k, v] : i == 0 ? head : items[static_cast<size_t>(i - 1)])
            record->AddField(k, v);
        auto item = std::make_unique<INTER_PACK_NET>();
        item->pack = std::move(record);
        list->SetItem(i, std::move(item));
    }
    return list;
}

inline std::string Id(RequestId id) { return std::to_string(id); }

// The 32-bit time of a 25-byte history body, as local date and time.
inline std::pair<int, int> BodyDateTime(const std::string& body)
{
    int32_t t = 0;
    // The time fills bytes 21 to 24, an unaligned place, hence the memcpy. A shorter body leaves t
    // at 0 instead of being read past its end.
    if (body.size() >= 25)
        std::memcpy(&t, body.data() + 21, 4);
    int date = 0;
    int time = 0;
    TimeToDateTime(static_cast<time_t>(t), &date, &time);
    return {date, time};
}

// What was posted: sends, replies and the rest.
struct Posted {
    struct Send {
        int command;
        std::string body;
    };
    std::vector<Send> sends;
    std::vector<std::unique_ptr<IPCS_QUOTA_DATA_RESPOND>> replies;
    std::vector<std::unique_ptr<INTER_PACK>> others;

    // The callback holds a pointer to this object, so a Posted must stay where it is and outlive
    // the store that posts to it.
    std::function<void(const INTER_PACK*)> Sink()
    {
        // The message is only borrowed for the call, so bodies are copied and other messages
        // cloned. Each message lands in exactly one list: a send or a reply never shows up in
        // others.
        return [this](const INTER_PACK* m) {
            if (const auto* send = dynamic_cast<const INTER_PACK_NET_SEND*>(m))
                sends.push_back({send->pack->command, std::string(PackBody(*send))});
            else if (const auto* reply = dynamic_cast<const IPCS_QUOTA_DATA_RESPOND*>(m))
                replies.emplace_back(static_cast<IPCS_QUOTA_DATA_RESPOND*>(reply->Clone()));
            else
                others.emplace_back(m->Clone());
        };
    }
    // Returns matches in posting order. The pointers lead into the sends vector and may dangle
    // once another send is added, so use them before feeding the store again.
    std::vector<const Send*> Of(int command) const
    {
        std::vector<const Send*> out;
        for (const auto& s : sends)
            if (s.command == command)
                out.push_back(&s);
        return out;
    }
    RequestId LastId(int command) const
    {
        const auto all = Of(command);
        return all.empty() ? 0 : BodyRequestId(all.back()->body);
    }
    // Each match overwrites the one before, so the newest request for that market wins; 0 means
    // there was none.
    RequestId LastIdFor(int command, const std::string& market) const
    {
        RequestId id = 0;
        for (const Send* s : Of(command))
            if (BodyMarket(s->body) == market)
                id = BodyRequestId(s->body);
        return id;
    }
    // Unlike the pointers from Of, these stay valid while more messages arrive, since they point
    // at the cloned objects and not into the vector.
    template <class T>
    std::vector<const T*> OthersOf() const
    {
        std::vector<const T*> out;
        for (const auto& m : others)
            if (const auto* t = dynamic_cast<const T*>(m.get()))
                out.push_back(t);
        return out;
    }
};

struct MarketHours {
    std::string code;
    int open_time;
};
inline const std::vector<MarketHours> kMarkets{{"KBQ", 90000}, {"ZZ", 130000}};

// Brings a quote store online through `feed` (the store itself or the
// manager): time sync, market list, commodities A and B of each market.
inline void AnswerOnlineStart(const Posted& posted, const std::function<void(const INTER_PACK&)>& feed)
{
    // Each answer takes the id of a request the store must have posted by then, in response to the
    // step before. In another order LastId would find nothing and put id 0 in the answer.
    feed(*MakeAnswer(QC_TIME_SYNC,
                     {{"version", "1"}, {"session_id", Id(posted.LastId(QC_TIME_SYNC))},
                      {"date", std::to_string(kToday)}, {"time", std::to_string(kNow)}},
                     0, {}));
    std::vector<Fields> markets;
    for (const auto& m : kMarkets)
        markets.push_back({{"mark_code", m.code},
                           {"mark_name", m.code},
                           {"open_date", std::to_string(kToday)},
                           {"open_time", std::to_string(m.open_time)},
                           {"close_date", std::to_string(kToday)},
                           {"close_time", "150000"},
                           {"next_date", std::to_string(kToday + 1)},
                           {"next_time", "90000"}});
    feed(*MakeAnswer(QC_MARKETS, {{"version", "1"}, {"session_id", Id(posted.LastId(QC_MARKETS))}}, 258, markets));
    // Commodities are asked for per market, so the id is looked up by market code; LastId would
    // give both answers the id of the newest request.
    for (const auto& m : kMarkets)
        feed(*MakeAnswer(QC_COMMODITIES,
                         {{"version", "1"},
                          {"session_id", Id(posted.LastIdFor(QC_COMMODITIES, m.code))},
                          {"mark_code", m.code}},
                         264,
                         {{{"comm_code", "A"}, {"comm_name", "a"}, {"trade_flag", "1"}},
                          {{"comm_code", "B"}, {"comm_name", "b"}, {"trade_flag", "1"}}}));
}

inline std::unique_ptr<IPCS_RECV_LIST> BasePricesAnswer(RequestId id, const std::string& market,
                                                        const std::string& code, float lastClose)
{
    return MakeAnswer(QC_BASE_PRICES, {{"session_id", Id(id)}, {"mark_code", market}}, 290,
                      {{{"comm_code", code}, {"last_close", std::to_string(lastClose)}, {"open", "10"}}});
}

inline std::unique_ptr<IPCS_RECV_LIST> QuoteAnswer(RequestId id, const std::string& market, const std::string& code,
                                                   float cur)
{
    return MakeAnswer(QC_QUOTES, {{"session_id", Id(id)}, {"mark_code", market}}, 292,
                      {{{"comm_code", code},
                        {"cur", std::to_string(cur)},
                        {"high", std::to_string(cur + 1)},
                        {"low", std::to_string(cur - 1)},
                        {"volume", "5"}}});
}

// Today's sections of the market's commodities (one 09:00 to 15:00 section each).
inline std::unique_ptr<IPCS_RECV_LIST> TodaySessionsAnswer(RequestId id, const std::string& market,
                                                           const std::vector<std::string>& codes)
{
    std::vector<Fields> items;
    for (const auto& code : codes)
        items.push_back({{"comm_code", code},
                         {"time_num", "1"},
                         {"start_date1", std::to_string(kToday)},
                         {"start_time1", "90000"},
                         {"end_date1", std::to_string(kToday)},
                         {"end_time1", "150000"}});
    return MakeAnswer(QC_SESSIONS, {{"session_id", Id(id)}, {"mark_code", market}, {"close_date", std::to_string(kToday)}},
                      322, items);
}

struct Entry {
    int date;
    int time;
    float cur;
};

// The item command is the head's plus one, as with 297 and 298 for ticks. All entries get volume
// 1, buyer B1 and seller S1, so only date, time and price tell them apart.
inline std::unique_ptr<IPCS_RECV_LIST> EntriesAnswer(int command, RequestId id, const std::string& market,
                                                     const std::string& code, const std::vector<Entry>& entries)
{
    std::vector<Fields> items;
    for (const auto& e : entries)
        items.push_back({{"date", std::to_string(e.date)},
                         {"time", std::to_string(e.time)},
                         {"cur", std::to_string(e.cur)},
                         {"volume", "1"},
                         {"buyer", "B1"},
                         {"seller", "S1"}});
    return MakeAnswer(command, {{"session_id", Id(id)}, {"mark_code", market}, {"comm_code", code}}, command + 1,
                      items);
}

// The date and time bounds all start at -1; a test that needs a range sets them on the returned
// request.
inline std::unique_ptr<IPCS_QUOTA_DATA_REQUEST> Request(int type, int timeType, int num, const std::string& market = "KBQ",
                                                        const std::string& commodity = "A")
{
    auto r = std::make_unique<IPCS_QUOTA_DATA_REQUEST>();
    r->requestType = type;
    r->requestTimeType = timeType;
    r->requestNum = num;
    r->startDate = -1;
    r->startTime = -1;
    r->endDate = -1;
    r->endTime = -1;
    INTER_PACK::SetString(r->marketCode, market.c_str());
    INTER_PACK::SetString(r->commodityCode, commodity.c_str());
    return r;
}

inline QuoteBar DayBar(int date, float close, float average = 1)
{
    QuoteBar bar = historytest::Bar(date, close);
    bar.average = average;
    return bar;
}

// Start, end and trade date are the same day, so a night section that runs past midnight cannot be
// built with this.
inline TradeSession Section(int date, int start, int end)
{
    return {date, start, date, end, date};
}

inline TickRecord Tick(int date, int time, float cur)
{
    TickRecord t{};
    t.date = date;
    t.time = time;
    t.cur = cur;
    t.volume = 1;
    return t;
}

// A quote store online as above and a history store in a scratch directory
// whose markets are known (their files can be made).
class StoresRig {
public:
    StoresRig()
    {
        historytest::SetToday(kToday);
        quotes.SetPostCallback(posted.Sink());
    }
    void GoOnline()
    {
        // Going online comes first because it makes the store post the time sync request whose id
        // the first answer needs.
        quotes.SetOnline(1);
        AnswerOnlineStart(posted, [this](const INTER_PACK& m) { quotes.Process(m); });
        // The marks collected in posted give the history store its market directories; without
        // them it drops bars for unknown markets.
        for (const auto* mark : posted.OthersOf<IPCS_QUOTA_MARK>())
            history.OnMark(*mark);
    }
    HistoryFile* File(const std::string& market = "KBQ", const std::string& commodity = "A")
    {
        HistoryFile* file = nullptr;
        history.OpenFile(market, commodity, &file);
        return file;
    }
    DataSources Sources() { return {&quotes, &history}; }

    ManualTime time{1000, DateTimeToTime(kToday, kNow - 1), 0};
    // The order of the members matters: clock points at time, quotes uses clock and ids, and
    // history needs the path of dir. Destruction runs backwards, so posted is still there when
    // quotes goes.
    DataClock clock{&time};
    RequestIdCounter ids;
    historytest::ScratchDir dir;
    Posted posted;
    QuoteStore quotes{clock, ids};
    DayFileStore history{dir.Path()};
};

} // namespace datatest

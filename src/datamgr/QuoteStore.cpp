/*
 * Keeps the market data that arrives from the quote server and posts market changes to the rest of
 * the program. Accept filters messages; Process picks a handler by the first record's command, and
 * the handler checks the codes and merges the items into maps keyed by market or by market and
 * commodity. Data builds up in order: time sync, market list, then each market's commodities,
 * whose answer starts the price, quote and session requests. Tick moves markets between open,
 * closed and expired by server time. The planner side asks for what is missing, and the reply side
 * reads the maps.
 */
#include "datamgr/QuoteStore.h"

#include "common/NetPack.h"
#include "platform/ProgramDirectory.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iterator>

namespace {

using Records = std::vector<const NET_PACK_PARSE*>;

int IntOf(const NET_PACK_PARSE* r, const char* key, int fallback = 0)
{
    int v = fallback;
    r->GetInt(key, &v);
    return v;
}

// Keeps `target` when the field is missing.
void ReadFloat(const NET_PACK_PARSE* r, const char* key, float* target)
{
    double v = 0;
    if (r->GetDouble(key, &v))
        *target = static_cast<float>(v);
}

// A missing field reads as 0 here; where an old value has to survive, as in OnQuote, ReadFloat is
// called on the stored field instead.
float FloatOf(const NET_PACK_PARSE* r, const char* key)
{
    float v = 0;
    ReadFloat(r, key, &v);
    return v;
}

std::string TextOf(const NET_PACK_PARSE* r, const char* key)
{
    return FieldText(*r, key);
}

// An empty answer gives 0, which RequestIdCounter skips, so it matches no pending request.
RequestId SessionIdOf(const Records& records) { return records.empty() ? 0 : IntOf(records[0], "session_id"); }

// A later moment compares greater: by date, then time.
bool Before(int dateA, int timeA, int dateB, int timeB)
{
    return dateA < dateB || (dateA == dateB && timeA < timeB);
}

// The answer replaces the tail of the cached list from its first record on:
// cached records not older than that one go, then the answer is appended.
template <class T>
void MergeTail(std::vector<T>* list, std::vector<T>&& incoming)
{
    if (incoming.empty())
        return;
    const T& first = incoming.front();
    // Equal moments go too, because requests restart at the last cached second. With 10:00:00,
    // 10:00:05 and 10:00:05 cached and an answer starting at 10:00:05, both later records are
    // popped and the answer takes their place. The loop works from the back, so the list must run
    // oldest to newest.
    while (!list->empty() && !Before(list->back().date, list->back().time, first.date, first.time))
        list->pop_back();
    list->insert(list->end(), std::make_move_iterator(incoming.begin()), std::make_move_iterator(incoming.end()));
}

// Sent as a price text ("1.00"); anything outside 16 bits (or not a number)
// is not a direction, and converting it would be undefined.
int16_t DirectionOf(const NET_PACK_PARSE* r)
{
    const float v = FloatOf(r, "direction");
    // NaN fails both comparisons and gives 0; 1.00 becomes 1, and a fraction is cut towards zero.
    return v >= -32768.0f && v <= 32767.0f ? static_cast<int16_t>(v) : int16_t{0};
}

TickRecord ParseTick(const NET_PACK_PARSE* r)
{
    TickRecord t;
    ClearRecord(t);
    t.date = IntOf(r, "date");
    t.time = IntOf(r, "time");
    t.cur = FloatOf(r, "cur");
    t.volume = FloatOf(r, "volume");
    t.create = FloatOf(r, "create");
    // The wire name is delete, a C++ keyword, hence the different member name.
    t.deleted = FloatOf(r, "delete");
    t.direction = DirectionOf(r);
    return t;
}

DealEntry ParseDeal(const NET_PACK_PARSE* r)
{
    DealEntry d;
    ClearRecord(d);
    d.date = IntOf(r, "date");
    d.time = IntOf(r, "time");
    d.cur = FloatOf(r, "cur");
    d.volume = FloatOf(r, "volume");
    d.create = FloatOf(r, "create");
    d.deleted = FloatOf(r, "delete");
    d.direction = DirectionOf(r);
    d.SetBuyer(TextOf(r, "buyer"));
    d.SetSeller(TextOf(r, "seller"));
    return d;
}

// A ticks or deals answer: the header names the commodity, the items replace
// the tail of its cached list. An answer naming no valid commodity is dropped.
template <class T>
void MergeTailAnswer(const Records& records, T (*parse)(const NET_PACK_PARSE*),
                     std::map<CommodityKey, std::vector<T>>* lists)
{
    // The callers have ruled out an empty list: records[0] is read here, and size() - 1 below
    // would wrap.
    const std::string market = TextOf(records[0], "mark_code");
    const std::string commodity = TextOf(records[0], "comm_code");
    if (!QuoteCodeIsValid(market) || !QuoteCodeIsValid(commodity))
        return;
    std::vector<T> incoming;
    incoming.reserve(records.size() - 1);
    for (size_t i = 1; i < records.size(); ++i)
        incoming.push_back(parse(records[i]));
    // operator[] creates the list even when the answer has no items; CopyList then reports 1 for
    // the commodity and copies nothing.
    MergeTail(&(*lists)[CommodityKey(market, commodity)], std::move(incoming));
}

bool EndsWithDat(const std::string& name)
{
    if (name.size() <= 4)
        return false;
    const std::string ext = name.substr(name.size() - 4);
    return ext[0] == '.' && (ext[1] | 0x20) == 'd' && (ext[2] | 0x20) == 'a' && (ext[3] | 0x20) == 't';
}

// The folder's entries of one kind, by name; false when it cannot be listed.
bool ListFolder(const std::string& folder, bool directories, std::vector<std::string>* names)
{
    // The error_code forms report a missing folder or a failed step through ec instead of
    // throwing. A failure midway ends the walk and keeps the names gathered so far.
    std::error_code ec;
    std::filesystem::directory_iterator it(folder, ec);
    if (ec)
        return false;
    for (const auto end = std::filesystem::directory_iterator(); it != end; it.increment(ec)) {
        if (ec)
            break;
        std::error_code typeError;
        const bool isDirectory = it->is_directory(typeError);
        if (isDirectory == directories)
            names->push_back(it->path().filename().string());
    }
    // Directory order is unspecified; sorting makes the order of markets and commodities
    // repeatable.
    std::sort(names->begin(), names->end());
    return true;
}

} // namespace

const char* GetNoF10Text()
{
    // The literal is broken before F10 because a hex escape takes in every hex digit that follows,
    // and F is one.
    static const char text[] = "\xc4\xbf\xc7\xb0\xc3\xbb\xd3\xd0\xc9\xcc\xc6\xb7" "F10" "\xd0\xc5\xcf\xa2";
    return text;
}

// The clock belongs to the caller and may carry server time from earlier use; it is reset here and
// set again by OnTimeSync.
QuoteStore::QuoteStore(DataClock& clock, RequestIdCounter& ids) : clock_(clock), requests_(clock, ids)
{
    clock_.ResetServer();
}

QuoteStore::~QuoteStore() { Clear(); }

// The callback serves both the store's own messages and the request list. post_ takes its copy
// first, because the move leaves post unspecified.
void QuoteStore::SetPostCallback(PostCallback post)
{
    post_ = post;
    requests_.SetSender(std::move(post));
}

const std::vector<int>& QuoteStore::Commands()
{
    // 299 joins the answers the store keeps: today's ticks come from it.
    static const std::vector<int> commands = {QC_TIME_SYNC, QC_MARKETS, QC_COMMODITIES, QC_BASE_PRICES, QC_QUOTES,
                                              QC_SESSIONS,  QC_DEALS_FROM, QC_F10, QC_TICKS_FROM};
    return commands;
}

// Decides, without changing any state, whether a message concerns the store. The code alone does
// not prove the type, so the list is cast and checked before it is searched for one of the
// Commands.
bool QuoteStore::Accept(const INTER_PACK* message)
{
    if (!message)
        return false;
    switch (message->Code()) {
    case IPC_PACK_CONSIGN:
    case IPC_QUOTA_REFRESH_TIME:
        return true;
    case IPC_RECV_LIST: {
        const auto* list = dynamic_cast<const IPCS_RECV_LIST*>(message);
        return list && list->Count() > 0 &&
               list->ContainsCommand(Commands().data(), static_cast<int>(Commands().size()));
    }
    default:
        return false;
    }
}

// Orders and refresh periods are handled at once; a received list is unpacked below. The handlers
// get pointers into the message, so they copy what they keep, and no record pointer may be stored.
void QuoteStore::Process(const INTER_PACK& message)
{
    switch (message.Code()) {
    case IPC_PACK_CONSIGN:
        if (const auto* order = dynamic_cast<const IPCS_PACK_CONSIGN*>(&message))
            OnOrderPlaced(*order);
        return;
    case IPC_QUOTA_REFRESH_TIME:
        if (const auto* periods = dynamic_cast<const IPCS_QUOTA_REFRESH_TIME*>(&message)) {
            requests_.SetResponseTimeout(periods->period);
            requests_.SetPeriodicInterval(periods->shortPeriod);
        }
        return;
    case IPC_RECV_LIST:
        break;
    default:
        return;
    }
    const auto* list = dynamic_cast<const IPCS_RECV_LIST*>(&message);
    if (!list || list->Count() < 1)
        return;
    // Items that are not parsed records are left out. Record 0 stays the answer's header because a
    // bad first item ends the call, so the handlers never get an empty list from here.
    Records records;
    for (int i = 0; i < list->Count(); ++i) {
        const auto* item = dynamic_cast<const INTER_PACK_NET*>(list->GetItem(i));
        const auto* record = item ? dynamic_cast<const NET_PACK_PARSE*>(item->pack.get()) : nullptr;
        if (record)
            records.push_back(record);
        else if (i == 0)
            return; // the first item says what the answer is
    }
    switch (records[0]->command) {
    case QC_TIME_SYNC: OnTimeSync(records); break;
    case QC_MARKETS: OnMarkList(records); break;
    case QC_COMMODITIES: OnCommodityList(records); break;
    case QC_BASE_PRICES: OnBasePrices(records); break;
    case QC_QUOTES: OnQuote(records); break;
    case QC_SESSIONS: OnSessions(records); break;
    case QC_TICKS_FROM: OnTicks(records); break;
    case QC_DEALS_FROM: OnDeals(records); break;
    default: break; // 323 and others: the manager's business
    }
}

// The callback queues a clone, so a local message or a market about to be erased can be passed by
// address. Without a callback the message is dropped.
void QuoteStore::Post(const INTER_PACK& message) const
{
    if (post_)
        post_(&message);
}

// Any nonzero value means online. The request list is enabled first, since a disabled one sends
// nothing. The market list is asked for only once the time sync has gone out, because market
// states are judged by server time. Online returns 0; offline returns the result of the folder
// scan.
int QuoteStore::SetOnline(int online)
{
    online_ = online != 0;
    requests_.SetEnabled(online_);
    if (!online_)
        return LoadOfflineMarks();
    if (requests_.RequestTimeSync())
        requests_.RequestMarkList();
    return 0;
}

int QuoteStore::ServerDate() const
{
    int date = 0;
    if (!TimeToDateTime(ServerNow(), &date, nullptr))
        TimeToDateTime(clock_.Now(), &date, nullptr);
    return date;
}

int QuoteStore::ServerTimeOfDay() const
{
    int time = 0;
    if (!TimeToDateTime(ServerNow(), nullptr, &time))
        TimeToDateTime(clock_.Now(), nullptr, &time);
    return time;
}

bool QuoteStore::IsOpenNow(const IPCS_QUOTA_MARK& mark, time_t now) const
{
    // Both ends are excluded: with an opening at 09:00:00 the market still counts as closed in
    // that second and is open from 09:00:01.
    return DateTimeToTime(mark.open_date, mark.open_time) < now && now < DateTimeToTime(mark.close_date, mark.close_time);
}

// Differs from IsOpenNow: the window runs past the close up to the next date and time, and both
// ends lie inside it. Offline counts as outside, while a market that is not known gives 0.
int QuoteStore::IsOutsideTradingWindow(std::string_view market) const
{
    if (!online_)
        return 1;
    const IPCS_QUOTA_MARK* mark = FindMark(market);
    if (!mark)
        return 0;
    const time_t now = ServerNow();
    return now < DateTimeToTime(mark->open_date, mark->open_time) || now > DateTimeToTime(mark->next_date, mark->next_time)
               ? 1
               : 0;
}

// The pointer leads to the store's own record, which OnMarkList may replace and Tick may erase, so
// it must not be kept across those calls.
const IPCS_QUOTA_MARK* QuoteStore::FindMark(std::string_view market) const
{
    const auto it = markets_.find(CodeKey(market));
    return it == markets_.end() ? nullptr : it->second.get();
}

// --- answers ---------------------------------------------------------------

void QuoteStore::OnTimeSync(const Records& records)
{
    // Read before anything else, so that the work below does not count as travel time.
    const uint32_t arrival = clock_.Tick();
    if (records.empty() || !requests_.IsTimeSyncAnswer(SessionIdOf(records)))
        return;
    // The latest send: a lost first request leaves the answer to a resend.
    const uint32_t sent = requests_.FindTimeSync()->lastSendTick;
    // The send tick had to be read first, since removal destroys the request that holds it.
    requests_.RemoveTimeSync();
    int date = 0, time = 0;
    if (!records[0]->GetInt("date", &date) || !records[0]->GetInt("time", &time))
        return;
    // The server's time is taken to hold halfway between send and arrival;
    // unsigned, so a tick wrap in between changes nothing.
    const uint32_t midpoint = sent + (arrival - sent) / 2;
    // Sent at tick 1000 and answered at 1400, the server time is pinned to tick 1200.
    clock_.SetServer(DateTimeToTime(date, time), midpoint);
    IPCS_TIME_CORRE correction;
    correction.serverDate = date;
    correction.serverTime = time;
    correction.tick = static_cast<int>(midpoint);
    Post(correction);
}

void QuoteStore::OnMarkList(const Records& records)
{
    if (records.empty())
        return;
    requests_.Remove(SessionIdOf(records));
    for (size_t i = 1; i < records.size(); ++i) {
        const NET_PACK_PARSE* r = records[i];
        const std::string code = TextOf(r, "mark_code");
        if (!QuoteCodeIsValid(code))
            continue;
        auto mark = std::make_unique<IPCS_QUOTA_MARK>();
        mark->state = MARKET_OPEN;
        WriteFixedText(mark->mark_code, code);
        WriteFixedText(mark->mark_name, sizeof mark->mark_name, TextOf(r, "mark_name"), 32);
        mark->open_date = IntOf(r, "open_date");
        mark->open_time = IntOf(r, "open_time");
        mark->close_date = IntOf(r, "close_date");
        mark->close_time = IntOf(r, "close_time");
        mark->next_date = IntOf(r, "next_date");
        mark->next_time = IntOf(r, "next_time");
        const CodeKey key(code);
        const auto known = markets_.find(key);
        if (known != markets_.end()) {
            // A description that is not newer changes nothing; the rest of
            // the list is still read, so a new market after it is added.
            if (!Before(known->second->next_date, known->second->next_time, mark->next_date, mark->next_time))
                continue;
            // emplace does not overwrite an existing key, so the older description has to go
            // first.
            markets_.erase(known);
        }
        markets_.emplace(key, std::move(mark));
        // While the market waits here, Tick neither posts it nor switches it between open and
        // closed, as its commodities are not in yet.
        awaitingCommodities_.insert(key);
        requests_.RequestCommodities(code);
    }
}

void QuoteStore::OnCommodityList(const Records& records)
{
    if (records.empty())
        return;
    // An answer that no pending request awaits (a duplicate after a resend)
    // would start a second set of polled requests.
    if (!requests_.Remove(SessionIdOf(records)))
        return;
    const auto it = markets_.find(CodeKey(TextOf(records[0], "mark_code")));
    if (it == markets_.end() || records.size() < 2)
        return;
    awaitingCommodities_.erase(it->first);
    IPCS_QUOTA_MARK& mark = *it->second;

    std::vector<MarkCommodity> entries;
    entries.reserve(records.size() - 1);
    for (size_t i = 1; i < records.size(); ++i) {
        const NET_PACK_PARSE* r = records[i];
        const std::string code = TextOf(r, "comm_code");
        if (!QuoteCodeIsValid(code))
            continue;
        MarkCommodity e;
        ClearRecord(e);
        WriteFixedText(e.comm_code, code);
        WriteFixedText(e.comm_name, sizeof e.comm_name, TextOf(r, "comm_name"), 32);
        e.trade_flag = IntOf(r, "trade_flag");
        e.trade_type = IntOf(r, "trade_type");
        e.start = IntOf(r, "start");
        e.liquidity = FloatOf(r, "liquidity");
        e.price = FloatOf(r, "price");
        e.volume = FloatOf(r, "volume");
        e.min_buy = FloatOf(r, "min_buy");
        e.end_date = IntOf(r, "end_date");
        e.end_time = IntOf(r, "end_time");
        e.deliver_date = IntOf(r, "deliver_date");
        e.deliver_time = IntOf(r, "deliver_time");
        e.exit_date = IntOf(r, "exit_date");
        e.exit_time = IntOf(r, "exit_time");
        WriteFixedText(e.produce_area, sizeof e.produce_area, TextOf(r, "produce_area"), 32);
        WriteFixedText(e.deliver_place, sizeof e.deliver_place, TextOf(r, "deliver_place"), 32);
        entries.push_back(e);
    }
    // Orders by code, then name. strncmp is bounded by the field size because a text that fills
    // its field need not end in a zero byte; stable_sort keeps equal entries in the server's
    // order.
    std::stable_sort(entries.begin(), entries.end(), [](const MarkCommodity& a, const MarkCommodity& b) {
        const int c = std::strncmp(a.comm_code, b.comm_code, sizeof a.comm_code);
        return c != 0 ? c < 0 : std::strncmp(a.comm_name, b.comm_name, sizeof a.comm_name) < 0;
    });
    mark.entries = std::move(entries);

    // Judged by server time, like the later changes in Tick. A market that is already open sheds
    // its deals from before the opening here, as Tick trims only on a step from closed to open.
    const bool open = IsOpenNow(mark, ServerNow());
    mark.state = open ? MARKET_OPEN : MARKET_CLOSED;
    if (open)
        TrimDealsBeforeOpen(mark);

    std::vector<std::string> codes;
    codes.reserve(mark.entries.size());
    for (const auto& e : mark.entries)
        codes.push_back(ReadFixedText(e.comm_code));
    // One list of codes serves all three requests: the first two get a copy and the last takes it
    // by move, so RequestSessions has to stay last.
    const std::string market = mark.MarkCode();
    requests_.RequestBasePrices(market, codes);
    requests_.RequestQuotes(market, codes);
    requests_.RequestSessions(market, DateTimeToTime(mark.close_date, mark.close_time), std::move(codes));
    // Posted once entries and state are final, so receivers get a complete market.
    Post(mark);
}

// The request is left in place, because base prices are polled and the request list resends it on
// its own schedule. Answers for a market that is no longer held are ignored.
void QuoteStore::OnBasePrices(const Records& records)
{
    if (records.empty())
        return;
    const std::string market = TextOf(records[0], "mark_code");
    if (!FindMark(market))
        return;
    for (size_t i = 1; i < records.size(); ++i) {
        const NET_PACK_PARSE* r = records[i];
        const std::string code = TextOf(r, "comm_code");
        if (!QuoteCodeIsValid(code))
            continue;
        BasePrices b;
        b.last_strike = FloatOf(r, "last_strike");
        b.last_close = FloatOf(r, "last_close");
        b.last_hold = FloatOf(r, "last_hold");
        b.max_rise = FloatOf(r, "max_rise");
        b.max_fall = FloatOf(r, "max_fall");
        b.open = FloatOf(r, "open");
        // Without a positive last close the record is skipped and the earlier one stands; the
        // negated test also refuses NaN.
        if (!(b.last_close > 0))
            continue;
        basePrices_[CommodityKey(market, code)] = b;
    }
}

void QuoteStore::OnQuote(const Records& records)
{
    if (records.empty())
        return;
    // Removes just a request whose flags are exactly 4; the polled ones, with flags 3 or 5, stay
    // on their schedule.
    requests_.RemovePeriodic(SessionIdOf(records));
    const std::string market = TextOf(records[0], "mark_code");
    if (!FindMark(market))
        return;
    static const char* const kLevels[4][5] = {
        {"buy_price1", "buy_price2", "buy_price3", "buy_price4", "buy_price5"},
        {"buy_volume1", "buy_volume2", "buy_volume3", "buy_volume4", "buy_volume5"},
        {"sell_price1", "sell_price2", "sell_price3", "sell_price4", "sell_price5"},
        {"sell_volume1", "sell_volume2", "sell_volume3", "sell_volume4", "sell_volume5"},
    };
    for (size_t i = 1; i < records.size(); ++i) {
        const NET_PACK_PARSE* r = records[i];
        const std::string code = TextOf(r, "comm_code");
        if (!QuoteCodeIsValid(code))
            continue;
        const CommodityKey key(market, code);
        // An answer may carry part of the fields: those not sent keep the values of earlier
        // answers, and a new quote starts cleared.
        auto [it, added] = quotes_.try_emplace(key);
        RealtimeQuote& q = it->second;
        if (added)
            ClearRecord(q);
        ReadFloat(r, "high", &q.high);
        ReadFloat(r, "low", &q.low);
        ReadFloat(r, "cur", &q.cur);
        ReadFloat(r, "volume", &q.volume);
        ReadFloat(r, "money", &q.money);
        ReadFloat(r, "average", &q.average);
        // When hold is missing, 0 or negative, last_hold from the base prices stands in: hold 0
        // with last_hold 1200 gives 1200. With no base prices either, the previous value stays.
        const float hold = FloatOf(r, "hold");
        if (hold > 0) {
            q.hold = hold;
        } else if (const auto base = basePrices_.find(key); base != basePrices_.end()) {
            q.hold = base->second.last_hold;
        }
        ReadFloat(r, "buy", &q.buy);
        ReadFloat(r, "sell", &q.sell);
        float* const levels[4] = {q.buy_price, q.buy_volume, q.sell_price, q.sell_volume};
        // Group g and level k pick both name and target, so the two tables must keep the same
        // order: g = 2, k = 0 reads sell_price1 into sell_price[0].
        for (int g = 0; g < 4; ++g)
            for (int k = 0; k < 5; ++k)
                ReadFloat(r, kLevels[g][k], &levels[g][k]);
    }
}

void QuoteStore::OnSessions(const Records& records)
{
    if (records.empty())
        return;
    requests_.Remove(SessionIdOf(records));
    const std::string market = TextOf(records[0], "mark_code");
    const int closeDate = IntOf(records[0], "close_date");
    // Answers for past dates (the planner's one-date form) belong to the
    // history store.
    if (!FindMark(market) || closeDate < ServerDate())
        return;
    char key[32];
    for (size_t i = 1; i < records.size(); ++i) {
        const NET_PACK_PARSE* r = records[i];
        const std::string code = TextOf(r, "comm_code");
        // Four keys per section: a count beyond the record's keys is not believed.
        const int n = std::min(IntOf(r, "time_num"), static_cast<int>(r->Count() / 4));
        // Skipped before try_emplace: an empty list stored here would make EnsureSessions report
        // the commodity as loaded. With time_num 3 and 10 keys in the record, n is 2.
        if (!QuoteCodeIsValid(code) || n <= 0)
            continue;
        auto [it, added] = sessions_.try_emplace(CommodityKey(market, code));
        if (!added)
            continue; // a commodity keeps the first list of its day
        for (int k = 1; k <= n; ++k) {
            TradeSession s;
            ClearRecord(s);
            std::snprintf(key, sizeof key, "start_date%d", k);
            s.start_date = IntOf(r, key);
            std::snprintf(key, sizeof key, "start_time%d", k);
            s.start_time = IntOf(r, key);
            std::snprintf(key, sizeof key, "end_date%d", k);
            s.end_date = IntOf(r, key);
            std::snprintf(key, sizeof key, "end_time%d", k);
            s.end_time = IntOf(r, key);
            // Each section gets the answer's close date, even one that starts on an earlier date.
            s.trade_date = closeDate;
            it->second.push_back(s);
        }
    }
}

void QuoteStore::OnTicks(const Records& records)
{
    if (records.empty())
        return;
    // A request with flags 1 stays listed, so RequestTicksFrom can find it and send it again.
    requests_.RemovePeriodic(SessionIdOf(records));
    MergeTailAnswer(records, &ParseTick, &ticks_);
}

void QuoteStore::OnDeals(const Records& records)
{
    if (records.empty())
        return;
    requests_.RemovePeriodic(SessionIdOf(records));
    MergeTailAnswer(records, &ParseDeal, &deals_);
}

// --- clock and orders --------------------------------------------------------

void QuoteStore::TrimDealsBeforeOpen(const IPCS_QUOTA_MARK& mark)
{
    const std::string market = mark.MarkCode();
    // The empty commodity sorts before the market's others, so lower_bound lands on its first
    // list, and the loop stops at the next market. This rests on keys ordered by market, then
    // commodity.
    for (auto it = deals_.lower_bound(CommodityKey(market, "")); it != deals_.end() && it->first.marketCode == market; ++it) {
        auto& list = it->second;
        // A deal at the exact opening second stays. remove_if keeps the order of the rest, which
        // MergeTail needs, and an emptied list keeps its key.
        list.erase(std::remove_if(list.begin(), list.end(),
                                  [&mark](const DealEntry& d) {
                                      return Before(d.date, d.time, mark.open_date, mark.open_time);
                                  }),
                   list.end());
    }
}

// Moves each market through its states by server time. A change is posted once, since the next
// call finds the new state already set. Expiry is tested before open or closed, because an expired
// market is removed.
void QuoteStore::Tick()
{
    const time_t now = ServerNow();
    for (auto it = markets_.begin(); it != markets_.end();) {
        IPCS_QUOTA_MARK& mark = *it->second;
        // Offline markets are built from folders without any dates, so the tests below do not
        // apply.
        if (mark.state == MARKET_OFFLINE) {
            ++it;
            continue;
        }
        const bool posted = awaitingCommodities_.count(it->first) == 0;
        if (now >= DateTimeToTime(mark.next_date, mark.next_time)) {
            // Posted as expired, dropped, and asked for again: it comes back
            // with its new dates from the market list answer.
            mark.state = MARKET_EXPIRED;
            if (posted)
                Post(mark);
            // The code is copied out, and awaitingCommodities_ is cleared through it->first,
            // before the erase destroys both mark and key.
            const std::string code = mark.MarkCode();
            DropMark(code);
            awaitingCommodities_.erase(it->first);
            it = markets_.erase(it);
            requests_.RequestMarkList();
            continue;
        }
        if (!posted) {
            ++it;
            continue;
        }
        if (IsOpenNow(mark, now)) {
            // Just the step from closed to open trims and posts; a market that was open already is
            // left alone.
            if (mark.state == MARKET_CLOSED) {
                mark.state = MARKET_OPEN;
                TrimDealsBeforeOpen(mark);
                Post(mark);
            }
        } else if (mark.state != MARKET_CLOSED) {
            mark.state = MARKET_CLOSED;
            Post(mark);
        }
        ++it;
    }
}

// Picks where to ask from: the last cached record if there is one, else the market's opening, else
// midnight of the server's date. The last record's second is asked for again, as more records may
// share it; MergeTail then replaces them.
time_t QuoteStore::StartOfToday(std::string_view market, const TickRecord* lastTick, const DealEntry* lastDeal) const
{
    if (lastTick)
        return DateTimeToTime(lastTick->date, lastTick->time);
    if (lastDeal)
        return DateTimeToTime(lastDeal->date, lastDeal->time);
    if (const IPCS_QUOTA_MARK* mark = FindMark(market))
        return DateTimeToTime(mark->open_date, mark->open_time);
    return DateTimeToTime(ServerDate(), 0);
}

void QuoteStore::OnOrderPlaced(const IPCS_PACK_CONSIGN& order)
{
    const std::string market = order.MarketCode();
    const std::string commodity = order.CommodityCode();
    // Other actions, and orders without both codes, start no polling.
    if (order.action != 1 || market.empty() || commodity.empty())
        return;
    requests_.RearmQuoteFast(market, commodity);
    // Polling resumes at the last cached tick, so an answer overlaps the cache and MergeTail
    // replaces the tail instead of doubling it.
    const auto ticks = ticks_.find(CommodityKey(market, commodity));
    const TickRecord* last = ticks != ticks_.end() && !ticks->second.empty() ? &ticks->second.back() : nullptr;
    requests_.RequestTicksPeriodic(market, commodity, StartOfToday(market, last, nullptr));
}

// --- planner side --------------------------------------------------------------

int QuoteStore::EnsureSessions(std::string_view market, std::string_view commodity, RequestIds* todayIds)
{
    if (market.empty() || commodity.empty())
        return 0;
    // 1 means the sessions are here already. Otherwise the pending request is re-armed, its id
    // joins todayIds for the caller to wait on, and 0 says the data is still to come.
    if (sessions_.count(CommodityKey(market, commodity)))
        return 1;
    requests_.RearmSessions(market, commodity, 0, todayIds);
    return 0;
}

int QuoteStore::EnsureTicks(std::string_view market, std::string_view commodity, RequestIds* todayIds)
{
    if (market.empty() || commodity.empty())
        return 0;
    // Ticks go on growing, so a request is made even when some are cached; 1 says that the codes
    // were given, not that the data is complete.
    const auto it = ticks_.find(CommodityKey(market, commodity));
    const TickRecord* last = it != ticks_.end() && !it->second.empty() ? &it->second.back() : nullptr;
    requests_.RequestTicksFrom(market, commodity, StartOfToday(market, last, nullptr), todayIds);
    return 1;
}

int QuoteStore::EnsureDeals(std::string_view market, std::string_view commodity, RequestIds* todayIds)
{
    if (market.empty() || commodity.empty())
        return 0;
    // As with ticks, cached deals just move the start of the request forward.
    const auto it = deals_.find(CommodityKey(market, commodity));
    const DealEntry* last = it != deals_.end() && !it->second.empty() ? &it->second.back() : nullptr;
    requests_.RequestDealsFrom(market, commodity, StartOfToday(market, nullptr, last), todayIds);
    return 1;
}

int QuoteStore::RefreshBasePrices(std::string_view market, std::string_view commodity, RequestIds* todayIds)
{
    if (market.empty() || commodity.empty())
        return 0;
    // 1 needs a pending base price request that names the commodity and a todayIds to append to;
    // no new request is created.
    return requests_.RearmBasePrices(market, commodity, todayIds);
}

int QuoteStore::RefreshQuote(std::string_view market, std::string_view commodity, RequestIds* todayIds)
{
    if (market.empty() || commodity.empty())
        return 0;
    return requests_.RearmQuote(market, commodity, todayIds);
}

int QuoteStore::MakeYearBarsPack(std::string_view market, std::string_view commodity, int yearOrDate,
                                 SendPacks* packs, RequestIds* awaitedIds)
{
    // Values up to 2100 are years, larger ones dates: 2023 becomes 20230101 and asks for that year
    // with 293, while 20240315 is used as it is with 295.
    if (yearOrDate <= 2100)
        return requests_.MakeHistoryPack(QC_YEAR_BARS, market, commodity, DateTimeToTime(yearOrDate * 10000 + 101, 0),
                                         packs, awaitedIds);
    return requests_.MakeHistoryPack(QC_CURRENT_YEAR, market, commodity, DateTimeToTime(yearOrDate, 0), packs,
                                     awaitedIds);
}

int QuoteStore::MakeSessionsPack(std::string_view market, std::string_view commodity, int date, SendPacks* packs,
                                 RequestIds* awaitedIds)
{
    // The pack is built but not sent here, and OnSessions skips the answer when its close date is
    // past.
    return requests_.MakeSessionsPack(market, commodity, DateTimeToTime(date, 0), packs, awaitedIds);
}

int QuoteStore::MakeTicksPack(std::string_view market, std::string_view commodity, int date, SendPacks* packs,
                              RequestIds* awaitedIds)
{
    return requests_.MakeHistoryPack(QC_TICKS_OF_DATE, market, commodity, DateTimeToTime(date, 0), packs, awaitedIds);
}

// --- reply side ------------------------------------------------------------------

const BasePrices* QuoteStore::FindBasePrices(std::string_view market, std::string_view commodity) const
{
    // The pointer leads into the map: later answers change the record in place, and DropMark or
    // Clear ends it.
    const auto it = basePrices_.find(CommodityKey(market, commodity));
    return it == basePrices_.end() ? nullptr : &it->second;
}

const RealtimeQuote* QuoteStore::FindQuote(std::string_view market, std::string_view commodity) const
{
    const auto it = quotes_.find(CommodityKey(market, commodity));
    return it == quotes_.end() ? nullptr : &it->second;
}

namespace {
// Appends to out without clearing it, and accepts a null out when only the presence matters. 0
// means that no list is stored, 1 that one exists, though it may be empty.
template <class Map, class T>
int CopyList(const Map& map, std::string_view market, std::string_view commodity, std::vector<T>* out)
{
    const auto it = map.find(CommodityKey(market, commodity));
    if (it == map.end())
        return 0;
    if (out)
        out->insert(out->end(), it->second.begin(), it->second.end());
    return 1;
}
} // namespace

int QuoteStore::CopySessions(std::string_view market, std::string_view commodity, std::vector<TradeSession>* out) const
{
    return CopyList(sessions_, market, commodity, out);
}

int QuoteStore::CopyTicks(std::string_view market, std::string_view commodity, std::vector<TickRecord>* out) const
{
    return CopyList(ticks_, market, commodity, out);
}

int QuoteStore::CopyDeals(std::string_view market, std::string_view commodity, std::vector<DealEntry>* out) const
{
    return CopyList(deals_, market, commodity, out);
}

// --- clearing and offline ---------------------------------------------------------

void QuoteStore::Clear()
{
    // Drops data and pending requests together, since a leftover request would go on polling for
    // markets that are gone. The online setting and the clock are not touched.
    markets_.clear();
    awaitingCommodities_.clear();
    basePrices_.clear();
    quotes_.clear();
    sessions_.clear();
    ticks_.clear();
    deals_.clear();
    requests_.Clear();
}

void QuoteStore::DropMark(std::string_view market)
{
    // Only this market's requests: the other markets keep their polling.
    requests_.RemoveMarket(market);
    const std::string code(market.substr(0, kQuoteCodeChars));
    const auto dropFrom = [&code](auto& map) {
        // Walks the market's keys as TrimDealsBeforeOpen does; erase returns the next entry, so
        // the iterator stays valid.
        auto it = map.lower_bound(CommodityKey(code, ""));
        while (it != map.end() && it->first.marketCode == code)
            it = map.erase(it);
    };
    dropFrom(basePrices_);
    dropFrom(quotes_);
    dropFrom(sessions_);
    dropFrom(ticks_);
}

int QuoteStore::LoadOfflineMarks()
{
    std::string base = programDir_;
    if (base.empty()) {
        const auto dir = platform::ProgramDirectory();
        if (!dir)
            return 0;
        base = *dir;
    }
    const std::string folder = platform::JoinPath(base, "Data/Day");
    std::vector<std::string> names;
    if (!ListFolder(folder, true, &names))
        return 0;
    for (const auto& name : names) {
        // Cut codes can coincide: the first folder in name order wins. Markets already held are
        // skipped too, so a second call posts none of them again.
        const std::string code = name.substr(0, kQuoteCodeChars);
        if (!QuoteCodeIsValid(code) || markets_.count(CodeKey(code)))
            continue;
        auto mark = std::make_unique<IPCS_QUOTA_MARK>();
        mark->state = MARKET_OFFLINE;
        WriteFixedText(mark->mark_code, code);
        LoadOfflineCommodities(platform::JoinPath(folder, name), mark.get());
        // mark is empty after the move, so the stored object is taken from what emplace returns.
        const IPCS_QUOTA_MARK& stored = *markets_.emplace(CodeKey(code), std::move(mark)).first->second;
        Post(stored);
    }
    return 1;
}

void QuoteStore::LoadOfflineCommodities(const std::string& folder, IPCS_QUOTA_MARK* mark)
{
    if (!mark)
        return;
    std::vector<std::string> names;
    // The result is not needed: a folder that cannot be listed leaves names empty and the market
    // without commodities.
    ListFolder(folder, false, &names);
    std::vector<MarkCommodity> entries;
    for (const auto& name : names) {
        if (!EndsWithDat(name))
            continue;
        // Minus 4 drops the extension: "AB01.dat" gives AB01.
        const std::string code = name.substr(0, std::min(name.size() - 4, kQuoteCodeChars));
        if (!QuoteCodeIsValid(code))
            continue;
        std::FILE* file = std::fopen(platform::JoinPath(folder, name).c_str(), "rb");
        if (!file)
            continue; // skipped; the list holds only what was read
        char nameBytes[32] = {};
        // The name is read from the 32 bytes at offset 12. A file that ends earlier gives a
        // shorter or empty name, and the commodity is still listed.
        if (std::fseek(file, 12, SEEK_SET) == 0) {
            const size_t n = std::fread(nameBytes, 1, sizeof nameBytes, file);
            std::memset(nameBytes + n, 0, sizeof nameBytes - n);
        }
        std::fclose(file);
        MarkCommodity e;
        ClearRecord(e);
        WriteFixedText(e.comm_code, code);
        WriteFixedText(e.comm_name, sizeof e.comm_name, ReadFixedText(nameBytes, sizeof nameBytes), 32);
        entries.push_back(e);
    }
    mark->entries = std::move(entries);
}

/*
 * Keeps the quote requests that were sent and repeats them until they are removed or their sends
 * are used up. A new request gets an id and a body, and SendNew sends, indexes and stores it.
 * Re-arming finds a stored request through the indexes and only renews its flags and counts; the
 * next send then comes from Sweep, which has to be called again and again. The indexes hold raw
 * pointers to the stored requests, so removals go through Erase, which cleans the indexes first.
 * The two Make methods stay outside this and only add packs to the caller's list.
 */
#include "datamgr/NetRequestManage.h"

#include "common/QuoteData.h"

#include <algorithm>

RequestIdCounter& RequestIdCounter::Process()
{
    static RequestIdCounter counter;
    return counter;
}

// Sweep asks this only for requests without kPeriodic; the interval alone decides for the others.
bool NetRequestManage::ResendsAfterTimeout(int command)
{
    // 263 and 371 join the polled commands: an unanswered commodity list
    // would leave its market unknown for good, and a re-armed deals request
    // must go out again like a re-armed ticks request.
    switch (command) {
    case QC_TIME_SYNC: case QC_MARKETS: case 259: case QC_COMMODITIES: case QC_BASE_PRICES: case QC_QUOTES:
    case QC_TICKS_FROM: case 301: case 305: case QC_SESSIONS: case QC_F10: case QC_DEALS_FROM:
        return true;
    default:
        return false;
    }
}

// Codes are cut to the length of a body field, so a longer argument gives the same key as the body
// it was sent in. The zero bytes keep the parts apart: without them market AB with commodity C and
// market A with commodity BC would share a key.
std::string NetRequestManage::IndexKey(int command, std::string_view market, std::string_view commodity)
{
    std::string key = std::to_string(command);
    key += '\0';
    key += market.substr(0, kQuoteCodeChars);
    key += '\0';
    key += commodity.substr(0, kQuoteCodeChars);
    return key;
}

NetRequest* NetRequestManage::FindCommodityRequest(int command, std::string_view market, std::string_view commodity) const
{
    const auto it = byCommodity_.find(IndexKey(command, market, commodity));
    return it == byCommodity_.end() ? nullptr : it->second;
}

namespace {
bool IsListCommand(int command)
{
    return command == QC_BASE_PRICES || command == QC_QUOTES || command == QC_SESSIONS;
}
} // namespace

// The keys are read back from the request's own body, so the index entries have to go before
// requests_.erase destroys the request. Returns the iterator after the erased one, which lets a
// loop remove while it walks the list.
NetRequestManage::RequestList::iterator NetRequestManage::Erase(RequestList::iterator it)
{
    const int command = (*it)->Command();
    if (IsListCommand(command)) {
        const auto found = byMarket_.find(IndexKey(command, BodyMarket((*it)->Body()), ""));
        if (found != byMarket_.end()) {
            auto& v = found->second;
            v.erase(std::remove(v.begin(), v.end(), it->get()), v.end());
            if (v.empty())
                byMarket_.erase(found);
        }
    }
    if (command == QC_TICKS_FROM || command == QC_DEALS_FROM) {
        const auto found = byCommodity_.find(IndexKey(command, BodyMarket((*it)->Body()), BodyCommodity((*it)->Body())));
        // SendNew overwrites the entry when the same commodity is requested again; an entry that
        // now points to another request stays.
        if (found != byCommodity_.end() && found->second == it->get())
            byCommodity_.erase(found);
    }
    return requests_.erase(it);
}

int NetRequestManage::SendNew(int flags, int command, const std::string& body, RequestId id)
{
    auto request = std::make_unique<NetRequest>(flags);
    // The send comes first because the pack, and with it the body the keys are read from, exists
    // only afterwards. A request that could not be sent is dropped here and never reaches an
    // index.
    if (!request->Send(sender_, clock_.Tick(), command, tag_, id, body))
        return 0;
    if (IsListCommand(command)) {
        auto& v = byMarket_[IndexKey(command, BodyMarket(request->Body()), "")];
        // Newest first, the same order as requests_, so FindListRequest meets the latest request
        // first.
        v.insert(v.begin(), request.get());
    }
    if (command == QC_TICKS_FROM || command == QC_DEALS_FROM)
        byCommodity_[IndexKey(command, BodyMarket(request->Body()), BodyCommodity(request->Body()))] = request.get();
    // Only the ownership moves; the NetRequest stays at its address, so the pointers just indexed
    // remain valid.
    requests_.push_front(std::move(request));
    return 1;
}

int NetRequestManage::RequestTimeSync()
{
    if (!Usable())
        return 0;
    // The id is used twice: inside the body that goes out, and on the request, where Remove looks
    // for it.
    const RequestId id = ids_.Next();
    return SendNew(NetRequest::kResend | NetRequest::kCounted, QC_TIME_SYNC, TimeSyncBody(id, tag_), id);
}

int NetRequestManage::RequestMarkList()
{
    if (!Usable())
        return 0;
    const RequestId id = ids_.Next();
    return SendNew(NetRequest::kResend | NetRequest::kCounted, QC_MARKETS, MarketListBody(id, tag_), id);
}

int NetRequestManage::RequestCommodities(std::string_view market)
{
    if (!Usable() || market.empty())
        return 0;
    const RequestId id = ids_.Next();
    return SendNew(NetRequest::kResend | NetRequest::kCounted, QC_COMMODITIES, CommoditiesBody(id, market, tag_), id);
}

int NetRequestManage::RequestCodeList(int command, std::string_view market, time_t time, std::vector<std::string> codes)
{
    if (!Usable() || market.empty() || codes.empty())
        return 0;
    if (command == QC_SESSIONS && time == 0)
        return 0;
    int sent = 0;
    // Each part becomes a request of its own with its own id. One code more than
    // kMaxCodesPerRequest makes two requests, the second with a single code.
    for (size_t at = 0; at < codes.size(); at += kMaxCodesPerRequest) {
        const auto end = codes.begin() + static_cast<std::ptrdiff_t>(std::min(codes.size(), at + kMaxCodesPerRequest));
        std::vector<std::string> part(std::make_move_iterator(codes.begin() + static_cast<std::ptrdiff_t>(at)),
                                      std::make_move_iterator(end));
        const RequestId id = ids_.Next();
        const std::string body = command == QC_SESSIONS ? SessionsBody(id, market, time, part, tag_)
                                                        : CodeListBody(id, market, part, tag_);
        // The result is 1 as soon as one part was sent, even when another failed.
        sent |= SendNew(NetRequest::kResend | NetRequest::kCounted, command, body, id);
    }
    return sent;
}

int NetRequestManage::RequestBasePrices(std::string_view market, std::vector<std::string> codes)
{
    return RequestCodeList(QC_BASE_PRICES, market, 0, std::move(codes));
}

int NetRequestManage::RequestQuotes(std::string_view market, std::vector<std::string> codes)
{
    return RequestCodeList(QC_QUOTES, market, 0, std::move(codes));
}

int NetRequestManage::RequestSessions(std::string_view market, time_t time, std::vector<std::string> codes)
{
    return RequestCodeList(QC_SESSIONS, market, time, std::move(codes));
}

// Returns the newest request that lists the commodity, or the newest of the market when none does
// or the commodity is empty. It is nullptr only when the market has no stored request of this
// command.
NetRequest* NetRequestManage::FindListRequest(int command, std::string_view market, std::string_view commodity)
{
    const auto found = byMarket_.find(IndexKey(command, market, ""));
    if (found == byMarket_.end() || found->second.empty())
        return nullptr;
    for (NetRequest* r : found->second)
        if (commodity.empty() || r->ListsCommodity(commodity))
            return r;
    return found->second.front();
}

// Sends nothing itself: the renewed flags let Sweep send the held pack once the time-out since its
// last send has passed. The pack keeps its id, so the caller gets the old id to wait for. Without
// todayIds the request is left as it was.
int NetRequestManage::Rearm(int command, std::string_view market, std::string_view commodity, RequestIds* todayIds)
{
    if (!Usable() || market.empty() || commodity.empty())
        return 0;
    NetRequest* r = FindListRequest(command, market, commodity);
    if (!r || !todayIds)
        return 0;
    todayIds->push_back(r->requestId);
    r->flags = NetRequest::kResend | NetRequest::kCounted;
    r->countedSends = 0;
    return 1;
}

int NetRequestManage::RearmBasePrices(std::string_view market, std::string_view commodity, RequestIds* todayIds)
{
    return Rearm(QC_BASE_PRICES, market, commodity, todayIds);
}

int NetRequestManage::RearmQuote(std::string_view market, std::string_view commodity, RequestIds* todayIds)
{
    return Rearm(QC_QUOTES, market, commodity, todayIds);
}

int NetRequestManage::RearmSessions(std::string_view market, std::string_view commodity, time_t, RequestIds* todayIds)
{
    return Rearm(QC_SESSIONS, market, commodity, todayIds);
}

int NetRequestManage::RearmQuoteFast(std::string_view market, std::string_view commodity)
{
    if (!Usable() || market.empty() || commodity.empty())
        return 0;
    NetRequest* r = FindListRequest(QC_QUOTES, market, commodity);
    if (!r)
        return 0;
    // Sweep now goes by the interval instead of the time-out. With periodicCap 5, five more sends
    // are counted and a sixth clears the flags.
    r->flags = NetRequest::kResend | NetRequest::kPeriodic;
    r->periodicSends = 0;
    return 1;
}

// A new request goes out at once, and as kResend alone has no counted sends, that send already
// clears its flags. A later call finds it idle and sets kResend again, which gives one more send
// from Sweep after the time-out. The held pack goes out with the start time it was built with;
// from matters only for a new request.
int NetRequestManage::RequestFrom(int command, std::string_view market, std::string_view commodity, time_t from,
                                  RequestIds* todayIds)
{
    if (!Usable() || market.empty() || commodity.empty())
        return 0;
    if (NetRequest* r = FindCommodityRequest(command, market, commodity)) {
        r->flags = NetRequest::kResend;
        if (todayIds)
            todayIds->push_back(r->requestId);
        return 1;
    }
    const RequestId id = ids_.Next();
    if (!SendNew(NetRequest::kResend, command, HistoryBody(id, market, commodity, from, tag_), id))
        return 0;
    if (todayIds)
        todayIds->push_back(id);
    return 1;
}

int NetRequestManage::RequestTicksFrom(std::string_view market, std::string_view commodity, time_t from,
                                       RequestIds* todayIds)
{
    return RequestFrom(QC_TICKS_FROM, market, commodity, from, todayIds);
}

int NetRequestManage::RequestDealsFrom(std::string_view market, std::string_view commodity, time_t from,
                                       RequestIds* todayIds)
{
    // One deals request per commodity, kept and re-armed: a new one per
    // board poll would pile up unanswered requests.
    return RequestFrom(QC_DEALS_FROM, market, commodity, from, todayIds);
}

int NetRequestManage::RequestTicksPeriodic(std::string_view market, std::string_view commodity, time_t from)
{
    if (!Usable() || market.empty() || commodity.empty())
        return 0;
    // A stored ticks request is switched to periodic sending whatever its flags were, so a
    // commodity does not get a second one. Its next send waits for Sweep; only a new request goes
    // out at once.
    if (NetRequest* r = FindCommodityRequest(QC_TICKS_FROM, market, commodity)) {
        r->flags = NetRequest::kResend | NetRequest::kPeriodic;
        r->periodicSends = 0;
        return 1;
    }
    const RequestId id = ids_.Next();
    return SendNew(NetRequest::kResend | NetRequest::kPeriodic, QC_TICKS_FROM,
                   HistoryBody(id, market, commodity, from, tag_), id);
}

// The pack is not stored in requests_, so Sweep does not repeat it and Remove does not find its
// id. The caller tracks the answer through awaitedIds, which gets one id for each pack added.
int NetRequestManage::MakeHistoryPack(int command, std::string_view market, std::string_view commodity, time_t time,
                                      SendPacks* packs, RequestIds* awaitedIds)
{
    if (!enabled_ || market.empty() || commodity.empty() || !packs || !awaitedIds)
        return 0;
    const RequestId id = ids_.Next();
    packs->push_back(MakeQuoteRequestPack(command, HistoryBody(id, market, commodity, time, tag_), tag_));
    awaitedIds->push_back(id);
    return 1;
}

int NetRequestManage::MakeSessionsPack(std::string_view market, std::string_view commodity, time_t date,
                                       SendPacks* packs, RequestIds* awaitedIds)
{
    if (!enabled_ || market.empty() || commodity.empty() || !packs || !awaitedIds)
        return 0;
    const RequestId id = ids_.Next();
    packs->push_back(MakeQuoteRequestPack(QC_SESSIONS, SessionsBody(id, market, date, {std::string(commodity)}, tag_), tag_));
    awaitedIds->push_back(id);
    return 1;
}

bool NetRequestManage::Remove(RequestId id)
{
    const auto it = std::find_if(requests_.begin(), requests_.end(), [id](const auto& r) { return r->requestId == id; });
    if (it == requests_.end())
        return false;
    Erase(it);
    return true;
}

void NetRequestManage::RemovePeriodic(RequestId id)
{
    const auto it = std::find_if(requests_.begin(), requests_.end(), [id](const auto& r) {
        // The compare is exact: flags of 4 match, while 5, periodic together with kResend, does
        // not.
        return r->requestId == id && r->flags == NetRequest::kPeriodic;
    });
    if (it != requests_.end())
        Erase(it);
}

// New requests go to the front of the list, so this is the latest time sync, and IsTimeSyncAnswer
// accepts the id of that one only.
const NetRequest* NetRequestManage::FindTimeSync() const
{
    for (const auto& r : requests_)
        if (r->Command() == QC_TIME_SYNC)
            return r.get();
    return nullptr;
}

bool NetRequestManage::IsTimeSyncAnswer(RequestId id) const
{
    const NetRequest* r = FindTimeSync();
    return r && r->requestId == id;
}

void NetRequestManage::RemoveTimeSync()
{
    const auto it = std::find_if(requests_.begin(), requests_.end(), [](const auto& r) { return r->Command() == QC_TIME_SYNC; });
    if (it != requests_.end())
        Erase(it);
}

void NetRequestManage::RemoveMarket(std::string_view market)
{
    const std::string key(market.substr(0, kQuoteCodeChars));
    for (auto it = requests_.begin(); it != requests_.end();) {
        const int c = (*it)->Command();
        // The time sync and market list bodies are built without a market, so they are passed over
        // before a market is read from the body.
        if (c != QC_TIME_SYNC && c != QC_MARKETS && BodyMarket((*it)->Body()) == key)
            it = Erase(it);
        else
            ++it;
    }
}

void NetRequestManage::Sweep()
{
    if (!enabled_)
        return;
    const uint32_t now = clock_.Tick();
    for (auto it = requests_.begin(); it != requests_.end();) {
        NetRequest& r = **it;
        // A request whose flags have dropped to 0 is not spent: it stays, idle, so that its answer
        // can still be matched by id and a later call can re-arm it. Used-up requests go only when
        // kCounted or kPeriodic is their single flag.
        const bool spent = !r.HasPack() || r.requestId == 0 ||
                           (r.flags == NetRequest::kCounted && r.countedSends >= r.countedCap) ||
                           (r.flags == NetRequest::kPeriodic && r.periodicSends >= r.periodicCap);
        if (spent) {
            it = Erase(it);
            continue;
        }
        // Unsigned subtraction stays right when the tick counter wraps: a last send at 0xFFFFFFF0
        // and a now of 0x10 give 32.
        const uint32_t since = now - r.lastSendTick;
        // Periodic is tested first because such requests usually carry kResend too and would
        // otherwise wait for the time-out.
        if (r.flags & NetRequest::kPeriodic) {
            if (since > intervalMs_)
                r.Resend(sender_, now);
        } else if ((r.flags & NetRequest::kResend) && ResendsAfterTimeout(r.Command())) {
            if (since > timeoutMs_)
                r.Resend(sender_, now);
        }
        ++it;
    }
}

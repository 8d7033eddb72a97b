/*
 * Keeps one market's quotes current by turning messages and timer ticks into data requests and
 * merging the replies into map_. A market description rebuilds the records and may start polling;
 * each reply then updates the record it names. Changes reach the list indirectly: PostRefresh arms
 * a timer, the timer posts UM_QUOTE_REFRESH, and OnQuoteRefresh passes the map to the host and
 * then to the list. Row actions run the other way, from a list row to messages naming its market
 * and commodity. Until SetList has supplied a list, the steps that need one return early.
 */
#include "quote/QuotationBoardModel.h"

#include "common/CommandMessages.h"
#include "common/FixedText.h"
#include "common/NetMessages.h"
#include "common/QuotaDataRequest.h"
#include "common/QuotaDataRespond.h"
#include "common/QuotaMark.h"
#include "common/RecvList.h"
#include "common/SharedHelpers.h"
#include "common/SyncMessages.h"
#include "gridkit/UGKeys.h"
#include "quote/QuotListModel.h"
#include "quote/QuoteViewMessages.h"

#include <algorithm>
#include <ctime>

namespace quote {

namespace {

constexpr int kGroupHeader = 327;
constexpr int kGroupRecord = 328;

std::string Text(const PackString& s) { return s.Str(); }

} // namespace

// The digits are split by division: 20240315 gives year 124, month 2 and day 15 in tm terms, and
// 93000 gives 9:30:00.
int64_t LocalDateTime(int date, int hhmmss)
{
    std::tm tm{};
    tm.tm_year = date / 10000 - 1900;
    tm.tm_mon = date / 100 % 100 - 1;
    tm.tm_mday = date % 100;
    tm.tm_hour = hhmmss / 10000;
    tm.tm_min = hhmmss / 100 % 100;
    tm.tm_sec = hhmmss % 100;
    // -1 lets mktime work out whether daylight saving time applies on that date.
    tm.tm_isdst = -1;
    const time_t t = std::mktime(&tm);
    return t == static_cast<time_t>(-1) ? -1 : static_cast<int64_t>(t);
}

QuotationBoardModel::QuotationBoardModel(IQuotationBoardHost& host, IPackRegist* self)
    : host_(host), self_(self), table_(BuildQuotaColumnTable())
{
}

bool QuotationBoardModel::Accept(const INTER_PACK* message) const
{
    if (message == nullptr)
        return false;
    switch (message->Code()) {
    case IPC_PACK_CONSIGN:
    case IPC_LOGIN:
    case IPC_QUOTA_MARK:
    case IPC_QUOTA_REFRESH_TIME:
    case IPC_TIME_CORRE:
    case IPC_QUOTA_FIGURE_INIT:
        return true;
    case IPC_QUOTA_DATA_RESPOND:
        // Replies to other requesters are turned away by comparing pointers; the requester itself
        // is never dereferenced here.
        return static_cast<const IPCS_QUOTA_DATA_RESPOND*>(message)->request.requester == self_;
    case IPC_RECV_LIST: {
        const int accepted[] = {kGroupRecord};
        return static_cast<const IPCS_RECV_LIST*>(message)->ContainsCommand(accepted, 1);
    }
    default:
        return false;
    }
}

// The message code decides the concrete class, so each static_cast holds only under its own case
// label. Accept is not repeated here.
void QuotationBoardModel::Handle(const INTER_PACK& message)
{
    switch (message.Code()) {
    case IPC_PACK_CONSIGN: {
        const auto& order = static_cast<const IPCS_PACK_CONSIGN&>(message);
        if (order.action != 1)
            break;
        fastCode_ = order.CommodityCode();
        // The market is captured with the code, so a later market description does not redirect a
        // fast poll already running.
        fastMarket_ = market_.marketCode;
        if (!fastMarket_.empty()) {
            // The timer is armed before the first FastStep because that step may already stop it.
            // With a count of 3 this call sends one request and two ticks send the rest; with a
            // count of 0 only this one is sent.
            host_.SetTimer(TimerFast, static_cast<unsigned>(refresh_.shortPeriod));
            fastCounter_ = refresh_.count;
            FastStep();
        }
        break;
    }
    case IPC_LOGIN:
        break;
    case IPC_QUOTA_MARK:
        OnMark(message);
        break;
    case IPC_QUOTA_DATA_RESPOND:
        OnReply(static_cast<const IPCS_QUOTA_DATA_RESPOND&>(message));
        break;
    case IPC_QUOTA_REFRESH_TIME: {
        const auto& timing = static_cast<const IPCS_QUOTA_REFRESH_TIME&>(message);
        // A zero or tiny period would poll the whole market without pause.
        refresh_.period = std::max(timing.period, kMinPeriodMs);
        // The timing is only stored; a timer already running keeps its interval until the next
        // SetTimer call.
        refresh_.shortPeriod = timing.shortPeriod;
        refresh_.count = timing.count;
        break;
    }
    case IPC_RECV_LIST:
        OnGroups(static_cast<const IPCS_RECV_LIST&>(message));
        break;
    case IPC_TIME_CORRE: {
        const auto& corr = static_cast<const IPCS_TIME_CORRE&>(message);
        timeCorrection_.serverDate = corr.serverDate;
        timeCorrection_.serverTime = corr.serverTime;
        timeCorrection_.tick = corr.tick;
        const int64_t server = LocalDateTime(corr.serverDate, corr.serverTime);
        // offset_ is local minus server time, so Now() - offset_ gives server time: local 1000 and
        // server 940 make an offset of 60. When the date cannot be converted, the previous offset
        // stays.
        if (server >= 0)
            offset_ = host_.Now() - server;
        break;
    }
    case IPC_QUOTA_FIGURE_INIT: {
        const auto& figure = static_cast<const IPCS_QUOTA_FIGURE_INIT&>(message);
        const std::string code = Text(figure.commodityCode);
        if (!code.empty())
            SelectCommodity(code);
        host_.FocusList();
        break;
    }
    default:
        break;
    }
}

// Rebuilds the records from a market description and chooses the polling for its state. An open
// market is polled continuously, an expired one not at all, and the others get a single round of
// requests.
void QuotationBoardModel::OnMark(const INTER_PACK& message)
{
    const auto& mark = static_cast<const IPCS_QUOTA_MARK&>(message);
    market_.Assign(&mark);
    // Clearing comes before the records are set again, so commodities absent from the new
    // description disappear. In the other states, existing keys that it does not mention stay in
    // the map.
    if (market_.state == MARKET_OPEN || market_.state == MARKET_EXPIRED)
        map_.clear();
    for (const MarketCommodity& c : market_.commodities)
        map_.Set(market_.marketCode, c.code, QuoteRecord::FromCommodity(market_.marketCode, c));
    if (market_.commodities.empty()) {
        host_.KillTimer(TimerRefresh);
    } else if (market_.state == MARKET_OPEN) {
        RequestAllBaseData();
        RequestAllSnapshots();
        RequestAllLastDeals();
        warmUp_ = 0;
        // Polling starts at the warm-up interval; TimerWarmUp later switches TimerRefresh to the
        // configured period.
        host_.SetTimer(TimerRefresh, kWarmUpMs);
        host_.SetTimer(TimerWarmUp, kWarmUpMs);
        openTime_ = LocalDateTime(market_.open_date, market_.open_time);
        // Sessions of the previous description would otherwise keep their codes in CollectPending.
        sessions_.clear();
        for (const MarketCommodity& c : market_.commodities)
            RequestSessions(c.code);
    } else {
        if (market_.state != MARKET_EXPIRED) {
            RequestAllBaseData();
            RequestAllSnapshots();
            RequestAllLastDeals();
        }
        host_.KillTimer(TimerRefresh);
    }
    PostRefresh();
}

void QuotationBoardModel::OnReply(const IPCS_QUOTA_DATA_RESPOND& reply)
{
    const std::string market = Text(reply.request.marketCode);
    const std::string code = Text(reply.request.commodityCode);
    switch (reply.request.requestType) {
    case QRT_SESSIONS:
        if (!reply.sessions.empty()) {
            auto& pairs = sessions_[code];
            pairs.clear();
            for (const TradeSession& s : reply.sessions) {
                // Dividing and multiplying by 100 drops the seconds, so 93015 becomes 93000 and
                // sessions start and end on whole minutes.
                const int64_t start = LocalDateTime(s.start_date, s.start_time / 100 * 100);
                const int64_t end = LocalDateTime(s.end_date, s.end_time / 100 * 100);
                pairs.emplace_back(start, end);
            }
        }
        if (!sessions_.empty())
            host_.SetTimer(TimerPending, static_cast<unsigned>(refresh_.period));
        // Session times do not alter map_, so this case returns without asking for a list refresh.
        return;
    case QRT_BASE_PRICES:
        // An empty reply means the data could not be had: its zeros are not prices.
        if (!reply.IsEmptyReply())
            map_.ApplyBaseData(market, code, reply.basePrices);
        break;
    case QRT_QUOTE:
        if (!reply.IsEmptyReply())
            map_.ApplySnapshot(market, code, reply.quote);
        break;
    case QRT_DEALS:
        // Only the last element of the reply is used as the latest deal, so the order of the deals
        // matters.
        if (!reply.deals.empty())
            map_.ApplyLastDeal(market, code, reply.deals.back());
        break;
    default:
        break;
    }
    PostRefresh();
}

void QuotationBoardModel::OnGroups(const IPCS_RECV_LIST& list)
{
    int64_t errorNo = 0;
    std::string info;
    // An error answer leaves the names and groups from the previous answer in place.
    if (!GetAnswerError(&list, kGroupHeader, &errorNo, &info))
        return;
    groupNames_.clear();
    for (const NET_PACK_PARSE* record : list.Records(kGroupRecord)) {
        std::string name;
        if (GetString(record, "name", &name))
            groupNames_.push_back(name);
    }
    groups_.BuildFromNames(groupNames_);
}

void QuotationBoardModel::PostRefresh()
{
    // The replies of one polling round arrive in bursts, slice by slice as
    // the receiver queue lets them: one refresh after the burst serves them
    // all, since it copies the map as it is when it runs.
    if (refreshPosted_)
        return;
    // Unsigned subtraction below keeps the elapsed time right when the tick counter wraps: from
    // 0xFFFFFFF0 to 5 is 21 ms. A change at 20 ms moves the refresh to 50 ms; from 200 ms on the
    // timer is no longer pushed back, so a steady stream of replies cannot hold it off.
    const uint32_t now = host_.TickMs();
    if (!refreshPending_) {
        refreshPending_ = true;
        firstChangeMs_ = now;
        host_.SetTimer(TimerCoalesce, kCoalesceMs);
    } else if (now - firstChangeMs_ < kCoalesceCapMs) {
        host_.SetTimer(TimerCoalesce, kCoalesceMs); // the burst goes on
    }
}

// A wParam of 1 marks the coalesced refresh. Any other value updates the list with newerOnly set
// and leaves the pending state alone.
void QuotationBoardModel::OnQuoteRefresh(platform::WPARAM wParam)
{
    if (wParam == 1) {
        // Both flags are reset before the map is handed over, so a change arriving afterwards
        // starts a new wait instead of being taken as already covered.
        refreshPending_ = false;
        refreshPosted_ = false;
        host_.KillTimer(TimerCoalesce);
    }
    host_.SetQuoteMap(map_);
    if (list_ == nullptr)
        return;
    list_->SetMarket(market_.marketCode);
    host_.BeginListUpdate();
    list_->UpdateFromMap(map_, wParam != 1);
    host_.EndListUpdate();
}

void QuotationBoardModel::OnTimer(unsigned id)
{
    switch (id) {
    case TimerRefresh:
        // Base prices are not part of regular polling; TimerPending asks for them again where they
        // are missing.
        RequestAllSnapshots();
        RequestAllLastDeals();
        break;
    case TimerFast:
        FastStep();
        break;
    case TimerWarmUp:
        // Five ticks raise the counter to 5 and the sixth changes the interval, so the quick
        // polling lasts about six seconds.
        if (warmUp_ < kWarmUpTicks) {
            ++warmUp_;
        } else {
            host_.SetTimer(TimerRefresh, static_cast<unsigned>(refresh_.period));
            host_.KillTimer(TimerWarmUp);
        }
        break;
    case TimerCoalesce:
        // The timer must fire once per wait, so it is stopped before the refresh is posted.
        host_.KillTimer(TimerCoalesce);
        if (refreshPending_ && !refreshPosted_) {
            refreshPosted_ = true;
            host_.PostSelf(UM_QUOTE_REFRESH, 1, 0);
        }
        break;
    case TimerPending: {
        const std::vector<std::string> pending = CollectPending();
        for (const std::string& code : pending)
            RequestBaseData(code);
        // The list was collected before the requests went out, so the timer stops on the first
        // tick that finds nothing missing. A later session reply arms it again.
        if (pending.empty())
            host_.KillTimer(TimerPending);
        break;
    }
    default:
        break;
    }
}

// The request goes out before the counter is checked, so even a count of zero or less sends one.
void QuotationBoardModel::FastStep()
{
    SendRequest(QRT_QUOTE, fastMarket_, fastCode_, 0, 0, 0, 0, 0, QTT_UP_TO_END);
    if (fastCounter_ <= 0) {
        host_.KillTimer(TimerFast);
    } else if (--fastCounter_ == 0) {
        host_.KillTimer(TimerFast);
    }
}

std::vector<std::string> QuotationBoardModel::CollectPending() const
{
    std::vector<std::string> pending;
    const int64_t now = host_.Now();
    for (const auto& [code, pairs] : sessions_) {
        if (pairs.empty())
            continue;
        const int64_t start = pairs.front().first;
        // Subtracting offset_ puts the local clock on server time, in which the session start is
        // given. Ten seconds after the start the choice passes to the record's prices.
        if (now - offset_ < start + 10) {
            if (now - offset_ > openTime_ - offset_)
                pending.push_back(code);
        } else if (const QuoteRecord* r = map_.Find(market_.marketCode, code)) {
            // Prices below 0.0001 count as not yet received. A last close of 12.5 with an open of
            // 0 keeps the code pending; a code without a record is not reported.
            if (r->lastClose < 0.0001 || r->open < 0.0001)
                pending.push_back(code);
        }
    }
    return pending;
}

// Common exit for all data requests. An empty market or code sends nothing, so requests made
// before a market description has arrived are dropped.
void QuotationBoardModel::SendRequest(int type, const std::string& market, const std::string& code, int startDate,
                                      int startTime, int endDate, int endTime, int num, int timeType)
{
    if (market.empty() || code.empty())
        return;
    IPCS_QUOTA_DATA_REQUEST request;
    request.requestModule = kRequestModuleBoard;
    // Accept compares this pointer in the reply, so without it the board would reject its own
    // answers.
    request.requester = self_;
    request.marketCode.Assign(market.data(), market.size());
    request.commodityCode.Assign(code.data(), code.size());
    request.requestType = type;
    request.startDate = startDate;
    request.startTime = startTime;
    request.endDate = endDate;
    request.endTime = endTime;
    request.requestNum = num;
    request.requestTimeType = timeType;
    host_.Send(request);
}

void QuotationBoardModel::RequestBaseData(const std::string& code)
{
    SendRequest(QRT_BASE_PRICES, market_.marketCode, code, 0, 0, 0, 0, 0, QTT_UP_TO_END);
}

void QuotationBoardModel::RequestSnapshot(const std::string& code)
{
    SendRequest(QRT_QUOTE, market_.marketCode, code, 0, 0, 0, 0, 0, QTT_UP_TO_END);
}

void QuotationBoardModel::RequestSessions(const std::string& code)
{
    SendRequest(QRT_SESSIONS, market_.marketCode, code, 0, 0, -1, -1, 1, QTT_UP_TO_END);
}

void QuotationBoardModel::RequestLastDeals(const std::string& code)
{
    // Deals are requested from the server's date, taken from the last time correction, not from
    // the local date.
    SendRequest(QRT_DEALS, market_.marketCode, code, timeCorrection_.serverDate, 0, 0, 0, 0, QTT_FROM_START);
}

void QuotationBoardModel::RequestAllBaseData()
{
    for (const MarketCommodity& c : market_.commodities)
        RequestBaseData(c.code);
}

void QuotationBoardModel::RequestAllSnapshots()
{
    for (const MarketCommodity& c : market_.commodities)
        RequestSnapshot(c.code);
}

void QuotationBoardModel::RequestAllLastDeals()
{
    for (const MarketCommodity& c : market_.commodities)
        RequestLastDeals(c.code);
}

// Fills record from the list's copy and announces that commodity. The result is false when the row
// has no usable record and also when the host could not send.
bool QuotationBoardModel::SendRowCommodity(int row, QuoteRecord* record)
{
    if (list_ == nullptr || !list_->GetRowRecord(row, record) || record->marketCode.empty() ||
        record->commodityCode.empty())
        return false;
    IPCS_COMM_CURR_SHOW show;
    WriteFixedText(show.marketCode, record->marketCode);
    WriteFixedText(show.commodityCode, record->commodityCode);
    return host_.Send(show);
}

void QuotationBoardModel::OnRowSelected(int row)
{
    QuoteRecord record;
    SendRowCommodity(row, &record);
}

void QuotationBoardModel::OnOpenRow(int row)
{
    QuoteRecord record;
    // The view switch follows only after the commodity message was sent, so a failed send also
    // stops the switch.
    if (!SendRowCommodity(row, &record))
        return;
    IPCS_SWITCH_QUOTA_VIEW view;
    view.targetView = kQuoteViewTransfer;
    view.sourceView = kQuoteViewBoard;
    view.marketCode.Assign(record.marketCode.data(), record.marketCode.size());
    view.commodityCode.Assign(record.commodityCode.data(), record.commodityCode.size());
    host_.Send(view);
}

void QuotationBoardModel::OnKeyDown(int vk)
{
    if (vk != gridkit::VK_RETURN || list_ == nullptr)
        return;
    int row = list_->FirstSelectedRow();
    if (row < 0) {
        row = 0;
        // The fallback row is marked as well, so the selection shows the row being opened.
        list_->SelectRow(0);
    }
    host_.PostSelf(UM_QUOTE_OPEN_ROW, 0, row);
}

// Falls back to row 0 without marking it, unlike OnKeyDown. The outputs are written only on
// success, so callers must check the result before using them.
bool QuotationBoardModel::GetSelectedCommodity(std::string* market, std::string* commodity) const
{
    if (list_ == nullptr || list_->RowCount() == 0)
        return false;
    int row = list_->FirstSelectedRow();
    if (row < 0)
        row = 0;
    QuoteRecord record;
    if (!list_->GetRowRecord(row, &record) || record.marketCode.empty() || record.commodityCode.empty())
        return false;
    *market = record.marketCode;
    *commodity = record.commodityCode;
    return true;
}

void QuotationBoardModel::SelectCommodity(const std::string& code)
{
    if (list_ == nullptr)
        return;
    // The lookup uses the code alone, without a market; an unknown code leaves the current
    // selection as it is.
    const int row = list_->RowOfCode(code);
    if (row >= 0)
        list_->SelectRow(row);
}

} // namespace quote

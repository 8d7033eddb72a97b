/*
 * Keeps the state behind a two-sided transfer board: the chosen market and commodity, a paged
 * intent book for buy and for sell, and the list of deals. Messages must pass Accept before
 * Handle, which casts by message code without checking again. Answers change the books or deals at
 * once, but drawing is put off: a posted UM_GRID_FILL or UM_DEAL_GRID_FILL comes back through
 * OnMessage and fills the grids. Timers lead to the same request methods, and PollStep decides
 * from visibility and market state whether they keep running. Requests build on earlier results:
 * the page, the order numbers on show and the time of the last deal.
 */
#include "quote/TransferBoardModel.h"

#include "common/CommandMessages.h"
#include "common/FixedText.h"
#include "common/NetMessages.h"
#include "common/QuotaDataRequest.h"
#include "common/QuotaDataRespond.h"
#include "common/QuotaMark.h"
#include "common/RecvList.h"
#include "common/SyncMessages.h"
#include "platform/NumberText.h"
#include "platform/TextCodec.h"
#include "quote/QuoteViewMessages.h"
#include "quote/TransferGridModel.h"

#include <strings.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>

namespace quote {

namespace {

constexpr int kTransferServiceKind = 6;
constexpr size_t kFigureCodeLimit = 255;

// Sizes are compared first, so strncasecmp stays inside both strings and a prefix such as "60"
// does not match "600".
bool SameIgnoringCase(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

std::string Bounded(const PackString& s, size_t limit)
{
    std::string text = s.Str();
    if (text.size() > limit)
        text.resize(limit);
    return text;
}

std::string Fraction(int a, int b)
{
    char text[32];
    std::snprintf(text, sizeof text, "%d/%d", a, b);
    return text;
}

// A value below 0.001, so zero and negatives too, shows as a dash; 12.5 with "↑" gives "12.50↑".
std::string Limit(double value, const char* arrow)
{
    if (value < 0.001)
        return " - ";
    char text[64];
    std::snprintf(text, sizeof text, "%.2f%s", value, arrow);
    return text;
}

// Two deals with the same date and time are not earlier than each other; MergeDeals depends on
// that to drop repeats.
bool Earlier(const DealEntry& a, const DealEntry& b)
{
    return a.date != b.date ? a.date < b.date : a.time < b.time;
}

} // namespace

std::unique_ptr<INTER_PACK_NET_SEND> BuildIntentRequest(const std::string& market, const std::string& commodity,
                                                        int side, int page,
                                                        const std::vector<std::string>& entrustNos)
{
    // Numbers are joined without a leading or trailing separator: A1 and A2 give "A1|A2". If none
    // can be echoed the field is sent empty.
    std::string nos;
    for (const std::string& no : entrustNos) {
        // The body has no escaping: a number that could split a field or
        // the list is not echoed (the service then simply resends it).
        if (!IsEchoableEntrustNo(no))
            continue;
        if (!nos.empty())
            nos += '|';
        nos += no;
    }
    const std::string sideText = std::to_string(side);
    const std::string pageText = std::to_string(page);
    const std::string countText = std::to_string(TransferBoardModel::kPageSize);
    // Names and values are paired by position, so both arrays need the same order and as many
    // entries as the 6 passed to SetRequest.
    const char* names[] = {"mark_code", "comm_code", "entrust_bs", "page_num", "entrust_nos", "request_num"};
    const char* values[] = {market.c_str(),   commodity.c_str(), sideText.c_str(),
                            pageText.c_str(), nos.c_str(),       countText.c_str()};
    auto request = std::make_unique<INTER_PACK_NET_SEND>();
    request->SetRequest(kTransferServiceKind, kIntentRequest, 6, names, values);
    return request;
}

void MergeDeals(std::vector<DealEntry>* deals, const std::vector<DealEntry>& incoming)
{
    if (incoming.empty())
        return;
    // RequestDeals starts at the time of the last stored deal, so a reply can repeat that second.
    // With stored times 93000, 93005, 93005 on one date and a first new time of 93005, both 93005
    // entries go, 93000 stays and the reply supplies the rest. Only the front entry is compared,
    // so incoming must be in time order.
    const DealEntry& first = incoming.front();
    while (!deals->empty() && !Earlier(deals->back(), first))
        deals->pop_back();
    deals->insert(deals->end(), incoming.begin(), incoming.end());
}

// The host is held by reference and has to outlive the model.
TransferBoardModel::TransferBoardModel(ITransferBoardHost& host, IPackRegist* self) : host_(host), self_(self)
{
}

bool TransferBoardModel::Accept(const INTER_PACK* message) const
{
    if (message == nullptr)
        return false;
    switch (message->Code()) {
    case IPC_PACK_CONSIGN:
    case IPC_LOGIN:
    case IPC_QUOTA_MARK:
    case IPC_QUOTA_REFRESH_TIME:
    case IPC_TIME_CORRE:
    case IPC_COMM_SYNC_TRANSFER:
    case IPC_QUOTA_FIGURE_INIT:
        return true;
    case IPC_QUOTA_DATA_RESPOND:
        // The requester pointer set in RequestDeals tells this board's replies from those other
        // requesters asked for.
        return static_cast<const IPCS_QUOTA_DATA_RESPOND*>(message)->request.requester == self_;
    case IPC_RECV_LIST: {
        const auto* list = static_cast<const IPCS_RECV_LIST*>(message);
        const int commands[] = {kIntentRequest, kIntentRecord};
        if (!list->ContainsCommand(commands, 2))
            return false;
        // Holding the right command is not enough: the first item must be a net message with a
        // pack in fields form. The category is tested before the cast, and the pack pointer before
        // Form() is called on it.
        const INTER_PACK* first = list->GetItem(0);
        if (first == nullptr || first->Category() != IPC_CATEGORY_NET)
            return false;
        const auto* net = static_cast<const INTER_PACK_NET*>(first);
        return net->pack != nullptr && net->pack->Form() == NET_PACK_FORM_FIELDS;
    }
    default:
        return false;
    }
}

void TransferBoardModel::Handle(const INTER_PACK& message)
{
    switch (message.Code()) {
    case IPC_QUOTA_MARK:
        OnQuotaMark(message);
        break;
    case IPC_QUOTA_DATA_RESPOND:
        ApplyDealData(static_cast<const IPCS_QUOTA_DATA_RESPOND&>(message));
        break;
    case IPC_RECV_LIST:
        OnIntentAnswer(static_cast<const IPCS_RECV_LIST&>(message));
        break;
    case IPC_TIME_CORRE:
        // The timer is set before PollStep, here and in OnCommoditySelected, because PollStep may
        // kill it again when the board is hidden or the market is not open. The other way round,
        // polling would go on in both cases.
        host_.SetTimer(TimerPoll, kPollPeriodMs);
        PollStep();
        break;
    case IPC_COMM_SYNC_TRANSFER: {
        const auto& sync = static_cast<const IPCS_COMM_SYNC_TRANSFER&>(message);
        // Other actions are ignored, among them the action 1 that OnDealButton sends.
        if (sync.action != 2)
            break;
        // The intent the order took stands in the opposite book, and an
        // order may also rest in its own: both sides are fetched again.
        RequestIntentPage(SideBuy, buyList_.shownPage, buyList_.requestedPage);
        RequestIntentPage(SideSell, sellList_.shownPage, sellList_.requestedPage);
        RequestDeals();
        break;
    }
    case IPC_QUOTA_FIGURE_INIT:
        OnCommoditySelected(message);
        break;
    default: // placed orders, logins and refresh periods change nothing here
        break;
    }
}

void TransferBoardModel::OnQuotaMark(const INTER_PACK& message)
{
    // When Assign reports true, the deal cursor goes back to the opening date and time, so the
    // next RequestDeals asks from the open again.
    if (info_.Assign(static_cast<const IPCS_QUOTA_MARK*>(&message))) {
        market_ = info_.marketCode;
        openDate_ = info_.open_date;
        openTime_ = info_.open_time;
        dealDate_ = openDate_;
        dealTime_ = openTime_;
    }
    // Posted whatever Assign returned. Only the rows go; deals_ is kept, and the next fill writes
    // it from row 0.
    host_.PostSelf(UM_GRID_CLEAR, 3, 0);
    RefreshPriceLimits();
}

void TransferBoardModel::OnCommoditySelected(const INTER_PACK& message)
{
    const auto& figure = static_cast<const IPCS_QUOTA_FIGURE_INIT&>(message);
    // The new codes are stored first, since the label, the price limits and the requests below
    // read them.
    market_ = Bounded(figure.marketCode, kFigureCodeLimit);
    commodity_ = Bounded(figure.commodityCode, kFigureCodeLimit);
    SetCommodityLabel();
    RefreshPriceLimits();
    dealDate_ = openDate_;
    dealTime_ = openTime_;
    buy_.Clear();
    sell_.Clear();
    deals_.clear();
    for (int g = 0; g < 3; ++g)
        ClearGrid(host_.Grid(g));
    // Cleared so that the next request does not echo order numbers of the previous commodity.
    buyList_.shownNos.clear();
    sellList_.shownNos.clear();
    host_.SetTimer(TimerPoll, kPollPeriodMs);
    PollStep();
}

// Works out the side from the first record that has entrust_bs, merges the records into that
// side's book, then derives the page figures and posts the redraw. Without a valid side the books
// stay as they are.
void TransferBoardModel::OnIntentAnswer(const IPCS_RECV_LIST& list)
{
    const std::vector<const NET_PACK_PARSE*> records = IntentRecords(list);
    int side = -1;
    bool foreign = false;
    bool ours = false;
    for (const NET_PACK_PARSE* r : records) {
        int bs = 0;
        if (side == -1 && r->GetInt("entrust_bs", &bs))
            side = bs;
        const auto code = r->Find("comm_code");
        // The conditional picks which flag to set. Records without a code set neither, so an
        // answer with no codes at all is still accepted; one with both kinds is accepted too.
        if (code && !code->empty())
            (*code == commodity_ ? ours : foreign) = true;
    }
    // An answer for the commodity shown before a switch is stale.
    if (commodity_.empty() || (foreign && !ours))
        return;
    if (side == SideBuy || side == SideSell) {
        // After a page change the book still holds the old page's orders, so it is emptied first.
        // On a plain refresh the reply is applied on top of what is there.
        if (MutableList(side).pageChange)
            MutableBook(side).Clear();
        MutableBook(side).ApplyReply(records, commodity_);
    }
    for (int s : {SideBuy, SideSell}) {
        ListState& l = MutableList(s);
        const IntentOrderBook& book = Book(s);
        l.shownPage = book.Page();
        l.totalItems = book.Total();
        // The total is the service's text: counted in 64 bits so that the
        // largest int still rounds up.
        if (l.pageSize < 1)
            l.pageCount = 1;
        else
            l.pageCount = static_cast<int>(
                std::max<int64_t>(1, (static_cast<int64_t>(book.Total()) + l.pageSize - 1) / l.pageSize));
    }
    // The cast through LPARAM keeps the sign, so that -1 for an unknown side comes back as -1 in
    // OnMessage, where the page labels are updated but no grid is filled. The rounding above gives
    // 3 pages for 25 items at 12 a page, (25 + 11) / 12, and 1 page for none.
    host_.PostSelf(UM_GRID_FILL, static_cast<platform::WPARAM>(static_cast<platform::LPARAM>(side)), 0);
}

void TransferBoardModel::ApplyDealData(const IPCS_QUOTA_DATA_RESPOND& reply)
{
    // A reply can arrive after the commodity has changed, so both codes must match the current
    // pair. Empty replies are dropped here, which also makes the back() calls below valid.
    if (!SameIgnoringCase(reply.request.commodityCode.Str(), commodity_) ||
        !SameIgnoringCase(reply.request.marketCode.Str(), market_) || reply.request.requestType != QRT_DEALS ||
        reply.request.requestTimeType != QTT_FROM_START || reply.deals.empty())
        return;
    MergeDeals(&deals_, reply.deals);
    // The last deal becomes the start of the next request, so only that second and later deals are
    // asked for.
    dealDate_ = deals_.back().date;
    dealTime_ = deals_.back().time;
    host_.PostSelf(UM_DEAL_GRID_FILL, 0, 0);
}

void TransferBoardModel::OnTimer(unsigned id)
{
    switch (id) {
    case TimerDeals:
        RequestDeals();
        break;
    case TimerBuy:
        RequestShownPage(SideBuy);
        break;
    case TimerSell:
        RequestShownPage(SideSell);
        break;
    case TimerPoll:
        PollStep();
        break;
    default:
        break;
    }
}

void TransferBoardModel::PollStep()
{
    // A hidden board sends nothing and stops its own polling as well. A time correction or a new
    // commodity starts it again.
    if (!host_.IsBoardVisible()) {
        for (unsigned t : {TimerDeals, TimerBuy, TimerSell, TimerPoll})
            host_.KillTimer(t);
        return;
    }
    if (info_.state == MARKET_OPEN) {
        RequestShownPage(SideBuy);
        RequestShownPage(SideSell);
        RequestDeals();
        host_.SetTimer(TimerBuy, kListPeriodMs);
        host_.SetTimer(TimerSell, kListPeriodMs);
        host_.SetTimer(TimerDeals, kListPeriodMs);
    } else {
        // With the market not open, everything is fetched once and not repeated. In the open
        // branch TimerPoll is left running, so a later change of state is noticed.
        for (unsigned t : {TimerDeals, TimerBuy, TimerSell, TimerPoll})
            host_.KillTimer(t);
        RequestShownPage(SideBuy);
        RequestShownPage(SideSell);
        RequestDeals();
    }
}

// Uses requestedPage rather than shownPage: a page turn not yet answered is asked for again, still
// as a page change.
void TransferBoardModel::RequestShownPage(int side)
{
    const ListState& l = List(side);
    RequestIntentPage(side, l.shownPage, l.requestedPage);
}

void TransferBoardModel::RequestIntentPage(int side, int shownPage, int wantedPage)
{
    ListState& l = MutableList(side);
    std::vector<std::string> nos;
    l.requestedPage = wantedPage;
    // A different page starts from an empty book, so no numbers are echoed. For the same page the
    // numbers on show go along. This state is stored even if the missing codes below stop the
    // send.
    if (wantedPage != shownPage) {
        l.pageChange = true;
    } else {
        nos = l.shownNos;
        l.pageChange = false;
    }
    if (market_.empty() || commodity_.empty())
        return;
    host_.Send(*BuildIntentRequest(market_, commodity_, side, wantedPage, nos));
}

// The shown page is the service's page_num and may be any int: the step
// is taken in 64 bits before it is bounded by the page count.
void TransferBoardModel::PreviousPage(int side)
{
    const ListState& l = List(side);
    // On page 1 the result stays 1, and from page 9 of a list that now has 3 pages it is 3. If the
    // result equals the shown page, the request is a plain refresh.
    const int64_t wanted = std::max<int64_t>(1, std::min<int64_t>(int64_t{l.shownPage} - 1, l.pageCount));
    RequestIntentPage(side, l.shownPage, static_cast<int>(wanted));
}

void TransferBoardModel::NextPage(int side)
{
    const ListState& l = List(side);
    // On page 3 of 3 this gives 3 again, which refreshes the page instead of turning it.
    const int64_t wanted = std::min<int64_t>(int64_t{l.shownPage} + 1, l.pageCount);
    RequestIntentPage(side, l.shownPage, static_cast<int>(wanted));
}

void TransferBoardModel::RequestDeals()
{
    if (market_.empty() || commodity_.empty())
        return;
    IPCS_QUOTA_DATA_REQUEST request;
    request.requestType = QRT_DEALS;
    request.requestTimeType = QTT_FROM_START;
    request.requestModule = kRequestModuleTransfer;
    request.requester = self_;
    request.marketCode.Assign(market_.data(), market_.size());
    request.commodityCode.Assign(commodity_.data(), commodity_.size());
    request.startDate = dealDate_;
    request.startTime = dealTime_;
    host_.Send(request);
}

void TransferBoardModel::OnMessage(unsigned msg, platform::WPARAM wParam, platform::LPARAM lParam)
{
    switch (msg) {
    case UM_GRID_FILL:
        UpdatePageLabels();
        FillIntentGrids(static_cast<int>(static_cast<platform::LPARAM>(wParam)));
        break;
    case UM_DEAL_GRID_FILL:
        FillDealGrid(host_.Grid(2), deals_);
        break;
    case UM_GRID_CLEAR:
        // wParam counts from 1 and grids from 0, so 3 clears grid 2, the deals.
        if (wParam >= 1 && wParam <= 3)
            ClearGrid(host_.Grid(static_cast<int>(wParam) - 1));
        break;
    case UM_GRID_REFRESH:
        RequestDeals();
        break;
    case UM_TRANSFER_DEAL_CLICKED:
        OnDealButton(static_cast<int>(wParam), static_cast<int>(lParam));
        break;
    default: // UM_GRID_DBLCLK and row changes: nothing
        break;
    }
}

void TransferBoardModel::FillIntentGrids(int side)
{
    // shownNos is written while drawing, so the numbers echoed in the next request are those the
    // grid shows, not those the book may have gained since.
    if (side == SideBuy)
        FillIntentGrid(host_.Grid(0), buy_, &buyList_.shownNos, host_.ButtonType(0));
    else if (side == SideSell)
        FillIntentGrid(host_.Grid(1), sell_, &sellList_.shownNos, host_.ButtonType(1));
}

void TransferBoardModel::OnDealButton(int row, int side)
{
    gridkit::GridModel& grid = host_.Grid(side == SideSell ? 1 : 0);
    // The row may have gone by the time the click is handled; it is then ignored.
    if (row < 0 || row >= grid.GetNumberRows())
        return;
    IPCS_COMM_SYNC_TRANSFER sync;
    sync.action = 1;
    sync.side = side;
    WriteFixedText(sync.orderNo, grid.QuickGetText(0, row));
    WriteFixedText(sync.account, grid.QuickGetText(1, row));
    sync.price = static_cast<float>(platform::ParseDouble(grid.QuickGetText(2, row)));
    // Read from the hands column, which shows the order quantity divided by 100: an order of 500
    // is sent as 5.
    sync.quantity = platform::ParseInt(grid.QuickGetText(3, row));
    host_.Send(sync);
}

void TransferBoardModel::OnEscape()
{
    for (unsigned t : {TimerBuy, TimerSell, TimerDeals, TimerPoll})
        host_.KillTimer(t);
    IPCS_SWITCH_QUOTA_VIEW view;
    view.targetView = kQuoteViewBoard;
    view.sourceView = kQuoteViewTransfer;
    view.marketCode.Assign(market_.data(), market_.size());
    view.commodityCode.Assign(commodity_.data(), commodity_.size());
    host_.Send(view);
}

void TransferBoardModel::RefreshPriceLimits()
{
    // If the pair is not found the host leaves record untouched, and the labels show the values of
    // a fresh QuoteRecord.
    QuoteRecord record;
    host_.FindQuoteRecord(market_, commodity_, &record);
    host_.SetLabel(LabelLimitUp, Limit(record.maxRise, "↑"));
    host_.SetLabel(LabelLimitDown, Limit(record.maxFall, "↓"));
}

void TransferBoardModel::SetCommodityLabel()
{
    std::string text;
    // Names are known only for the market held in info_. There, a code missing from the list
    // leaves the label empty; for another market the bare code is shown.
    if (SameIgnoringCase(market_, info_.marketCode)) {
        for (const MarketCommodity& c : info_.commodities) {
            if (SameIgnoringCase(c.code, commodity_)) {
                text = platform::GbkToUtf8(c.name) + " [" + c.code + "] ";
                break;
            }
        }
    } else {
        text = commodity_;
    }
    host_.SetLabel(LabelCommodity, text);
}

void TransferBoardModel::UpdatePageLabels()
{
    host_.SetLabel(LabelPageBuy, Fraction(buyList_.shownPage, buyList_.pageCount));
    host_.SetLabel(LabelPageSell, Fraction(sellList_.shownPage, sellList_.pageCount));
}

} // namespace quote

/*
 * Runs the order form for four modes, intent or deal and buy or sell, without touching widgets: it
 * keeps the field texts and asks its host to post, show boxes, sign and redraw. PlaceOrder
 * validates and confirms, StartOrder freezes the order and posts a precheck, the precheck answer
 * leads to signing and the signed request, and the answer to that ends the order. A deal order
 * must first be looked up by number. Names, positions and maximum amounts arrive through separate
 * requests. The pending flags decide whether lookup and precheck answers still count, and
 * inProgress_ blocks a second order.
 */
#include "trade/ConsignModel.h"

#include "common/FrameMessages.h"
#include "common/NetMessages.h"
#include "common/QuotaMark.h"
#include "common/RecvList.h"
#include "common/SharedHelpers.h"
#include "common/SyncMessages.h"
#include "platform/NumberText.h"
#include "platform/SecureWipe.h"
#include "platform/TextCodec.h"
#include "protocol/AnswerRouting.h"
#include "protocol/TradeAnswer.h"
#include "trade/BoxTypes.h"
#include "trade/FundsPositionsModel.h"
#include "trade/TradeViewSupport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace trade {

namespace {

constexpr unsigned MB_ICONERROR = box::kError;
constexpr unsigned MB_ICONINFORMATION = box::kInformation;
constexpr unsigned MB_ICONQUESTION = box::kQuestion;
constexpr unsigned MB_ICONWARNING = box::kWarning;
constexpr unsigned MB_YESNO = box::kYesNo;

// Indexed by mode, so the row order must match the mode values. Deal modes have no maximum label,
// since their amount comes from the order looked up.
const ConsignModeLook kLooks[4] = {
    {" 意向买入 ", 0x0000FF, "买入价格", "买入数量(份)", "最大可买(份)", false, "意向买入"},
    {" 意向卖出 ", 0xA0503C, "卖出价格", "卖出数量(份)", "最大可卖(份)", false, "意向卖出"},
    {" 成交买入 ", 0x0000FF, "买入价格", "买入数量(份)", nullptr, true, "成交买入"},
    {" 成交卖出 ", 0xA0503C, "卖出价格", "卖出数量(份)", nullptr, true, "成交卖出"},
};

// Holds the row commands as well as the commands sent, because Accepts tests against this one
// list.
constexpr int kAnswerCommands[] = {kSignedOrderCommand, kMaxSellCommand,   kMaxBuyCommand,    kPositionsCommand,
                                   kPositionRowCommand, kStockListCommand, kStockRowCommand,  kOrderLookupCommand,
                                   kOrderRowCommand,    kPrecheckCommand};

std::string Trim(const std::string& s)
{
    const auto begin = s.find_first_not_of(" \t\r\n");
    if (begin == std::string::npos)
        return {};
    const auto end = s.find_last_not_of(" \t\r\n");
    return s.substr(begin, end - begin + 1);
}

bool IsBuy(int mode) { return mode == kIntentBuy || mode == kDealBuy; }
bool IsDeal(int mode) { return mode == kDealBuy || mode == kDealSell; }

std::string Utf8(const std::string& gbk) { return platform::GbkToUtf8(gbk); }

// Replaces the first "%s" by the text; the format must contain one, as its position is used
// unchecked. The text is inserted as it is, so a percent sign in an order number has no special
// meaning.
std::string Format(const char* format, const std::string& a)
{
    std::string out;
    const size_t at = std::string_view(format).find("%s");
    out.append(format, at);
    out += a;
    out += format + at + 2;
    return out;
}

// Copies at most 8 bytes of text and always ends the field.
template <size_t N>
void CopyCode(char (&field)[N], const std::string& text)
{
    std::memset(field, 0, N);
    std::memcpy(field, text.data(), std::min(text.size(), N - 1));
}

} // namespace

// A mode outside 0 to 3 gets the first look instead of reading past the table.
const ConsignModeLook& ModeLookOf(int mode) { return kLooks[mode >= 0 && mode < 4 ? mode : 0]; }

void StockInfoRecord::Read(const NET_PACK_PARSE& row)
{
    internal_code = ReadText(row, "internal_code");
    stock_code = ReadText(row, "stock_code");
    stock_name = ReadText(row, "stock_name");
    exchange_type = ReadText(row, "exchange_type");
    buy_unit = ReadNumber(row, "buy_unit");
    price_step = ReadNumber(row, "price_step");
    store_unit = ReadNumber(row, "store_unit");
    row.GetDouble("up_price", &up_price);
    row.GetDouble("down_price", &down_price);
}

// The requester id is stamped on every send by PostRequest and compared in Accepts, which keeps
// answers to another model's requests out of this one.
ConsignModel::ConsignModel(ConsignHost& host) : host_(host), requester_(AnswerRouting::NewRequesterId()) {}

// Answer lists are matched by command and requester, status and sync packs by category alone.
// Handle also serves market marks and login notices; this filter refuses them, so they have to
// reach Handle by another path.
bool ConsignModel::Accepts(const INTER_PACK* message) const
{
    if (!message)
        return false;
    switch (message->Code()) {
    case IPC_RECV_LIST:
        return IsAnswerFor(message, kAnswerCommands, static_cast<int>(std::size(kAnswerCommands)), requester_);
    case IPC_NET_CON_STATUS:
    case IPC_COMM_SYNC_TRANSFER: return message->Category() == IPC_CATEGORY_TRANSMIT;
    default: return false;
    }
}

void ConsignModel::Handle(const INTER_PACK& message)
{
    switch (message.Code()) {
    case IPC_QUOTA_MARK: OnMarket(message); break;
    case IPC_LOGIN:
        if (static_cast<const IPCS_LOGIN&>(message).loggedIn != 0) {
            OnLogin();
        } else {
            // Logged out: nothing to ask, nothing of the old session kept.
            if (inProgress_)
                EndOrder();
            lookupPending_ = false;
            ClearForm(false);
            positions_.clear();
                    ++positionsVersion_;
            host_.Changed();
        }
        break;
    case IPC_NET_CON_STATUS: {
        const auto& status = static_cast<const IPCS_NET_CON_STATUS&>(message);
        // Link 0 alone sets the flag that OnSyncTransfer tests; changes on other links are
        // ignored.
        if (status.link == 0)
            tradeLinkUp_ = status.connected != 0;
        break;
    }
    case IPC_COMM_SYNC_TRANSFER: OnSyncTransfer(message); break;
    case IPC_RECV_LIST: {
        int64_t errorNo = 0;
        // GetAnswerError serves here as a test of which command the list answers. The error number
        // is dropped, because each handler reads it again together with the rows.
        if (GetAnswerError(&message, kSignedOrderCommand, &errorNo, nullptr))
            OnSignedOrderAnswer(message);
        else if (GetAnswerError(&message, kMaxSellCommand, &errorNo, nullptr))
            OnMaxAnswer(message, kMaxSellCommand);
        else if (GetAnswerError(&message, kMaxBuyCommand, &errorNo, nullptr))
            OnMaxAnswer(message, kMaxBuyCommand);
        else if (GetAnswerError(&message, kPositionsCommand, &errorNo, nullptr))
            OnPositionsAnswer(message);
        else if (GetAnswerError(&message, kStockListCommand, &errorNo, nullptr))
            OnStockListAnswer(message);
        else if (GetAnswerError(&message, kOrderLookupCommand, &errorNo, nullptr))
            OnLookupAnswer(message);
        else if (GetAnswerError(&message, kPrecheckCommand, &errorNo, nullptr))
            OnPrecheckAnswer(message);
        break;
    }
    default: break;
    }
}

// ---- modes and form

void ConsignModel::SetMode(int mode)
{
    // Choosing the current mode again is no change and keeps what has been typed.
    if (mode < 0 || mode > 3 || mode == mode_)
        return;
    mode_ = mode;
    ApplyMode();
}

// Entries of one mode mean nothing in another, so the form is emptied and a deal must be looked up
// again before it can be placed.
void ConsignModel::ApplyMode()
{
    ClearForm(false);
    dealReady_ = false;
    host_.Changed();
}

void ConsignModel::ClearForm(bool keepCode)
{
    if (!keepCode)
        form_.code.clear();
    form_.orderNo.clear();
    form_.name.clear();
    form_.maxAmount.clear();
    form_.price.clear();
    form_.quantity.clear();
}

// Unlike ClearForm this keeps the order number, which LookupStart has just read and the user still
// sees.
void ConsignModel::ClearOrderFields()
{
    form_.code.clear();
    form_.name.clear();
    form_.price.clear();
    form_.maxAmount.clear();
    form_.quantity.clear();
}

// In the deal modes the order details come from the lookup, so only the number can be edited.
// PlaceOrder asks this for the order button too, so the rule holds even when the command does not
// come from a click.
bool ConsignModel::FieldEnabled(int controlId) const
{
    const bool deal = IsDeal(mode_);
    switch (controlId) {
    case kCodeField:
    case kPriceField:
    case kQuantityField: return !deal && !inProgress_;
    case kNameField: return !deal;
    case kOrderNoField: return deal && !inProgress_;
    // Never usable while an order is under way, whatever else happens.
    case kOrderButton: return !inProgress_ && (!deal || dealReady_);
    default: return true;
    }
}

double ConsignModel::PriceValue() const { return platform::ParseDouble(form_.price); }

int64_t ConsignModel::QuantityValue() const
{
    // Truncated toward zero; the field takes 9 digits, the bounds keep the
    // conversion defined whatever the text.
    const double value = platform::ParseDouble(form_.quantity);
    // Written as a negation so that a NaN also gives 0. Text such as "100.7" yields 100 and "0.9"
    // yields 0, which Validate then refuses.
    if (!(value > 0))
        return 0;
    return value >= 9.0e18 ? INT64_MAX : static_cast<int64_t>(value);
}

// Asks for the stock names and positions anew. The positions are emptied at once, while the old
// names stay usable until a new list has arrived without error.
void ConsignModel::Reset()
{
    form_.code.clear();
    positions_.clear();
    ++positionsVersion_;
    TradeRequest stocks(kStockListCommand);
    stocks.Add("version", "1")
        .Add("op_entrust_way", "7")
        .Add("identity_type", "")
        .Add("op_station", "")
        .Add("branch_no ", "1")
        .Add("stock_code", "");
    PostRequest(stocks);
    RefreshPositions();
    host_.Changed();
}

void ConsignModel::OnLogin()
{
    // Whatever was under way belonged to the old session.
    if (inProgress_)
        EndOrder();
    // With this flag and the precheck flag down, a lookup or precheck answer to the old session is
    // dropped when it comes in.
    lookupPending_ = false;
    Reset();
}

std::string ConsignModel::LastLoginText() const
{
    std::string date;
    std::string time;
    GetString(&host_.LoginData(), "login_date", &date);
    GetString(&host_.LoginData(), "login_time", &time);
    if (date.empty() && time.empty())
        return {};
    return "上次登录时间:" + Utf8(date) + " " + Utf8(time);
}

// The result tells whether the host took the request. Lookup and order steps use it to avoid
// waiting for an answer that cannot come.
bool ConsignModel::PostRequest(const TradeRequest& request)
{
    auto send = request.BuildSend();
    send->requester = requester_;
    return host_.Post(*send);
}

// The child index equals the mode: 1 selects intent sell, and OnSyncTransfer passes its mode
// unchanged.
void ConsignModel::SyncTree(int child)
{
    IPCS_PACK_TREE_SELECTITEM select;
    select.rootIndex = 0;
    select.childIndex = child;
    host_.Post(select);
}

int64_t ConsignModel::TotalMarketValue() const
{
    int64_t total = 0;
    for (const auto& r : positions_)
        total += r.market_value;
    return total;
}

TradeListRows ConsignModel::PositionRows() const
{
    return PositionListRows(positions_);
}

// ---- lookups

bool ConsignModel::LookupName(const std::string& code, std::string* name) const
{
    const auto it = names_.find(code);
    if (it == names_.end())
        return false;
    *name = it->second.stock_name;
    return true;
}

// A new code makes the name, price and amounts of the old one wrong, so they are cleared first.
// For a sell the maximum is asked at once; for a buy it depends on a price, which has just been
// cleared, so the request has to wait until one is entered.
void ConsignModel::SetCodeText(const std::string& code)
{
    form_.code = code;
    if (IsDeal(mode_))
        return;
    ClearForm(true);
    std::string name;
    if (LookupName(form_.code, &name)) {
        form_.name = name;
        if (mode_ == kIntentSell)
            RequestMaxAmount();
    }
    host_.Changed();
}

void ConsignModel::SetOrderNoText(const std::string& orderNo)
{
    if (orderNo == form_.orderNo)
        return;
    form_.orderNo = orderNo;
    // The form no longer shows the order that was looked up.
    if (dealReady_) {
        dealReady_ = false;
        host_.Changed();
    }
}

// Asks for the largest amount that can be bought at the entered price, or sold, for the code in
// the form. Nothing is returned: the figure arrives later in OnMaxAnswer.
void ConsignModel::RequestMaxAmount()
{
    if (form_.code.empty())
        return;
    const TradeAccount account = host_.Account();
    const std::string code = Trim(form_.code);
    if (IsBuy(mode_)) {
        if (PriceValue() < 0.01)
            return;
        // The old maximum is void before the second price test. A price of 0.05 therefore drops it
        // without asking for a new one, while 0.005 stops earlier and leaves it alone.
        maxBuyValid_ = false;
        // Below 0.1 the exchange cannot answer a maximum: nothing is asked.
        if (code.empty() || PriceValue() < 0.1)
            return;
        TradeRequest r(kMaxBuyCommand);
        r.CommonHeader(331);
        r.Add("exchange_type", kTradeExchangeType)
            .Add("fund_account", account.fundAccount)
            .Add("password", account.password)
            .Add("stock_account", account.stockAccount)
            .Add("stock_code", code)
            .Add("entrust_price", platform::FormatFixed(PriceValue(), 2))
            .Add("bk_enable_balance", "-1")
            .Add("entrust_prop", "0");
        PostRequest(r);
    } else {
        maxSellValid_ = false;
        if (code.empty())
            return;
        TradeRequest r(kMaxSellCommand);
        for (int position = 1; position <= 6; ++position)
            r.HeaderPair(position, 335);
        r.Add("exchange_type", kTradeExchangeType)
            .HeaderPair(7, 335)
            .Add("password", account.password)
            .Add("stock_account", account.stockAccount)
            .Add("stock_code", code)
            .Add("entrust_prop", "0");
        PostRequest(r);
    }
}

void ConsignModel::OnMaxAnswer(const INTER_PACK& message, int command)
{
    TradeAnswer answer;
    // Head and rows of this answer share one command, so it is passed twice.
    ReadTradeAnswer(&message, command, command, &answer);
    if (answer.errorNo != 0) {
        ShowMaxAmount(false);
        return;
    }
    for (const NET_PACK_PARSE* row : answer.rows) {
        int64_t value = 0;
        // A row without the amount shows "-" but does not end the loop; with several rows the last
        // one that has an amount is kept.
        if (!row->GetInt64("enable_amount", &value)) {
            ShowMaxAmount(false);
            continue;
        }
        if (command == kMaxSellCommand) {
            maxSell_ = value;
            maxSellValid_ = true;
        } else {
            maxBuy_ = value;
            maxBuyValid_ = true;
        }
        ShowMaxAmount(true);
    }
}

// Shows the figure for the side of the current mode, not the side of the answer. If a sell answer
// arrives after a switch to a buy mode, the buy maximum is shown if it is still valid, otherwise
// "-". While an order is under way the text stays "-".
void ConsignModel::ShowMaxAmount(bool arrived)
{
    const bool buy = IsBuy(mode_);
    const bool valid = buy ? maxBuyValid_ && maxBuy_ >= 0 : maxSellValid_ && maxSell_ >= 0;
    if (!inProgress_ && arrived && valid)
        form_.maxAmount = platform::FormatInt(buy ? maxBuy_ : maxSell_);
    else
        form_.maxAmount = "-";
    host_.Changed();
}

// Sends one request for up to kPositionRows rows and never asks for a further page, so the list
// holds what a single answer brings. The account is read from the host at each call, so a password
// changed there is picked up.
void ConsignModel::RefreshPositions()
{
    const TradeAccount account = host_.Account();
    TradeRequest r(kPositionsCommand);
    r.CommonHeader(403);
    r.Add("fund_account", account.fundAccount)
        .Add("password", account.password)
        .Add("stock_account", account.stockAccount)
        .Add("stock_code", "")
        .Add("query_type", "0")
        .AddNumber("request_num", kPositionRows)
        .Add("position_str", "")
        .Add("query_direction", "");
    PostRequest(r);
}

void ConsignModel::OnPositionsAnswer(const INTER_PACK& message)
{
    TradeAnswer answer;
    ReadTradeAnswer(&message, kPositionsCommand, kPositionRowCommand, &answer);
    // The list is replaced, not merged, so a position that is gone from the answer disappears. The
    // new version number tells the view to refill.
    positions_ = ReadPositions(answer);
    ++positionsVersion_;
    host_.Changed();
}

void ConsignModel::OnStockListAnswer(const INTER_PACK& message)
{
    TradeAnswer answer;
    ReadTradeAnswer(&message, kStockListCommand, kStockRowCommand, &answer);
    // A failed request keeps the names already known.
    if (answer.errorNo != 0)
        return;
    staging_.clear();
    for (const NET_PACK_PARSE* row : answer.rows) {
        StockInfoRecord record;
        record.Read(*row);
        // Keyed by stock code, so a later row with the same code replaces the earlier one.
        staging_[record.stock_code] = record;
    }
    names_ = staging_;
}

// Market data replaces the whole name table, as a stock list answer does, so the source that
// arrived last counts. These records carry just code and name; an empty mark is ignored and does
// not wipe the table.
void ConsignModel::OnMarket(const INTER_PACK& message)
{
    const auto& mark = static_cast<const IPCS_QUOTA_MARK&>(message);
    if (mark.entries.empty())
        return;
    staging_.clear();
    for (const MarkCommodity& c : mark.entries) {
        StockInfoRecord record;
        record.stock_code = ReadFixedText(c.comm_code);
        record.stock_name = ReadFixedText(c.comm_name);
        staging_[record.stock_code] = record;
    }
    // Copied to orderMarket_ when an order starts, so a mark arriving during the order cannot
    // change the market reported with it.
    marketCode_ = mark.MarkCode();
    names_ = staging_;
}

void ConsignModel::PositionDoubleClicked(const std::string& code)
{
    // By the code the row shows: a heading sort reorders the grid's rows.
    const auto it = std::find_if(positions_.begin(), positions_.end(),
                                 [&](const PositionRecord& p) { return !code.empty() && p.stock_code == code; });
    if (it == positions_.end() || inProgress_)
        return;
    // Copied before SetMode and SetCodeText, which call out to the host; nothing after this
    // depends on the iterator.
    const std::string name = it->stock_name;
    // The mode has to change before the code is set, because SetMode empties the form. The name
    // and quantity follow SetCodeText for the same reason.
    if (mode_ != kIntentSell) {
        SetMode(kIntentSell);
        SyncTree(1);
    }
    SetCodeText(code);
    // The position row supplies the name when the name table does not know the code.
    if (form_.name.empty())
        form_.name = name;
    form_.quantity = "0";
    host_.Changed();
}

void ConsignModel::LookupCommand()
{
    if (form_.orderNo.empty()) {
        host_.Box("请输入单号.", "提示", MB_ICONINFORMATION);
        host_.Focus(kOrderNoField);
        return;
    }
    LookupStart();
}

// Starts the search for the order behind a deal, from the button or from a sync message. Order
// fields and dealReady_ are reset before sending, so the order button stays disabled until a
// matching answer has filled the form.
void ConsignModel::LookupStart()
{
    const std::string number = Trim(form_.orderNo);
    if (number.empty())
        return;
    ClearOrderFields();
    dealReady_ = false;
    // The trimmed number is kept because the field may be edited before the answer comes; the rows
    // are compared with this copy.
    lookupNo_ = number;
    TradeRequest r(kOrderLookupCommand);
    r.CommonHeader(431);
    r.Add("exchange_type", kTradeExchangeType)
        .Add("fund_account", "")
        .Add("password", "")
        .Add("stock_account", "")
        .Add("locate_entrust_no", number)
        .Add("stock_code", "")
        .Add("action_in", "0")
        .Add("query_type", "1")
        .Add("request_num", "1")
        .Add("position_str", "")
        .Add("query_direction", "");
    lookupPending_ = PostRequest(r);
    host_.Changed();
}

// Takes one answer per lookup and fills the form if it holds the wanted order, is still the one
// shown and is on the opposite side to the deal.
void ConsignModel::OnLookupAnswer(const INTER_PACK& message)
{
    if (!lookupPending_)
        return;
    lookupPending_ = false;
    TradeAnswer answer;
    ReadTradeAnswer(&message, kOrderLookupCommand, kOrderRowCommand, &answer);
    bool found = false;
    if (answer.errorNo == 0) {
        for (const NET_PACK_PARSE* row : answer.rows) {
            OrderRecord order;
            order.Read(*row);
            if (order.entrust_no == lookupNo_) {
                found_ = order;
                found = true;
                break;
            }
        }
        if (!found && !answer.rows.empty())
            return; // rows, none of them ours: nothing to say
    }
    // A hidden view raises no box and leaves its form as it is.
    if (!host_.Visible())
        return;
    if (!found) {
        dealReady_ = false;
        host_.Changed();
        host_.Box(Format("找不到申报单[%s]的信息", Utf8(lookupNo_)), "提示", MB_ICONINFORMATION);
        return;
    }
    // The user may have typed another number in the meantime; the result is then not put under it.
    if (form_.orderNo != found_.entrust_no)
        return;
    // A deal buy takes an intent sell, a deal sell an intent buy.
    if ((mode_ == kDealBuy && found_.entrust_bs == 1) || (mode_ == kDealSell && found_.entrust_bs == 2)) {
        host_.Box("订单类型不对，请检查你输入的订单号。", "提示", MB_ICONINFORMATION);
        return;
    }
    form_.code = found_.stock_code;
    form_.name = found_.stock_name;
    form_.price = MoneyText(found_.entrust_price);
    form_.maxAmount = platform::FormatInt(found_.entrust_amount);
    // The whole amount of the order found is taken as the quantity, in a field that is locked in
    // deal modes.
    form_.quantity = form_.maxAmount;
    dealReady_ = true;
    host_.Changed();
}

// Turns a transferred order into a deal on the opposite side: side 2, a sell, opens deal buy, and
// any other side opens deal sell. It does nothing unless the action is 1 and the trade link is up.
void ConsignModel::OnSyncTransfer(const INTER_PACK& message)
{
    const auto& sync = static_cast<const IPCS_COMM_SYNC_TRANSFER&>(message);
    if (!tradeLinkUp_ || sync.action != 1)
        return;
    const int mode = sync.side == 2 ? kDealBuy : kDealSell;
    SetMode(mode);
    SyncTree(mode);
    // Must follow SetMode, which clears the order number when the mode changes.
    form_.orderNo = sync.OrderNo();
    LookupStart();
}

// ---- placing

bool ConsignModel::Validate()
{
    struct Failure {
        const char* text;
        int focus;
    };
    const Failure* failure = nullptr;
    static const Failure kNoNumber{"申报单号不能为空.", kOrderNoField};
    static const Failure kNoCode{"代码不能为空.", kCodeField};
    static const Failure kNoPrice{"价格必须大于 0 元.", kPriceField};
    static const Failure kNoQuantity{"数量值必须大于 0.", kQuantityField};
    if (IsDeal(mode_)) {
        if (Trim(form_.orderNo).empty())
            failure = &kNoNumber;
    } else if (Trim(form_.code).empty()) {
        failure = &kNoCode;
    } else if (PriceValue() < 0.01) {
        failure = &kNoPrice;
    } else if (QuantityValue() < 1) {
        failure = &kNoQuantity;
    }
    if (!failure)
        return true;
    host_.Box(failure->text, "确认", MB_ICONERROR);
    host_.Focus(failure->focus);
    return false;
}

// Built from the form at the time of the question. The order number line appears for deals only,
// since an intent gets its number from the answer.
std::string ConsignModel::ConfirmText() const
{
    const ConsignModeLook& look = ModeLookOf(mode_);
    const bool buy = IsBuy(mode_);
    std::string text = std::string("类型:") + look.confirmType + "\n";
    if (IsDeal(mode_))
        text += "申报单号:" + Utf8(form_.orderNo) + "\n";
    text += "代码:" + Utf8(form_.code) + "\n名称:" + Utf8(form_.name) + "\n";
    // The price as the requests will carry it (MoneyText of the same thousandths).
    text += std::string(buy ? "买入价格:" : "卖出价格:") + MoneyText(ThousandthsOf(PriceValue())) + "\n";
    text += std::string(buy ? "买入数量:" : "卖出数量:") + Utf8(form_.quantity) + "\n";
    text += buy ? "确定提交以上买入申报吗?" : "确定提交以上卖出申报吗?";
    return text;
}

void ConsignModel::PlaceOrder()
{
    // busy_ covers the time the boxes are open, when inProgress_ is not yet set and a second click
    // could otherwise ask again.
    if (busy_ || inProgress_ || !FieldEnabled(kOrderButton))
        return;
    busy_ = true;
    // inProgress_ is tested once more after the box, because other events may have been handled
    // while it was open.
    if (Validate() && host_.Box(ConfirmText(), "下单确认", MB_YESNO | MB_ICONQUESTION) == box::kYes &&
        !inProgress_)
        StartOrder();
    busy_ = false;
}

// Freezes what the user confirmed. The precheck, the comparison before signing and the signed
// request all read confirmed_, so later changes to the form or mode do not reach an order under
// way.
void ConsignModel::StartOrder()
{
    confirmed_ = ConfirmedOrder{};
    confirmed_.mode = mode_;
    confirmed_.action = kActionOrder;
    confirmed_.code = form_.code;
    confirmed_.name = form_.name;
    confirmed_.entrustBs = IsBuy(mode_) ? 1 : 2;
    // Prices travel as whole thousandths, so 1.23 becomes 1230 and MoneyText turns it back into
    // text for the request.
    confirmed_.price = ThousandthsOf(PriceValue());
    confirmed_.amount = QuantityValue();
    // A deal names the order that was looked up, not whatever the field shows.
    confirmed_.orderNo = IsDeal(mode_) ? found_.entrust_no : std::string();
    // Set before the host is called, so the redraw already finds the fields and the button
    // disabled.
    inProgress_ = true;
    form_.maxAmount = "-";
    host_.StartTimeLimit(kOrderTimeLimitMs);
    host_.Changed();

    const TradeAccount account = host_.Account();
    // Emptied so that no value from an earlier precheck can take part in the comparison for this
    // order.
    kept_.Reset();
    kept_.entrust_action = kActionOrder;
    orderMarket_ = marketCode_;
    TradeRequest r(kPrecheckCommand);
    BuildPrecheckRequest(account, confirmed_, kActionOrder, &r);
    precheckPending_ = PostRequest(r);
    if (!precheckPending_)
        EndOrder(); // nothing went out: nothing to wait for
}

// Common exit for success, failure, timeout and a change of session. Clearing precheckPending_
// here means a precheck answer that comes too late cannot lead to a signature. The form is left
// alone, so after a failure the entries are still there.
void ConsignModel::EndOrder()
{
    inProgress_ = false;
    precheckPending_ = false;
    host_.StopTimeLimit();
    host_.Changed();
}

void ConsignModel::OnTimeLimit()
{
    if (!inProgress_)
        return;
    // Ended before the box opens, so the form is usable again. The outcome is unknown at this
    // point, which is why the text sends the user to the day's orders instead of reporting a
    // failure.
    EndOrder();
    host_.Box("申报未收到应答,请在当日申报中查看结果.", "提示", MB_ICONWARNING);
}

// Second step of an order: reads the precheck, compares it with the confirmed order, has the
// result signed and posts the signed request. Each failure on the way calls EndOrder before
// returning, so no path leaves the form locked.
void ConsignModel::OnPrecheckAnswer(const INTER_PACK& message)
{
    if (!precheckPending_)
        return;
    int64_t errorNo = 0;
    std::string errorInfo;
    bool found = false;
    ReadPrecheckAnswer(&message, kActionOrder, &kept_, &errorNo, &errorInfo, &found);
    if (IsOthersPrecheck(message, errorNo, found))
        return; // the cancel view's: ours is still to come
    // Cleared only once the answer is known to be ours; a repeated one is then ignored and cannot
    // cause a second signature.
    precheckPending_ = false;
    if (errorNo != 0) {
        EndOrder();
        host_.Box(PrecheckErrorText(errorNo, errorInfo), "预处理失败", MB_ICONERROR);
        return;
    }
    const TradeAccount account = host_.Account();
    OrderSignFields fields;
    // Receives both the server's values and the confirmed order and fills the fields to sign. Any
    // result other than Ok stops here, before the user is asked to sign.
    const SignCheck check = CheckForSigning(kept_, confirmed_, account.fundAccount, &fields);
    if (check != SignCheck::Ok) {
        EndOrder();
        host_.Box(SignCheckText(check), "预处理失败", MB_ICONERROR);
        return;
    }
    std::string signature;
    if (!host_.Sign(fields, &signature)) {
        EndOrder(); // the signing client has said why
        return;
    }
    TradeRequest r(kSignedOrderCommand);
    AddOrderHeader(r, 332);
    r.Add("password", account.password)
        .Add("stock_account", account.stockAccount)
        .Add("fund_account", account.fundAccount)
        .Add("stock_code", confirmed_.code)
        .Add("entrust_prop", "0")
        .AddNumber("entrust_bs", confirmed_.entrustBs)
        .Add("entrust_price", MoneyText(confirmed_.price))
        .AddNumber("entrust_amount", confirmed_.amount)
        .Add("bank_no ", "")
        .Add("client_rights ", "")
        .Add("entrust_no", confirmed_.orderNo)
        .Add("kf_sign_b64", signature);
    // Has to stay after the request has taken the signature in; from here on the local string is
    // no longer needed.
    platform::SecureWipe(signature);
    // When the post succeeds inProgress_ stays set, until the answer arrives, the time limit runs
    // out or the session changes.
    if (!PostRequest(r))
        EndOrder();
}

// Last step: ends the order, then either shows the server's error and keeps the form, or announces
// the new order, clears the form and asks for fresh positions.
void ConsignModel::OnSignedOrderAnswer(const INTER_PACK& message)
{
    int64_t errorNo = 0;
    std::string errorInfo;
    if (!GetAnswerError(&message, kSignedOrderCommand, &errorNo, &errorInfo))
        return;
    std::string orderNo;
    const auto& list = static_cast<const IPCS_RECV_LIST&>(message);
    const auto* first = static_cast<const INTER_PACK_NET*>(list.GetItem(0));
    GetString(static_cast<const NET_PACK_PARSE*>(first->pack.get()), "entrust_no", &orderNo);
    // Comes before the boxes, so the time limit cannot run out while the user is reading one.
    EndOrder();
    if (errorNo != 0) {
        host_.Box(Utf8(errorInfo) + ".", "提示", MB_ICONWARNING);
        return;
    }
    IPCS_PACK_CONSIGN consign;
    consign.action = 1;
    CopyCode(consign.marketCode, orderMarket_);
    CopyCode(consign.commodityCode, confirmed_.code);
    // Posted ahead of the success box, so receivers need not wait for the user to close it.
    host_.Post(consign);
    host_.Box(Format("申报成功!申报单号:%s", Utf8(orderNo)), "提示", MB_ICONINFORMATION);
    ClearForm(false);
    dealReady_ = false;
    host_.Changed();
    RefreshPositions();
    // Uses the confirmed mode, because the user may have switched modes since the order was sent.
    SendSyncTransfer(confirmed_.mode, orderNo);
}

// Announces a placed order with action 2. OnSyncTransfer reacts to action 1 only, so a message
// sent here would not start a lookup there.
void ConsignModel::SendSyncTransfer(int mode, const std::string& orderNo)
{
    IPCS_COMM_SYNC_TRANSFER sync;
    sync.action = 2;
    // Same coding as on receipt: either kind of sell is 2, either kind of buy is 1.
    sync.side = (mode == kIntentSell || mode == kDealSell) ? 2 : 1;
    std::memcpy(sync.orderNo, orderNo.data(), std::min(orderNo.size(), sizeof sync.orderNo - 1));
    host_.Post(sync);
}

} // namespace trade

/*
 * Lists the orders that can be cancelled and cancels one or several of them. Requests leave
 * through Post under this model's requester id, and Handle passes each answer to the handler of
 * its command. A single cancel takes two round trips: CancelOne records what the user confirmed
 * and asks for the pre-check, then OnPrecheckAnswer checks, signs and sends the cancel. CancelMany
 * sends its requests directly, without pre-check or signature. The pending flags decide whether a
 * list or pre-check answer is used, and an accepted cancel fetches the list again.
 */
#include "trade/ReConsignModel.h"

#include "common/NetMessages.h"
#include "common/RecvList.h"
#include "common/SharedHelpers.h"
#include "platform/NumberText.h"
#include "platform/SecureWipe.h"
#include "platform/TextCodec.h"
#include "protocol/AnswerRouting.h"
#include "protocol/TradeAnswer.h"
#include "trade/BoxTypes.h"
#include "trade/DayOrdersModel.h"
#include "trade/TradeViewSupport.h"

#include <algorithm>

namespace trade {

namespace {
constexpr int kAnswerCommands[] = {kOrderLookupCommand, kOrderRowCommand, kCancelCommand, kPrecheckCommand};
}

ReConsignModel::ReConsignModel(ConsignHost& host) : host_(host), requester_(AnswerRouting::NewRequesterId()) {}

bool ReConsignModel::Accepts(const INTER_PACK* message) const
{
    if (!message)
        return false;
    if (message->Code() == IPC_PACK_CONSIGN)
        return true; // dropped by the drain, as the controller offers it to every list
    return message->Code() == IPC_RECV_LIST &&
           IsAnswerFor(message, kAnswerCommands, static_cast<int>(std::size(kAnswerCommands)), requester_);
}

void ReConsignModel::Handle(const INTER_PACK& message)
{
    if (message.Code() == IPC_LOGIN) {
        OnLogin();
        return;
    }
    if (message.Code() != IPC_RECV_LIST)
        return;
    // With null outputs GetAnswerError serves only as a test for an answer to that command; the
    // handlers read the details themselves.
    if (GetAnswerError(&message, kOrderLookupCommand, nullptr, nullptr))
        OnListAnswer(message);
    else if (GetAnswerError(&message, kCancelCommand, nullptr, nullptr))
        OnCancelAnswer(message);
    else if (GetAnswerError(&message, kPrecheckCommand, nullptr, nullptr))
        OnPrecheckAnswer(message);
}

bool ReConsignModel::Post(const TradeRequest& request)
{
    auto send = request.BuildSend();
    // The id is stamped on every request here, because Accepts matches answers by it; a request
    // sent around Post would lose its answer.
    send->requester = requester_;
    return host_.Post(*send);
}

TradeListRows ReConsignModel::OrderRows() const
{
    TradeListRows rows;
    rows.count = static_cast<int>(orders_.size());
    // Both lambdas keep this and read orders_ when called, while count is fixed now. The rows must
    // not outlive the model and have to be built again after the list changes.
    rows.writeRow = [this](gridkit::GridModel& grid, int row) {
        const OrderRecord& r = orders_[static_cast<size_t>(row)];
        GridAddCheckCell(grid, row);
        SetRowCellLook(grid, 0, row);
        PutText(grid, 1, row, r.entrust_no);
        PutText(grid, 2, row, FormatDateTime(r.entrust_time));
        PutText(grid, 3, row, r.StatusText());
        PutText(grid, 4, row, r.stock_code);
        PutText(grid, 5, row, r.stock_name);
        PutText(grid, 6, row, r.BsText());
        PutNumber(grid, 7, row, MoneyValue(r.entrust_price));
        PutNumber(grid, 8, row, static_cast<double>(r.entrust_amount));
        PutNumber(grid, 9, row, static_cast<double>(r.business_amount));
    };
    rows.rowColor = [this](const gridkit::GridModel&, int row) {
        // The grid may ask about a row beyond the orders: with 5 orders, row 5 gets the plain
        // colour instead of reading past the end.
        return row < static_cast<int>(orders_.size()) ? DirectionColor(orders_[static_cast<size_t>(row)].BsText())
                                                      : kPlainRowColor;
    };
    return rows;
}

bool ReConsignModel::SendQuery()
{
    const TradeAccount account = host_.Account();
    TradeRequest r(kOrderLookupCommand);
    r.CommonHeader(431);
    r.Add("exchange_type", kTradeExchangeType)
        .Add("fund_account", account.fundAccount)
        .Add("password", account.password)
        .Add("stock_account", account.stockAccount)
        .Add("entrust_no", "0")
        .Add("stock_code", "")
        .Add("action_in", "1")
        .Add("query_type", "0")
        .AddNumber("request_num", kListRequestRows)
        .Add("position_str", "")
        .Add("query_direction", "");
    // After a failed post queryPending_ keeps its value, so an answer already awaited is still
    // taken.
    if (!Post(r))
        return false;
    queryPending_ = true;
    return true;
}

void ReConsignModel::Activate()
{
    // Dropping the old wait first means that a failed send leaves the view waiting for nothing.
    queryPending_ = false;
    SendQuery();
}

void ReConsignModel::OnLogin()
{
    orders_.clear();
    // With the flag cleared, a late pre-check answer from before the login is ignored and cannot
    // lead to a signed cancel.
    precheckPending_ = false;
    cancelPending_ = false;
    // The version goes up before Changed(), so a host that compares OrdersVersion() in that call
    // sees the new list.
    ++ordersVersion_;
    host_.Changed();
}

void ReConsignModel::OnListAnswer(const INTER_PACK& message)
{
    if (!queryPending_)
        return; // the day orders' or the lookup's answer
    queryPending_ = false;
    TradeAnswer answer;
    ReadTradeAnswer(&message, kOrderLookupCommand, kOrderRowCommand, &answer);
    orders_ = ReadOrders(answer);
    noOrders_ = orders_.empty();
    ++ordersVersion_;
    host_.Changed();
}

void ReConsignModel::CancelOne(const std::string& checkedOrderNo)
{
    // noOrders_ is true until a list with orders arrives, so until then the call ends without a
    // box. The box below is for a filled list with no matching check.
    if (noOrders_)
        return;
    const auto it = std::find_if(orders_.begin(), orders_.end(), [&](const OrderRecord& order) {
        return !checkedOrderNo.empty() && order.entrust_no == checkedOrderNo;
    });
    if (it == orders_.end()) {
        host_.Box("无可撤的单.", "提示", box::kInformation);
        return;
    }
    if (host_.Box("是否要撤单?", "操作确认", box::kYesNo | box::kQuestion) != box::kYes)
        return;
    confirmed_ = ConfirmedOrder{};
    confirmed_.action = kActionCancel;
    confirmed_.code = it->stock_code;
    confirmed_.name = it->stock_name;
    // Only 1 (buy) and 2 (sell) are kept as a direction; other values become 0.
    confirmed_.entrustBs = it->entrust_bs == 1 || it->entrust_bs == 2 ? it->entrust_bs : 0;
    confirmed_.price = it->entrust_price;
    // Only the unfilled part can be cancelled: 1000 ordered with 300 filled leaves 700.
    confirmed_.amount = it->entrust_amount - it->business_amount;
    confirmed_.orderNo = it->entrust_no;
    // Reset before the request, so nothing from an earlier pre-check mixes with the answer that
    // will be read into kept_.
    kept_.Reset();
    kept_.entrust_action = kActionCancel;

    const TradeAccount account = host_.Account();
    TradeRequest r(kPrecheckCommand);
    BuildPrecheckRequest(account, confirmed_, kActionCancel, &r);
    // If the post fails the flag is false, and OnPrecheckAnswer will ignore whatever arrives.
    precheckPending_ = Post(r);
}

void ReConsignModel::OnPrecheckAnswer(const INTER_PACK& message)
{
    if (!precheckPending_)
        return;
    int64_t errorNo = 0;
    std::string errorInfo;
    bool found = false;
    ReadPrecheckAnswer(&message, kActionCancel, &kept_, &errorNo, &errorInfo, &found);
    if (IsOthersPrecheck(message, errorNo, found))
        return; // order entry's: ours is still to come
    precheckPending_ = false;
    if (errorNo != 0) {
        host_.Box(PrecheckErrorText(errorNo, errorInfo), "预处理失败", box::kError);
        return;
    }
    const TradeAccount account = host_.Account();
    OrderSignFields fields;
    // The record from the pre-check is held against the order the user confirmed, and signing is
    // reached only when they agree. fields is what then gets signed.
    const SignCheck check = CheckForSigning(kept_, confirmed_, account.fundAccount, &fields);
    if (check != SignCheck::Ok) {
        host_.Box(SignCheckText(check), "预处理失败", box::kError);
        return;
    }
    std::string signature;
    // Without a signature the cancel ends here; precheckPending_ is already false, so nothing is
    // left waiting.
    if (!host_.Sign(fields, &signature))
        return;
    TradeRequest r(kCancelCommand);
    r.CommonHeader(kCancelFunction);
    r.Add("password", account.password)
        .Add("fund_account", account.fundAccount)
        .Add("entrust_no", kept_.entrust_no)
        .AddNumber("entrust_amount", kept_.entrust_amount)
        .Add("kf_sign_b64", signature);
    platform::SecureWipe(signature);
    cancelPending_ = Post(r);
}

void ReConsignModel::OnCancelAnswer(const INTER_PACK& message)
{
    int64_t errorNo = 0;
    std::string errorInfo;
    GetAnswerError(&message, kCancelCommand, &errorNo, &errorInfo);
    // Remembered and cleared before the box opens, so an answer handled while it is open does not
    // find the old wait. Bulk cancels never set the flag.
    const bool single = cancelPending_;
    cancelPending_ = false;
    if (errorNo == 0) {
        SendQuery();
        return;
    }
    // The user asked for this one cancel: a refusal must not pass unseen.
    if (single)
        host_.Box("撤单失败:" + platform::GbkToUtf8(errorInfo) + ".", "提示", box::kWarning);
}

void ReConsignModel::CancelMany(Bulk which)
{
    if (noOrders_)
        return;
    std::vector<const OrderRecord*> picked;
    for (const OrderRecord& order : orders_) {
        if (order.entrust_no.empty())
            continue;
        // Bulk::All passes both tests, so an order whose direction is neither 1 nor 2 is picked by
        // All alone.
        if ((which == Bulk::Buys && order.entrust_bs != 1) || (which == Bulk::Sells && order.entrust_bs != 2))
            continue;
        picked.push_back(&order);
    }
    // Both tables are indexed by the Bulk value and must keep its order: All, Buys, Sells.
    static const char* const kNone[] = {"无可撤的单.", "无可撤的买单.", "无可撤的卖单."};
    static const char* const kAsk[] = {"全部撤单吗?", "撤所有买单吗?", "撤所有卖单吗?"};
    const int index = static_cast<int>(which);
    if (picked.empty()) {
        host_.Box(kNone[index], "提示", box::kInformation);
        return;
    }
    if (host_.Box(kAsk[index], "操作确认", box::kYesNo | box::kQuestion) != box::kYes)
        return;
    const TradeAccount account = host_.Account();
    // Copies: an answer handled inside a box could refill the list.
    std::vector<std::pair<std::string, int64_t>> cancels;
    for (const OrderRecord* order : picked)
        cancels.emplace_back(order->entrust_no, order->entrust_amount - order->business_amount);
    // Each order gets its own request for its unfilled amount, such as 500 - 200 = 300, and a
    // failed post does not stop the ones after it.
    for (const auto& [number, amount] : cancels) {
        TradeRequest r(kCancelCommand);
        r.CommonHeader(kCancelFunction);
        r.Add("password", account.password)
            .Add("fund_account", account.fundAccount)
            .Add("entrust_no", number)
            .AddNumber("entrust_amount", amount)
            .Add("kf_sign_b64", "");
        Post(r);
    }
}

} // namespace trade

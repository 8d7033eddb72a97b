/*
 * Keeps the day's orders from query to grid. SendQuery sets pending_ and posts the request,
 * AcceptPack picks the messages for this list, and TakeAnswer turns an answer into records_ only
 * while pending_ is set. Rows hands the grid functions that read records_ through this, so the
 * model must outlive them, and its count is a copy that needs a new Rows call after a replacement.
 */
#include "trade/DayOrdersModel.h"

#include "common/NetPack.h"
#include "common/PkRgTransView.h"
#include "protocol/AnswerRouting.h"
#include "protocol/TradeAnswer.h"
#include "trade/TradeViewSupport.h"

#include <algorithm>

namespace trade {

namespace {
constexpr int kCommands[] = {kDayOrdersCommand, kDayOrdersCommand + 1};
} // namespace

DayOrdersModel::DayOrdersModel() : requester_(AnswerRouting::NewRequesterId()) {}

bool DayOrdersModel::AcceptPack(const INTER_PACK* message) const
{
    // Broadcasts pass without a look at requester_; the null test guards the Code() call.
    if (message && message->Code() == IPC_PACK_CONSIGN)
        return true;
    return IsAnswerFor(message, kCommands, 2, requester_);
}

bool DayOrdersModel::SendQuery(const IPkRgTransView& receiver)
{
    if (!receiver.HasPostCallback())
        return false;
    TradeRequest request(kDayOrdersCommand);
    BuildDayOrdersRequest(AccountOf(receiver), &request);
    // Set before the post, so an answer handled while the post still runs already counts as
    // expected.
    pending_ = true;
    return PostTradeRequest(receiver, request, requester_);
}

bool DayOrdersModel::Activate(const IPkRgTransView& receiver)
{
    // If SendQuery then stops for want of a post callback, the flag stays cleared and a late
    // answer to an earlier query is dropped.
    pending_ = false;
    return SendQuery(receiver);
}

bool DayOrdersModel::TakeAnswer(const INTER_PACK& message)
{
    TradeAnswer answer;
    if (!ReadTradeAnswer(&message, kDayOrdersCommand, kDayOrdersCommand + 1, &answer))
        return false;
    // An unreadable or foreign message has returned by now with pending_ untouched. One flag
    // admits one answer: a second finds it cleared and leaves records_ alone.
    const bool wasPending = pending_;
    pending_ = false;
    if (!wasPending)
        return false;
    records_ = ReadOrders(answer);
    return true;
}

std::vector<OrderRecord> ReadOrders(const TradeAnswer& answer)
{
    std::vector<OrderRecord> records;
    for (const NET_PACK_PARSE* row : answer.rows) {
        // The codec makes a row of the error fields of an empty answer too.
        if (!row->Find("entrust_no"))
            continue;
        records.emplace_back().Read(*row);
    }
    // Orders with equal times keep the sequence of the answer's rows.
    std::stable_sort(records.begin(), records.end(),
                     [](const OrderRecord& a, const OrderRecord& b) { return a.entrust_time > b.entrust_time; });
    return records;
}

TradeListRows DayOrdersModel::Rows() const
{
    TradeListRows rows;
    rows.count = static_cast<int>(records_.size());
    rows.writeRow = [this](gridkit::GridModel& grid, int row) {
        const OrderRecord& r = records_[static_cast<size_t>(row)];
        PutText(grid, 0, row, r.entrust_no);
        PutText(grid, 1, row, FormatDateTime(r.report_time));
        PutText(grid, 2, row, r.StatusText());
        PutText(grid, 3, row, r.stock_code);
        PutText(grid, 4, row, r.stock_name);
        PutText(grid, 5, row, r.BsText());
        PutNumber(grid, 6, row, MoneyValue(r.entrust_price));
        PutNumber(grid, 7, row, static_cast<double>(r.entrust_amount));
    };
    rows.writeTotals = [this](gridkit::GridModel& grid, int row) {
        int64_t amount = 0;
        for (const auto& r : records_)
            amount += r.entrust_amount;
        grid.QuickSetNumber(7, row, static_cast<double>(amount));
    };
    rows.rowColor = [this](const gridkit::GridModel&, int row) {
        // Rows past the records, such as a summary row, must not index records_: with 3 records,
        // row 3 is plain.
        return row < static_cast<int>(records_.size()) ? DirectionColor(records_[static_cast<size_t>(row)].BsText())
                                                       : kPlainRowColor;
    };
    return rows;
}

} // namespace trade

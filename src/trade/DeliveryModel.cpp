/*
 * Queries the delivery statements of a date range and keeps them for the grid. SendQuery posts the
 * request under requester_, AcceptPack uses the same id to recognise the answer, and TakeAnswer
 * replaces records_ with its rows in order of report time. Rows returns functions that read
 * records_ through this, so the model must outlive them, and a changed list needs a new Rows call.
 */
#include "trade/DeliveryModel.h"

#include "common/NetPack.h"
#include "common/PkRgTransView.h"
#include "protocol/AnswerRouting.h"
#include "protocol/TradeAnswer.h"
#include "trade/TradeViewSupport.h"

#include <algorithm>

namespace trade {

DeliveryModel::DeliveryModel() : requester_(AnswerRouting::NewRequesterId()) {}

// Both commands of the pair are listed, matching the two that TakeAnswer passes to
// ReadTradeAnswer; the 2 is the array's length.
bool DeliveryModel::AcceptPack(const INTER_PACK* message) const
{
    const int commands[] = {kDeliveryCommand, kDeliveryCommand + 1};
    return IsAnswerFor(message, commands, 2, requester_);
}

bool DeliveryModel::SendQuery(const IPkRgTransView& receiver, const TradeDate& start, const TradeDate& end)
{
    // Tested before the request is built, so without a callback nothing is prepared or posted.
    if (!receiver.HasPostCallback())
        return false;
    TradeRequest request(kDeliveryCommand);
    BuildDeliveryRequest(AccountOf(receiver), start, end, &request);
    return PostTradeRequest(receiver, request, requester_);
}

bool DeliveryModel::TakeAnswer(const INTER_PACK& message)
{
    TradeAnswer answer;
    // Returning before the clear keeps the statements already held when the message is not a
    // readable answer.
    if (!ReadTradeAnswer(&message, kDeliveryCommand, kDeliveryCommand + 1, &answer))
        return false;
    records_.clear();
    for (const NET_PACK_PARSE* row : answer.rows) {
        if (!row->Find("date"))
            continue; // the error fields of an empty answer, not a statement
        records_.emplace_back().Read(*row);
    }
    // The order follows report_time, shown in the last column, not the date and business time of
    // the first two. Equal times keep the answer's sequence.
    std::stable_sort(records_.begin(), records_.end(),
                     [](const DeliveryRecord& a, const DeliveryRecord& b) { return a.report_time > b.report_time; });
    return true;
}

TradeListRows DeliveryModel::Rows() const
{
    TradeListRows rows;
    rows.count = static_cast<int>(records_.size());
    rows.writeRow = [this](gridkit::GridModel& grid, int row) {
        const DeliveryRecord& r = records_[static_cast<size_t>(row)];
        PutText(grid, 0, row, FormatDate(r.date));
        PutText(grid, 1, row, FormatDateTime(r.business_time));
        PutText(grid, 2, row, r.business_name);
        PutText(grid, 3, row, r.stock_code);
        PutText(grid, 4, row, r.stock_name);
        PutNumber(grid, 5, row, MoneyValue(r.business_price));
        PutNumber(grid, 6, row, static_cast<double>(r.occur_amount));
        PutNumber(grid, 7, row, MoneyValue(r.business_balance));
        PutNumber(grid, 8, row, static_cast<double>(r.post_amount));
        PutNumber(grid, 9, row, MoneyValue(r.post_balance));
        // Both numbers enter the grid as double, which holds whole numbers exactly up to 2^53.
        PutNumber(grid, 10, row, static_cast<double>(r.report_no));
        PutNumber(grid, 11, row, static_cast<double>(r.business_no));
        PutNumber(grid, 12, row, MoneyValue(r.fare0));
        PutText(grid, 13, row, r.fund_account);
        PutText(grid, 14, row, FormatDateTime(r.report_time));
    };
    rows.rowColor = [this](const gridkit::GridModel&, int row) {
        // Guards the index below: with 2 records, row 2 and beyond get the plain colour.
        if (row >= static_cast<int>(records_.size()))
            return kPlainRowColor;
        // The business name's first two characters (four GBK bytes) tell the side.
        return DirectionColor(records_[static_cast<size_t>(row)].business_name.substr(0, 4));
    };
    return rows;
}

} // namespace trade

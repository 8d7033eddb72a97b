/*
 * Serves two deal lists with one class, where kind_ decides the command, the accepted messages and
 * the column layout. A SendQuery overload posts the request, AcceptPack filters what comes back,
 * and TakeAnswer rebuilds records_ newest first. Rows returns functions that read records_ through
 * this, so the model must outlive them, and Rows is called again once the records change.
 */
#include "trade/DealListModel.h"

#include "common/NetPack.h"
#include "common/PkRgTransView.h"
#include "platform/NumberText.h"
#include "protocol/AnswerRouting.h"
#include "protocol/TradeAnswer.h"
#include "trade/TradeViewSupport.h"

#include <algorithm>
#include <tuple>

namespace trade {

// Compares year first, then month, then day, so a December start with a January end passes if the
// end's year is later. Equal dates pass, which allows a range of one day. Only the order is
// tested, not whether the dates exist.
bool DateRangeValid(const TradeDate& start, const TradeDate& end)
{
    return std::tie(start.year, start.month, start.day) <= std::tie(end.year, end.month, end.day);
}

DealListModel::DealListModel(Kind kind) : kind_(kind), requester_(AnswerRouting::NewRequesterId()) {}

int DealListModel::AnswerCommand() const
{
    return kind_ == Kind::DayDeals ? kDayDealsCommand : kDealHistoryCommand;
}

bool DealListModel::AcceptPack(const INTER_PACK* message) const
{
    // Day deals match one command, the history a pair; the count passed on must equal the array's
    // length.
    if (kind_ == Kind::DayDeals) {
        const int commands[] = {kDayDealsCommand};
        return IsAnswerFor(message, commands, 1, requester_);
    }
    const int commands[] = {kDealHistoryCommand, kDealHistoryCommand + 1};
    return IsAnswerFor(message, commands, 2, requester_);
}

bool DealListModel::SendQuery(const IPkRgTransView& receiver)
{
    if (!receiver.HasPostCallback())
        return false;
    TradeRequest request(kDayDealsCommand);
    BuildDayDealsRequest(AccountOf(receiver), &request);
    return PostTradeRequest(receiver, request, requester_);
}

bool DealListModel::SendQuery(const IPkRgTransView& receiver, const TradeDate& start, const TradeDate& end)
{
    if (!receiver.HasPostCallback())
        return false;
    TradeRequest request(kDealHistoryCommand);
    BuildDealHistoryRequest(AccountOf(receiver), start, end, &request);
    return PostTradeRequest(receiver, request, requester_);
}

bool DealListModel::TakeAnswer(const INTER_PACK& message)
{
    TradeAnswer answer;
    // A message that does not read as this kind's answer leaves the old records standing. No
    // pending flag is kept here, so each answer that does read replaces the list, and one without
    // deals empties it and still returns true.
    if (!ReadTradeAnswer(&message, AnswerCommand(), AnswerCommand() + 1, &answer))
        return false;
    records_.clear();
    for (const NET_PACK_PARSE* row : answer.rows) {
        if (!row->Find("stock_code"))
            continue; // the error fields of an empty answer, not a deal
        records_.emplace_back().Read(*row);
    }
    // Deals that NewerFirst holds equal stay in the sequence of the answer.
    std::stable_sort(records_.begin(), records_.end(), DealRecord::NewerFirst);
    return true;
}

TradeListRows DealListModel::Rows() const
{
    const bool day = kind_ == Kind::DayDeals;
    TradeListRows rows;
    rows.count = static_cast<int>(records_.size());
    // Captures day by value because the function runs after this local is gone.
    rows.writeRow = [this, day](gridkit::GridModel& grid, int row) {
        const DealRecord& r = records_[static_cast<size_t>(row)];
        PutText(grid, 0, row, FormatDate(r.date));
        PutText(grid, 1, row, FormatDateTime(r.business_time));
        PutText(grid, 2, row, r.stock_code);
        PutText(grid, 3, row, r.stock_name);
        PutNumber(grid, 4, row, MoneyValue(r.business_price));
        // Column 5 takes its quantity from a different field for each kind; the totals below must
        // make the same choice.
        PutNumber(grid, 5, row, static_cast<double>(day ? r.business_amount : r.occur_amount));
        PutText(grid, 6, row, r.BsText());
        if (day) {
            PutText(grid, 7, row, platform::FormatInt(r.business_no));
            PutNumber(grid, 8, row, MoneyValue(r.business_balance));
            PutText(grid, 9, row, r.status_name);
        } else {
            PutNumber(grid, 7, row, MoneyValue(r.business_balance));
        }
    };
    rows.writeTotals = [this, day](gridkit::GridModel& grid, int row) {
        int64_t amount = 0;
        // Balances are summed as whole thousandths and converted once, so no rounding builds up:
        // 1500 and 2250 make 3750 before MoneyValue sees them.
        int64_t balance = 0;
        for (const auto& r : records_) {
            amount += day ? r.business_amount : r.occur_amount;
            balance += r.business_balance;
        }
        grid.QuickSetNumber(5, row, static_cast<double>(amount));
        // The balance total follows its column: the day list has the deal number in column 7,
        // which moves the balance to 8.
        grid.QuickSetNumber(day ? 8 : 7, row, MoneyValue(balance));
    };
    rows.rowColor = [this](const gridkit::GridModel&, int row) {
        return row < static_cast<int>(records_.size()) ? DirectionColor(records_[static_cast<size_t>(row)].BsText())
                                                       : kPlainRowColor;
    };
    return rows;
}

} // namespace trade

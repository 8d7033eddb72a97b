/*
 * Keeps the latest positions and fund figures between server answers and describes how a grid
 * shows them. SendQueries posts both requests under the requester id taken at construction,
 * AcceptPack lets through the answers that belong to it, and TakeAnswer replaces the kept state
 * and tells the caller what changed. Rows then hands out callbacks that read the kept records
 * directly. ReadPositions and PositionListRows stand outside the class so that other views can use
 * the same list.
 */
#include "trade/FundsPositionsModel.h"

#include "common/NetPack.h"
#include "common/PkRgTransView.h"
#include "platform/NumberText.h"
#include "protocol/AnswerRouting.h"
#include "protocol/TradeAnswer.h"
#include "trade/TradeViewSupport.h"

#include <algorithm>

namespace trade {

FundsPositionsModel::FundsPositionsModel() : requester_(AnswerRouting::NewRequesterId()) {}

bool FundsPositionsModel::AcceptPack(const INTER_PACK* message) const
{
    // The command after the positions command is accepted too, since TakeAnswer reads both as
    // positions answers.
    const int commands[] = {kPositionsCommand, kPositionsCommand + 1, kFundsCommand};
    return IsAnswerFor(message, commands, 3, requester_);
}

int FundsPositionsModel::SendQueries(const IPkRgTransView& receiver)
{
    int sent = 0;
    if (receiver.HasPostCallback()) {
        TradeRequest funds(kFundsCommand);
        BuildFundsRequest(AccountOf(receiver), &funds);
        sent += PostTradeRequest(receiver, funds, requester_) ? 1 : 0;
    }
    // The callback is tested afresh for each request, so the result can be 0, 1 or 2.
    if (receiver.HasPostCallback()) {
        TradeRequest positions(kPositionsCommand);
        BuildPositionsRequest(AccountOf(receiver), &positions);
        sent += PostTradeRequest(receiver, positions, requester_) ? 1 : 0;
    }
    return sent;
}

namespace {

std::string TextOr(const NET_PACK_PARSE& row, const char* key)
{
    return FieldText(row, key, "-");
}

} // namespace

int FundsPositionsModel::TakeAnswer(const INTER_PACK& message)
{
    int taken = TookNothing;
    TradeAnswer answer;
    // Both kinds are tried on the message and the results joined as bits, so the caller tests the
    // return value with a mask.
    if (ReadTradeAnswer(&message, kPositionsCommand, kPositionsCommand + 1, &answer)) {
        // Replaces the whole list, also when the answer holds no position row: the list is then
        // empty instead of showing old holdings.
        records_ = ReadPositions(answer);
        taken |= TookPositions;
    }
    if (ReadTradeAnswer(&message, kFundsCommand, kFundsCommand, &answer)) {
        // After an error the figures go back to "-", so that old amounts are not taken for current
        // ones.
        if (answer.errorNo != 0)
            figures_ = FundFigures{};
        for (const NET_PACK_PARSE* row : answer.rows) {
            // A row without a balance carries no figures, and reading it would overwrite them with
            // "-". If several rows have one, the last wins.
            if (!row->Find("current_balance"))
                continue;
            figures_.enable = TextOr(*row, "enable_balance");
            // Subtracted in whole thousandths, so no binary fraction creeps in: 1000000 less
            // 250500 is 749500, shown as 749.50.
            const int64_t frozen = ReadMoney(*row, "fund_balance") - ReadMoney(*row, "enable_balance");
            figures_.frozen = platform::FormatFixed(MoneyValue(frozen), 2);
            figures_.market = TextOr(*row, "market_value");
            figures_.asset = TextOr(*row, "asset_balance");
        }
        taken |= TookFunds;
    }
    return taken;
}

// Half a cent is added away from zero before the division cuts off the rest: 4 gives 9 / 10 = 0
// and stays plain, 5 gives 1 cent, -5 gives -1 cent.
platform::COLORREF FundsPositionsModel::ProfitColor(int64_t incomeThousandths)
{
    // Shown with two decimals: anything that rounds to 0.00 is no profit.
    const int64_t cents = (incomeThousandths >= 0 ? incomeThousandths + 5 : incomeThousandths - 5) / 10;
    if (cents > 0)
        return kBuyRowColor;
    if (cents < 0)
        return kSellRowColor;
    return kPlainRowColor;
}

TradeListRows FundsPositionsModel::Rows() const
{
    return PositionListRows(records_);
}

std::vector<PositionRecord> ReadPositions(const TradeAnswer& answer)
{
    std::vector<PositionRecord> records;
    for (const NET_PACK_PARSE* row : answer.rows) {
        if (!row->Find("stock_code"))
            continue;
        records.emplace_back().Read(*row);
    }
    // The stable sort keeps positions with the same code in the order the server sent them.
    std::stable_sort(records.begin(), records.end(),
                     [](const PositionRecord& a, const PositionRecord& b) { return a.stock_code > b.stock_code; });
    return records;
}

// The callbacks hold a reference to the records, not a copy, so the vector must outlive the
// returned rows. The count is fixed here: once the records change, fetch the rows again, or
// writeRow may index past a shorter list.
TradeListRows PositionListRows(const std::vector<PositionRecord>& records)
{
    TradeListRows rows;
    rows.count = static_cast<int>(records.size());
    rows.writeRow = [&records](gridkit::GridModel& grid, int row) {
        const PositionRecord& r = records[static_cast<size_t>(row)];
        PutText(grid, 0, row, r.stock_code);
        PutText(grid, 1, row, r.stock_name);
        PutNumber(grid, 2, row, static_cast<double>(r.current_amount));
        PutNumber(grid, 3, row, MoneyValue(r.cost_price));
        PutNumber(grid, 4, row, MoneyValue(r.last_price));
        PutNumber(grid, 5, row, MoneyValue(r.market_value));
        PutNumber(grid, 6, row, MoneyValue(r.income_balance));
    };
    rows.writeTotals = [&records](gridkit::GridModel& grid, int row) {
        int64_t market = 0;
        int64_t income = 0;
        for (const auto& r : records) {
            market += r.market_value;
            income += r.income_balance;
        }
        grid.QuickSetNumber(5, row, MoneyValue(market));
        grid.QuickSetNumber(6, row, MoneyValue(income));
    };
    rows.rowColor = [&records](const gridkit::GridModel&, int row) {
        // A row past the records has no profit to judge and stays plain; the test also keeps the
        // index in range.
        return row < static_cast<int>(records.size())
                   ? FundsPositionsModel::ProfitColor(records[static_cast<size_t>(row)].income_balance)
                   : kPlainRowColor;
    };
    return rows;
}

} // namespace trade

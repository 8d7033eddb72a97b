#pragma once
// The funds and positions list without its window: the funds query (405)
// and the positions query (403), the four fund figures and the positions,
// ordered by commodity code, highest first.
#include "trade/PositionRecord.h"
#include "trade/TradeListFill.h"

#include <string>
#include <vector>

class INTER_PACK;
struct TradeAnswer;
class IPkRgTransView;

namespace trade {

// The four figures as shown (GBK texts as the server sent them); "-" until known.
struct FundFigures {
    std::string enable = "-"; // 可用资金: the server's text
    std::string frozen = "-"; // 冻结资金: fund_balance - enable_balance, two decimals
    std::string market = "-"; // 参考市值: the server's text
    std::string asset = "-";  // 总资产: the server's text
};

class FundsPositionsModel {
public:
    FundsPositionsModel();

    int Requester() const { return requester_; }
    bool AcceptPack(const INTER_PACK* message) const;
    // Funds first, then positions; the number of requests sent.
    int SendQueries(const IPkRgTransView& receiver);

    enum Taken { TookNothing = 0, TookPositions = 1, TookFunds = 2 };
    // Positions replace the records (fill the grid); funds set the figures.
    int TakeAnswer(const INTER_PACK& message);

    const FundFigures& Figures() const { return figures_; }
    const std::vector<PositionRecord>& Records() const { return records_; }
    TradeListRows Rows() const;

    // The colour of a profit as shown with two decimals: red above zero,
    // green below, black for what shows as 0.00.
    static platform::COLORREF ProfitColor(int64_t incomeThousandths);

private:
    int requester_;
    FundFigures figures_;
    std::vector<PositionRecord> records_;
};

// The positions of an answer's rows, highest code first (by the bytes of
// the GBK text); the row the codec makes of an empty answer's error fields
// is no position.
std::vector<PositionRecord> ReadPositions(const TradeAnswer& answer);

// The positions grid of the funds view and of order entry: code, name,
// amount, cost, last price, market value and profit; the totals of market
// value and profit; rows coloured by ProfitColor.
TradeListRows PositionListRows(const std::vector<PositionRecord>& records);

} // namespace trade

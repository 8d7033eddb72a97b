#pragma once
// The two deal lists without their windows: the day deals (function 432) and
// the deal history over a date range (function 441). Both keep DealRecords
// newest first (by date, then time) and close their rows with a summary.
#include "protocol/TradeRequest.h"
#include "trade/DealRecord.h"
#include "trade/TradeListFill.h"

#include <vector>

class INTER_PACK;
class IPkRgTransView;

namespace trade {

class DealListModel {
public:
    enum class Kind { DayDeals, History };
    explicit DealListModel(Kind kind);

    Kind GetKind() const { return kind_; }
    int Requester() const { return requester_; }
    bool AcceptPack(const INTER_PACK* message) const;
    // Day deals: the day's query. Nothing is sent without a post callback.
    bool SendQuery(const IPkRgTransView& receiver);
    // History: the query of a date range (checked by the caller).
    bool SendQuery(const IPkRgTransView& receiver, const TradeDate& start, const TradeDate& end);
    // True when the records were replaced (fill the grid).
    bool TakeAnswer(const INTER_PACK& message);

    const std::vector<DealRecord>& Records() const { return records_; }
    TradeListRows Rows() const;

private:
    int AnswerCommand() const;
    Kind kind_;
    int requester_;
    std::vector<DealRecord> records_;
};

// A start after the end is refused before anything is sent.
bool DateRangeValid(const TradeDate& start, const TradeDate& end);

} // namespace trade

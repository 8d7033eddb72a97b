#pragma once
// The day orders list without its window: the query (function 431), which
// answers it takes, its records newest first and their rows.
#include "trade/OrderRecord.h"
#include "trade/TradeListFill.h"

#include <vector>

class INTER_PACK;
struct TradeAnswer;
class IPkRgTransView;

namespace trade {

class DayOrdersModel {
public:
    DayOrdersModel();

    int Requester() const { return requester_; }
    // Answers of 668/669 delivered to this list, and the order broadcasts.
    bool AcceptPack(const INTER_PACK* message) const;
    // Sends the query and marks it pending; false when nothing can be sent.
    bool SendQuery(const IPkRgTransView& receiver);
    // The frame shows the list: a fresh query.
    bool Activate(const IPkRgTransView& receiver);
    // An answer of this list's query replaces the records (true: fill the
    // grid); answers that arrive with no query pending change nothing.
    bool TakeAnswer(const INTER_PACK& message);
    bool QueryPending() const { return pending_; }

    const std::vector<OrderRecord>& Records() const { return records_; }
    TradeListRows Rows() const;

private:
    int requester_;
    bool pending_ = false;
    std::vector<OrderRecord> records_;
};

// The orders of an answer's rows, newest first; the row the codec makes of
// an empty answer's error fields is no order.
std::vector<OrderRecord> ReadOrders(const TradeAnswer& answer);

} // namespace trade

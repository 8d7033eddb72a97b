#pragma once
// The delivery statements list without its window: the query of a date
// range (function 338), the statements newest first, no summary row.
#include "protocol/TradeRequest.h"
#include "trade/DeliveryRecord.h"
#include "trade/TradeListFill.h"

#include <vector>

class INTER_PACK;
class IPkRgTransView;

namespace trade {

class DeliveryModel {
public:
    DeliveryModel();

    int Requester() const { return requester_; }
    bool AcceptPack(const INTER_PACK* message) const;
    bool SendQuery(const IPkRgTransView& receiver, const TradeDate& start, const TradeDate& end);
    bool TakeAnswer(const INTER_PACK& message);

    const std::vector<DeliveryRecord>& Records() const { return records_; }
    TradeListRows Rows() const;

private:
    int requester_;
    std::vector<DeliveryRecord> records_;
};

} // namespace trade

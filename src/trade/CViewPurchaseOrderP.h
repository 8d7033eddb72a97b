#pragma once
// 交割单: the account's delivery statements between two chosen dates, every
// column fitted to its contents, no summary row.
#include "trade/CDateRangeView.h"
#include "trade/DeliveryModel.h"

namespace trade {

class CViewPurchaseOrderP : public CDateRangeView {
    Q_OBJECT
public:
    explicit CViewPurchaseOrderP(QWidget* parent = nullptr);
    const DeliveryModel& Model() const { return model_; }

protected:
    bool AcceptAnswer(const INTER_PACK* message) const override { return model_.AcceptPack(message); }
    void TakeAnswer(INTER_PACK& message) override;
    TradeListRows Rows() const override;
    bool SendRangeQuery(const TradeDate& start, const TradeDate& end) override
    {
        return model_.SendQuery(*this, start, end);
    }

private:
    DeliveryModel model_;
};

} // namespace trade

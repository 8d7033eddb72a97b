/*
 * Joins the date range page to a DealListModel of the History kind: the model judges which packs
 * belong here, keeps the records and supplies the rows, while the base checks the dates before
 * SendRangeQuery passes them on.
 */
#pragma once
// 历史成交: the account's deals between two chosen dates.
#include "trade/CDateRangeView.h"
#include "trade/DealListModel.h"

namespace trade {

class CViewBargainHistoryP : public CDateRangeView {
    Q_OBJECT
public:
    explicit CViewBargainHistoryP(QWidget* parent = nullptr);
    const DealListModel& Model() const { return model_; }

protected:
    bool AcceptAnswer(const INTER_PACK* message) const override { return model_.AcceptPack(message); }
    void TakeAnswer(INTER_PACK& message) override;
    TradeListRows Rows() const override { return model_.Rows(); }
    bool SendRangeQuery(const TradeDate& start, const TradeDate& end) override
    {
        return model_.SendQuery(*this, start, end);
    }

private:
    DealListModel model_{DealListModel::Kind::History};
};

} // namespace trade

#pragma once
// 当日成交: the account's deals of the day, queried whenever the frame shows
// the view and on "刷新".
#include "trade/CTradeListView.h"
#include "trade/DealListModel.h"

namespace trade {

class CViewBargainP : public CTradeListView {
    Q_OBJECT
public:
    explicit CViewBargainP(QWidget* parent = nullptr);

    const DealListModel& Model() const { return model_; }
    // With true: the grid emptied; nothing is sent.
    void Reset(bool reset);

protected:
    bool AcceptAnswer(const INTER_PACK* message) const override { return model_.AcceptPack(message); }
    void TakeAnswer(INTER_PACK& message) override;
    TradeListRows Rows() const override { return model_.Rows(); }
    void OnQuery() override { model_.SendQuery(*this); }
    void OnActivate() override { model_.SendQuery(*this); }
    void OnLogin() override { Reset(true); }

private:
    DealListModel model_{DealListModel::Kind::DayDeals};
    CxStatic* caption_;
};

} // namespace trade

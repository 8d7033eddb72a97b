#pragma once
// 当日申报: the account's orders of the day, queried whenever the frame shows
// the view and on "刷新".
#include "trade/CTradeListView.h"
#include "trade/DayOrdersModel.h"

namespace trade {

class CViewConsignInQueryP : public CTradeListView {
    Q_OBJECT
public:
    explicit CViewConsignInQueryP(QWidget* parent = nullptr);

    const DayOrdersModel& Model() const { return model_; }
    CxStatic* Caption() const { return caption_; }
    // With true: the grid emptied and a fresh query.
    void Reset(bool query);

protected:
    bool AcceptAnswer(const INTER_PACK* message) const override { return model_.AcceptPack(message); }
    void TakeAnswer(INTER_PACK& message) override;
    TradeListRows Rows() const override { return model_.Rows(); }
    void OnQuery() override { model_.SendQuery(*this); }
    void OnActivate() override { model_.Activate(*this); }
    void OnLogin() override { Reset(true); }

private:
    DayOrdersModel model_;
    CxStatic* caption_;
};

} // namespace trade

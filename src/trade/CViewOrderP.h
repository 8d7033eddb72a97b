#pragma once
// 资金持仓: the account's four fund figures above its positions, both queried
// whenever the frame shows the view and on "刷新".
#include "trade/CTradeListView.h"
#include "trade/FundsPositionsModel.h"

#include <array>

class CColorStatic;

namespace trade {

class CViewOrderP : public CTradeListView {
    Q_OBJECT
public:
    explicit CViewOrderP(QWidget* parent = nullptr);
    const FundsPositionsModel& Model() const { return model_; }
    // The value labels: 可用资金, 冻结资金, 参考市值, 总资产.
    CColorStatic* Figure(int i) const { return values_[static_cast<size_t>(i)]; }

protected:
    bool AcceptAnswer(const INTER_PACK* message) const override { return model_.AcceptPack(message); }
    void TakeAnswer(INTER_PACK& message) override;
    TradeListRows Rows() const override { return model_.Rows(); }
    void OnQuery() override { model_.SendQueries(*this); }
    void OnActivate() override { model_.SendQueries(*this); }
    void OnLogin() override;

private:
    void ShowFigures();

    FundsPositionsModel model_;
    std::array<CColorStatic*, 4> labels_{};
    std::array<CColorStatic*, 4> values_{};
    bool loginReset_ = false;
};

} // namespace trade

#include "trade/CViewOrderP.h"

#include "controls/CColorStatic.h"
#include "platform/QtText.h"
#include "trade/TradeMessages.h"

#include <QPushButton>

namespace trade {

CViewOrderP::CViewOrderP(QWidget* parent)
    : CTradeListView(TradeGridKind::Order, " 资金持仓 ", ExportOrder, parent, QSize(400, 300))
{
    QueryButton()->setText(QStringLiteral("刷新"));
    const char* names[] = {"可用资金：", "冻结资金：", "参考市值：", "总资产："};
    for (size_t i = 0; i < labels_.size(); ++i) {
        labels_[i] = new CColorStatic(this);
        labels_[i]->SetTextColor(0xA0503C);
        labels_[i]->SetWindowText(QString::fromUtf8(names[i]));
        values_[i] = new CColorStatic(this);
        values_[i]->SetTextColor(0x0000FF);
    }
    ShowFigures();
}

void CViewOrderP::ShowFigures()
{
    const FundFigures& f = model_.Figures();
    const std::string* texts[] = {&f.enable, &f.frozen, &f.market, &f.asset};
    for (size_t i = 0; i < values_.size(); ++i)
        values_[i]->SetWindowText(platform::FromGbk(*texts[i])); // the server's texts, shown as plain text
}

void CViewOrderP::TakeAnswer(INTER_PACK& message)
{
    const int taken = model_.TakeAnswer(message);
    if (taken & FundsPositionsModel::TookFunds)
        ShowFigures();
    if (taken & FundsPositionsModel::TookPositions)
        PostMessage(UM_GRID_FILL);
}

void CViewOrderP::OnLogin()
{
    loginReset_ = true;
    ResetGrid(); // the figures keep their texts
}

void CViewOrderP::PlaceControls(const QRect&)
{
    int x = 16;
    for (size_t i = 0; i < labels_.size(); ++i) {
        labels_[i]->setGeometry(x, 33, 64, 18);
        values_[i]->setGeometry(x + 64, 33, 76, 18);
        x += 140;
    }
}

} // namespace trade

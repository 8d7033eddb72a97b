/*
 * Shows four fund figures above the positions grid that the base class provides. Answers go to the
 * model first, and its reply tells which of the two parts has to be redrawn.
 */
#include "trade/CViewOrderP.h"

#include "controls/CColorStatic.h"
#include "platform/QtText.h"
#include "trade/TradeMessages.h"
#include "trade/TradeTemplates.h"

#include <QPushButton>

namespace trade {

CViewOrderP::CViewOrderP(QWidget* parent)
    : CTradeListView(TradeGridKind::Order, kOrderTemplateId, " 资金持仓 ", ExportOrder, parent, QSize(400, 300))
{
    const int labelIds[] = {1033, 1035, 1038, 1040};
    const int valueIds[] = {1034, 1037, 1039, 1041};
    // Index i ties a label to its value, and ShowFigures lists its texts in the same order, so the
    // three arrays must change together.
    for (size_t i = 0; i < labels_.size(); ++i) {
        labels_[i] = FindControlAs<CColorStatic>(this, labelIds[i]);
        labels_[i]->SetTextColor(0xA0503C);
        values_[i] = FindControlAs<CColorStatic>(this, valueIds[i]);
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
    // The result is a set of bits, so one answer may refresh both parts. The figures are written
    // at once, the grid through a posted message.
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

} // namespace trade

#include "trade/CViewBargainP.h"

#include "controls/CxStatic.h"
#include "trade/TradeMessages.h"

#include <QPushButton>

namespace trade {

CViewBargainP::CViewBargainP(QWidget* parent) : CTradeListView(TradeGridKind::Bargain, " 当日成交 ", ExportBargain, parent)
{
    QueryButton()->setText(QStringLiteral("刷新"));
    caption_ = new CxStatic(QStringLiteral(" 当日成交列表 "), this);
    caption_->SetTextColor(0x000000);
    caption_->SetFont(QStringLiteral("宋体"), 12, 700);
    caption_->SetTransparent(true);
}

void CViewBargainP::Reset(bool reset)
{
    if (reset)
        ResetGrid();
}

void CViewBargainP::TakeAnswer(INTER_PACK& message)
{
    if (model_.TakeAnswer(message))
        PostMessage(UM_GRID_FILL);
}

void CViewBargainP::PlaceControls(const QRect&)
{
    caption_->setGeometry(20, 33, 160, 18);
}

} // namespace trade

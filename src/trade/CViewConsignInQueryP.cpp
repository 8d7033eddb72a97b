/*
 * Shows the day's orders under a caption; the model sends the query and takes the answer, and a
 * posted message then fills the grid.
 */
#include "trade/CViewConsignInQueryP.h"

#include "controls/CxStatic.h"
#include "trade/TradeMessages.h"

#include <QPushButton>

namespace trade {

CViewConsignInQueryP::CViewConsignInQueryP(QWidget* parent)
    : CTradeListView(TradeGridKind::Consign, " 当日申报 ", ExportConsign, parent)
{
    QueryButton()->setText(QStringLiteral("刷新"));
    caption_ = new CxStatic(QStringLiteral(" 当日申报列表 "), this);
    caption_->SetTextColor(0x000000);
    caption_->SetFont(QStringLiteral("宋体"), 12, 700);
    caption_->SetTransparent(true);
}

void CViewConsignInQueryP::Reset(bool query)
{
    if (!query)
        return;
    // Emptied before the query goes out, so old rows do not stand there while the answer is
    // awaited.
    ResetGrid();
    model_.SendQuery(*this);
}

void CViewConsignInQueryP::TakeAnswer(INTER_PACK& message)
{
    if (model_.TakeAnswer(message))
        PostMessage(UM_GRID_FILL);
}

void CViewConsignInQueryP::PlaceControls(const QRect&)
{
    caption_->setGeometry(20, 33, 160, 18);
}

} // namespace trade

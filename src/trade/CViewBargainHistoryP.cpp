#include "trade/CViewBargainHistoryP.h"

#include "trade/TradeMessages.h"

namespace trade {

CViewBargainHistoryP::CViewBargainHistoryP(QWidget* parent)
    : CDateRangeView(TradeGridKind::BargainHistory, " 历史成交 ", "查询日期", ExportBargainHis, parent)
{
}

void CViewBargainHistoryP::TakeAnswer(INTER_PACK& message)
{
    if (model_.TakeAnswer(message))
        PostMessage(UM_GRID_FILL);
}

} // namespace trade

/*
 * Shows past deals: the date range base sends the query, and an answer accepted by the model is
 * posted on as a grid fill.
 */
#include "trade/CViewBargainHistoryP.h"

#include "trade/TradeMessages.h"
#include "trade/TradeTemplates.h"

namespace trade {

CViewBargainHistoryP::CViewBargainHistoryP(QWidget* parent)
    : CDateRangeView(TradeGridKind::BargainHistory, kBargainHistoryTemplateId, " 历史成交 ", 6051, 6052, ExportBargainHis, parent)
{
}

void CViewBargainHistoryP::TakeAnswer(INTER_PACK& message)
{
    if (model_.TakeAnswer(message))
        PostMessage(UM_GRID_FILL);
}

} // namespace trade

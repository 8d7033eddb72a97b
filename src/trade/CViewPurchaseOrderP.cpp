/*
 * Passes each answer to the model and, when the model takes it, posts UM_GRID_FILL, so filling is
 * a later step of its own.
 */
#include "trade/CViewPurchaseOrderP.h"

#include "trade/TradeMessages.h"
#include "trade/TradeTemplates.h"

namespace trade {

CViewPurchaseOrderP::CViewPurchaseOrderP(QWidget* parent)
    : CDateRangeView(TradeGridKind::PurchaseOrder, kPurchaseOrderTemplateId, " 交割单 ", 6054, 6055, ExportAccountHis, parent)
{
}

void CViewPurchaseOrderP::TakeAnswer(INTER_PACK& message)
{
    if (model_.TakeAnswer(message))
        PostMessage(UM_GRID_FILL);
}

TradeListRows CViewPurchaseOrderP::Rows() const
{
    TradeListRows rows = model_.Rows();
    // Rows() is const, but the column fitting needs the mutable grid.
    auto* self = const_cast<CViewPurchaseOrderP*>(this);
    rows.fitColumns = [self](gridkit::GridModel&) { self->Grid().FitAllColumns(); };
    return rows;
}

} // namespace trade

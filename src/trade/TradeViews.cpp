/*
 * Maps the frame's view ids to newly built views and returns each as widget, receiver and window
 * handle.
 */
#include "trade/TradeViews.h"

#include "trade/CViewBargainHistoryP.h"
#include "trade/CViewBargainP.h"
#include "trade/CViewConsignInQueryP.h"
#include "trade/CViewFuncTreeP.h"
#include "trade/CViewOrderP.h"
#include "trade/CViewPurchaseOrderP.h"

namespace trade {

namespace {

template <class View>
TradeView Make(QWidget* parent)
{
    auto* view = new View(parent);
    // The same pointer is given twice because it converts to two different base classes.
    return TradeView{view, view, view->GetSafeHwnd()};
}

} // namespace

TradeView CreateTradeView(int viewId, QWidget* parent)
{
    switch (viewId) {
    case kViewDayDeals: return Make<CViewBargainP>(parent);
    case kViewDealHistory: return Make<CViewBargainHistoryP>(parent);
    case kViewDayOrders: return Make<CViewConsignInQueryP>(parent);
    case kViewFundsPositions: return Make<CViewOrderP>(parent);
    case kViewDelivery: return Make<CViewPurchaseOrderP>(parent);
    case kViewFunctionTree: {
        // The tree is built by hand, since it must be filled before it is handed over.
        auto* tree = new CViewFuncTreeP(parent);
        tree->FillDefault();
        return TradeView{tree, tree, tree->GetSafeHwnd()};
    }
    // An unknown id creates nothing, so callers must check for null before using the result.
    default: return TradeView{};
    }
}

} // namespace trade

/*
 * Creates order-entry widgets by view id and hands them back as the TradeView the frame works
 * with.
 */
#include "trade/OrderEntryViews.h"

#include "trade/CViewConsignP.h"
#include "trade/CViewLockScreen.h"
#include "trade/CViewPasswordP.h"
#include "trade/CViewReConsignP.h"

namespace trade {

namespace {
template <class View>
TradeView Of(View* view)
{
    return TradeView{view, view, view->GetSafeHwnd()};
}
} // namespace

TradeView CreateOrderEntryView(int viewId, QWidget* parent, BankSignClient* signer)
{
    switch (viewId) {
    case kViewPassword: return Of(new CViewPasswordP(parent));
    case kViewReConsign: return Of(new CViewReConsignP(parent, signer));
    case kViewLockScreen: return Of(new CViewLockScreen(parent));
    default:
        // Ids 14 to 17 give the same widget and the id's mode is not set here; SetOrderEntryMode
        // must follow.
        if (viewId >= kViewConsignIntentBuy && viewId <= kViewConsignDealSell)
            return Of(new CViewConsignP(parent, signer));
        return {};
    }
}

bool SetOrderEntryMode(QWidget* view, int mode)
{
    // Another kind of widget, or a null pointer, gives null here and so false.
    auto* entry = dynamic_cast<CViewConsignP*>(view);
    if (!entry)
        return false;
    entry->SetMode(mode);
    return true;
}

} // namespace trade

#pragma once
// The order-entry views by the main frame's view ids, made in one line each:
//
//     trade::TradeView v = trade::CreateOrderEntryView(id, pane, &bankSignClient);
//
// 12 password change, 13 cancel, 14 order entry (one widget for 14 to 17:
// the frame calls SetOrderEntryMode with 0 to 3), 18 screen lock.
#include "trade/TradeViews.h"

class BankSignClient;

namespace trade {

inline constexpr int kViewPassword = 12;
inline constexpr int kViewReConsign = 13;
inline constexpr int kViewConsignIntentBuy = 14;
inline constexpr int kViewConsignDealSell = 17;
inline constexpr int kViewLockScreen = 18;

// signer: the controller's bank signing client; orders and cancels are signed with it.
TradeView CreateOrderEntryView(int viewId, QWidget* parent, BankSignClient* signer);
// The order-entry widget's mode (view id 14 + mode); false for another widget.
bool SetOrderEntryMode(QWidget* view, int mode);

} // namespace trade

#pragma once
// The trading views by the main frame's view ids, so the frame makes each in
// one line and registers its receiver with the controller:
//
//     const trade::TradeView v = trade::CreateTradeView(trade::kViewDayOrders, pane);
//     global->RegisterReceiver(v.receiver);   // gives it the post callback
//
// The frame posts UM_VIEW_ACTIVATE (WM_USER+2) to the view's window
// (v.window) whenever it shows the view.
#include "platform/WindowRegistry.h"

class IPackRegist;
class QWidget;

namespace trade {

inline constexpr int kViewDayDeals = 8;
inline constexpr int kViewDealHistory = 9;
inline constexpr int kViewDayOrders = 10;
inline constexpr int kViewFundsPositions = 11;
inline constexpr int kViewDelivery = 19;
inline constexpr int kViewFunctionTree = 7;

struct TradeView {
    QWidget* widget = nullptr;        // owned by its parent
    IPackRegist* receiver = nullptr;  // the same object's receiver part
    platform::HWND window = 0;        // where UM_VIEW_ACTIVATE goes
};

// A view this module builds for the id, or all null for any other id.
TradeView CreateTradeView(int viewId, QWidget* parent);

} // namespace trade

#pragma once
// The cancel view without its window: the cancellable orders (function 431
// with action_in 1), the signed cancel of the checked order with its
// pre-processing, and the unsigned bulk cancels. The checked order is found
// by its order number, so a sorted grid cancels the row the user checked.
//
// UI thread only.
#include "trade/ConsignModel.h"
#include "trade/OrderRecord.h"
#include "trade/OrderSigning.h"
#include "trade/TradeListFill.h"

#include <string>
#include <vector>

namespace trade {

inline constexpr int kCancelCommand = 666; // function 334
inline constexpr int kCancelFunction = 334;

class ReConsignModel {
public:
    explicit ReConsignModel(ConsignHost& host);

    int RequesterId() const { return requester_; }
    bool Accepts(const INTER_PACK* message) const;
    void Handle(const INTER_PACK& message);

    // Shown, 刷新, the grid's menu, an accepted cancel: the list again.
    bool SendQuery();
    void Activate();
    void OnLogin();

    // The order whose check box is set (its number; empty: none).
    void CancelOne(const std::string& checkedOrderNo);
    enum class Bulk { All, Buys, Sells };
    void CancelMany(Bulk which);

    // Newest first.
    const std::vector<OrderRecord>& Orders() const { return orders_; }
    bool NoOrders() const { return noOrders_; }
    TradeListRows OrderRows() const;
    int OrdersVersion() const { return ordersVersion_; }
    bool QueryPending() const { return queryPending_; }
    bool PrecheckPending() const { return precheckPending_; }
    const ConfirmedOrder& Confirmed() const { return confirmed_; }

private:
    bool Post(const TradeRequest& request);
    void OnListAnswer(const INTER_PACK& message);
    void OnCancelAnswer(const INTER_PACK& message);
    void OnPrecheckAnswer(const INTER_PACK& message);

    ConsignHost& host_;
    int requester_;
    std::vector<OrderRecord> orders_;
    bool noOrders_ = true;
    int ordersVersion_ = 0;
    bool queryPending_ = false;
    bool precheckPending_ = false;
    bool cancelPending_ = false; // a signed single cancel waits for its answer
    ConfirmedOrder confirmed_;
    SignOrderRecord kept_;
};

} // namespace trade

/*
 * Holds the column lists and look flags of the trading grids and hands out the one for a given
 * kind. Three small builders fix how a column formats its values, so a table entry needs just a
 * builder, a heading and a width. The specs are function-local statics, built together on the
 * first GridSpecOf call whatever kind it asks for, and they last until the program ends, so
 * callers may keep the returned reference.
 */
#include "trade/TradeGridSpec.h"

namespace trade {
namespace {

constexpr TradeColumn Text(const char* h, int w) { return {h, w, -1, false}; }
constexpr TradeColumn Count(const char* h, int w) { return {h, w, 0, false}; }
// The builders differ in decimals and grouping alone: Money("市值", 100) gives {"市值", 100, 2, true},
// where Count would give 0 and false.
constexpr TradeColumn Money(const char* h, int w) { return {h, w, 2, true}; }

} // namespace

const TradeGridSpec& GridSpecOf(TradeGridKind kind)
{
    static const TradeGridSpec bargainHistory{
        TradeGridKind::BargainHistory,
        {Text("成交日期", 75), Text("成交时间", 75), Text("代码", 75), Text("名称", 75), Money("成交价格", 75),
         Count("成交数量", 75), Count("买卖方向", 60), Money("成交金额", 75)},
        true,
        false};
    static const TradeGridSpec bargain{
        TradeGridKind::Bargain,
        {Text("成交日期", 75), Text("成交时间", 75), Text("代码", 75), Text("名称", 75), Money("成交价格", 75),
         Count("成交数量", 75), Count("买卖方向", 75), Count("意向单号", 75), Money("成交金额", 75),
         Text("成交状态", 90)},
        true,
        false};
    static const TradeGridSpec consign{
        TradeGridKind::Consign,
        {Text("申报号", 60), Text("申报时间", 75), Text("申报状态", 75), Text("代码", 75), Text("名称", 75),
         Count("买卖方向", 75), Money("申报价格", 75), Count("申报数量", 75)},
        true,
        false};
    // Column 0 has an empty heading because the last flag makes it the check-box column; the two
    // must change together.
    static const TradeGridSpec consignWithdraw{
        TradeGridKind::ConsignWithdraw,
        {Text("", 90), Text("申报单号", 75), Text("申报时间", 90), Text("申报状态", 75), Text("代码", 75),
         Text("名称", 80), Count("买卖方向", 75), Money("申报价格", 75), Count("申报数量", 75),
         Count("成交数量", 75)},
        true,
        true};
    static const TradeGridSpec order{
        TradeGridKind::Order,
        {Text("代码", 75), Text("名称", 75), Count("持仓数量", 75), Money("成本价", 60), Money("最新价", 60),
         Money("市值", 100), Money("浮动盈亏", 100)},
        false,
        false};
    static const TradeGridSpec purchaseOrder{
        TradeGridKind::PurchaseOrder,
        {Text("交割日期", 65), Text("成交时间", 65), Text("业务名称", 75), Text("代码", 70), Text("名称", 65),
         Money("成交价格", 65), Count("成交数量", 65), Money("成交金额", 70), Count("剩余数量", 65),
         Money("剩余金额", 70), Count("申报单号", 65), Count("成交编号", 65), Money("佣金", 70),
         Count("资金账号", 65), Text("申报时间", 65)},
        true,
        false};
    switch (kind) {
    case TradeGridKind::BargainHistory: return bargainHistory;
    case TradeGridKind::Bargain: return bargain;
    case TradeGridKind::Consign: return consign;
    case TradeGridKind::ConsignWithdraw: return consignWithdraw;
    case TradeGridKind::Order: return order;
    // Leaving the switch here gives every path a return; a value outside the enumeration also ends
    // up with this spec.
    case TradeGridKind::PurchaseOrder: break;
    }
    return purchaseOrder;
}

} // namespace trade

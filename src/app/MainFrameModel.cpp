#include "app/MainFrameModel.h"

#include <algorithm>
#include <cctype>

namespace mainframe {

bool IsIgnoredCommand(int id)
{
    static constexpr int kIgnored[] = {32797, 32798, 32801, 32821, 32823, 32824, 32825};
    return std::find(std::begin(kIgnored), std::end(kIgnored), id) != std::end(kIgnored);
}

LayoutPlan PlanLayout(int mode, const FrameLayout& layout)
{
    LayoutPlan plan;
    plan.quotePart = (mode & (kModeQuote | kModeOffline)) != 0;
    plan.tradePart = (mode & kModeTrade) != 0;
    plan.parts = int(plan.quotePart) + int(plan.tradePart);
    plan.stacked = plan.parts == 2;
    if (plan.quotePart) {
        const bool transfer = layout.quoteKind == kQuoteKindTransfer;
        plan.quoteView = transfer ? kViewTransfer : kViewQuotation;
        plan.checkedButton = transfer ? 1 : 0;
    }
    if (plan.tradePart) {
        plan.lockView = layout.locked != 0;
        // Stacked under the quote part it is activated here; alone it is the
        // window shown, and the lock message has activated it already.
        plan.activateLockView = plan.lockView && plan.stacked;
        plan.hotKeys = !plan.lockView;
    }
    return plan;
}

RowSizes StackRows(int h)
{
    const int quote = h - kTradeRowHeight;
    return {quote > 0 ? quote : 10, kTradeRowHeight};
}

std::string TradeButtonText(bool loggedIn) { return loggedIn ? "交易退出" : "登录"; }

namespace {

constexpr TreeItem kTradeChildren[] = {
    {"意向买入", 3, kViewConsignIntentBuy}, {"意向卖出", 4, kViewConsignIntentSell},
    {"成交买入", 5, kViewConsignDealBuy},   {"成交卖出", 6, kViewConsignDealSell},
    {"撤销申报", 7, kViewReConsign},
};
constexpr TreeItem kQueryChildren[] = {
    {"资金持仓", 8, kViewOrder},          {"当日申报", 9, kViewConsignInQuery}, {"当日成交", 10, kViewBargain},
    {"交割单", 11, kViewPurchaseOrder}, {"历史成交", 12, kViewBargainHistory},
};
constexpr TreeRoot kRoots[] = {
    {{"交易", 0, kViewConsignIntentBuy}, kTradeChildren, 5},
    {{"查询", 1, kViewOrder}, kQueryChildren, 5},
    {{"更改密码", 2, kViewPassword}, nullptr, 0},
};

// F2 to F5 the four order-entry modes, F6 cancel, F7 to F9 the lists a
// trader looks at most.
constexpr int kHotKeyViews[kHotKeyCount] = {
    kViewConsignIntentBuy, kViewConsignIntentSell, kViewConsignDealBuy, kViewConsignDealSell,
    kViewReConsign,        kViewOrder,             kViewConsignInQuery, kViewBargain,
};

} // namespace

int FunctionTreeRootCount() { return static_cast<int>(std::size(kRoots)); }
const TreeRoot& FunctionTreeRoot(int index) { return kRoots[index]; }

int HotKeyView(int index) { return index >= 0 && index < kHotKeyCount ? kHotKeyViews[index] : 0; }

bool IsWebAddress(const std::string& address)
{
    std::string lower;
    for (char c : address.substr(0, 8))
        lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const bool scheme = lower.rfind("http://", 0) == 0 || lower.rfind("https://", 0) == 0;
    if (!scheme)
        return false;
    // No control characters or blanks anywhere: the shell must get one plain address.
    return std::none_of(address.begin(), address.end(),
                        [](char c) { return static_cast<unsigned char>(c) <= 0x20 || c == 0x7F; });
}

} // namespace mainframe

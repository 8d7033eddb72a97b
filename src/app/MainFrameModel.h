#pragma once
// The main frame's rules without any window: which parts the login mode
// shows, which view each part shows, the toolbar's check state, the row
// sizes of the stacked parts, the login mode after each command and the
// command numbers. The frame applies what these say.
#include <string>

namespace mainframe {

// The views, by the id under which they are created, registered with the
// splitters and carried by the function tree's items.
enum ViewId : int {
    kViewQuotation = 5,
    kViewTransfer = 6,
    kViewFuncTree = 7,
    kViewBargain = 8,
    kViewBargainHistory = 9,
    kViewConsignInQuery = 10,
    kViewOrder = 11,
    kViewPassword = 12,
    kViewReConsign = 13,
    kViewConsignIntentBuy = 14,
    kViewConsignIntentSell = 15,
    kViewConsignDealBuy = 16,
    kViewConsignDealSell = 17,
    kViewLockScreen = 18,
    kViewPurchaseOrder = 19,
};

// Login mode bits.
constexpr int kModeQuote = 1;
constexpr int kModeTrade = 2;
constexpr int kModeOffline = 4;
// Only a command: the trade logout.
constexpr int kCommandTradeLogout = 8;

// Commands of the frame.
enum Command : int {
    ID_QUOTE_LOGIN = 32774,
    ID_TRADE_LOGOUT = 32777,
    ID_TRADE_LOGIN = 32778,
    ID_OFFLINE = 32786,
    ID_LOCK_SCREEN = 32788,
    ID_OPEN_HELP = 32794,
    ID_RUN_UPDATE = 32795,
    ID_REARRANGE_VIEWS = 32799,
    ID_VIEW_QUOTE_LIST = 32803,
    ID_TOGGLE_TRADE = 32819,
    ID_NOTICE = 32822,
    ID_SUBSCRIBE = 32829,
};
// Accepted and ignored.
bool IsIgnoredCommand(int id);

constexpr int kQuoteKindList = 1;
constexpr int kQuoteKindTransfer = 5;
constexpr int kTradeRowHeight = 340;
constexpr int kTreeColumnWidth = 130;
constexpr int kMinWidth = 640;
constexpr int kMinHeight = 480;

struct FrameLayout {
    int rearrange = 0;               // set by ID_REARRANGE_VIEWS, read by nothing
    int quoteKind = kQuoteKindList;  // 1 quotation board, 5 transfer board
    int locked = 0;                  // the trade part shows the screen-lock view
};

// What ShowViews lays out.
struct LayoutPlan {
    bool quotePart = false;
    bool tradePart = false;
    int parts = 0;             // 0 only for a mode without 1, 2 or 4
    int quoteView = 0;         // the view of the quote part; 0 when hidden
    bool lockView = false;     // the trade part shows the screen-lock view
    bool stacked = false;      // both parts in the stack splitter, quote in row 0
    bool activateLockView = false;
    int checkedButton = -1;    // the toolbar button shown pressed (0 or 1), -1 leaves them
    bool hotKeys = false;      // F2 to F9 select tree items
};

LayoutPlan PlanLayout(int mode, const FrameLayout& layout);

struct RowSizes {
    int quote;
    int trade;
};
// The stacked rows for a client height h (h > 0).
RowSizes StackRows(int h);

// The login mode after each command that succeeded.
inline int ModeAfterQuoteLogin(int old, int succeeded) { return succeeded | (old & kModeTrade); }
inline int ModeAfterOffline(int old) { return (old & kModeTrade) | kModeOffline; }
inline int ModeAfterTradeLogin(int old, int succeeded) { return old | succeeded; }
inline int ModeAfterTradeLogout(int old) { return old & ~kModeTrade; }
// A trade logout with trade as the only mode ends the program.
inline bool TradeLogoutCloses(int mode) { return mode == kModeTrade; }
inline int ToggleTradeCommand(int mode) { return (mode & kModeTrade) ? ID_TRADE_LOGOUT : ID_TRADE_LOGIN; }

// The trade button's text (UTF-8): "交易退出" while logged in to trade, else "登录".
std::string TradeButtonText(bool loggedIn);

// The order-entry mode of a view id (14 to 17 give 0 to 3), -1 for others.
inline int OrderEntryMode(int viewId)
{
    return viewId >= kViewConsignIntentBuy && viewId <= kViewConsignDealSell ? viewId - kViewConsignIntentBuy : -1;
}

// The function tree's contents.
struct TreeItem {
    const char* text; // UTF-8
    int image;
    int viewId;
};
struct TreeRoot {
    TreeItem root;
    const TreeItem* children;
    int childCount;
};
int FunctionTreeRootCount();
const TreeRoot& FunctionTreeRoot(int index);

// Hot key F2 + i selects the tree item of view HotKeyView(i) (i 0 to 7).
constexpr int kHotKeyCount = 8;
int HotKeyView(int index);

// An address the shell may open: http or https only.
bool IsWebAddress(const std::string& address);

} // namespace mainframe

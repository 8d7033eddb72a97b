#pragma once
// The six trading list grids differ only in their columns and two looks;
// one table describes each. Headings are UTF-8 (what the grid shows).
#include <vector>

namespace trade {

enum class TradeGridKind {
    BargainHistory, // deal history
    Bargain,        // day deals
    Consign,        // day orders
    ConsignWithdraw,// cancellable orders, with a check-box column 0
    Order,          // positions
    PurchaseOrder,  // delivery statements
};

struct TradeColumn {
    const char* heading;
    int width;
    int decimals; // -1: the shortest plain form
    bool grouped;
};

struct TradeGridSpec {
    TradeGridKind kind;
    std::vector<TradeColumn> columns;
    // Column defaults wear the heading look (all but the positions grid).
    bool headingLookColumns;
    // Column 0 holds single-choice check boxes and its heading does not sort.
    bool checkColumn;
};

const TradeGridSpec& GridSpecOf(TradeGridKind kind);

} // namespace trade

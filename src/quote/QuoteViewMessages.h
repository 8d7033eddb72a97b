#pragma once
// Window messages of the quotation views: what the grids post to their board
// and what the boards post to themselves. Numbers are WM_USER-based and fixed.
#include "platform/WindowRegistry.h"

namespace quote {

constexpr unsigned WM_SIZE = 0x0005;
constexpr unsigned WM_KEYDOWN = 0x0100;

constexpr unsigned UM_QUOTE_OPEN_ROW = platform::WM_USER + 10;     // wParam column, lParam row
constexpr unsigned UM_QUOTE_ROW_SELECTED = platform::WM_USER + 14; // wParam columns, lParam row
constexpr unsigned UM_QUOTE_REFRESH = platform::WM_USER + 21;      // wParam 1: rewrite every known row
constexpr unsigned UM_GRID_ROW_CHANGED = platform::WM_USER + 50;   // wParam old row, lParam new row
constexpr unsigned UM_GRID_REFRESH = platform::WM_USER + 52;       // the grid's "刷新" item
constexpr unsigned UM_GRID_DBLCLK = platform::WM_USER + 56;        // wParam column, lParam row
constexpr unsigned UM_TRANSFER_DEAL_CLICKED = platform::WM_USER + 57; // wParam row, lParam 1 buy, 2 sell
constexpr unsigned UM_GRID_CLEAR = platform::WM_USER + 201;        // wParam 1 buy, 2 sell, 3 deals
constexpr unsigned UM_GRID_FILL = platform::WM_USER + 205;         // wParam side, -1 unknown
constexpr unsigned UM_DEAL_GRID_FILL = platform::WM_USER + 208;

static_assert(UM_QUOTE_OPEN_ROW == 1034 && UM_QUOTE_ROW_SELECTED == 1038 && UM_QUOTE_REFRESH == 1045);
static_assert(UM_GRID_ROW_CHANGED == 1074 && UM_GRID_REFRESH == 1076 && UM_GRID_DBLCLK == 1080);
static_assert(UM_TRANSFER_DEAL_CLICKED == 1081 && UM_GRID_CLEAR == 1225 && UM_GRID_FILL == 1229);
static_assert(UM_DEAL_GRID_FILL == 1232);

// View ids of the main frame and the switch message's targets.
constexpr int kQuoteViewBoard = 1;    // target: the quotation board
constexpr int kQuoteViewTransfer = 5; // target: the transfer board

// Request modules of the quote data requests.
constexpr int kRequestModuleBoard = 6;
constexpr int kRequestModuleTransfer = 4;

// Child control ids.
constexpr int kQuoteListId = 23422;

} // namespace quote

#pragma once
// Window messages of the trading grids and list views.
#include "platform/WindowRegistry.h"

namespace trade {

// From a grid to its notify window.
inline constexpr unsigned UM_GRID_ROW_CHANGED = 0x432; // old row, new row
inline constexpr unsigned UM_GRID_REFRESH = 0x434;
inline constexpr unsigned UM_GRID_WITHDRAW = 0x435;
inline constexpr unsigned UM_GRID_DBLCLK = 0x438; // column, row

// A list view to itself.
inline constexpr unsigned UM_GRID_CLEAR = 0x4C9;
inline constexpr unsigned UM_GRID_FILL = 0x4CD;
inline constexpr unsigned UM_GRID_RECOLOR = 0x4CE;

// The main frame shows a view (the frame's own number for it).
inline constexpr unsigned UM_VIEW_ACTIVATE = platform::WM_USER + 2;

// The function tree.
inline constexpr unsigned UM_TREE_SELECT_INDEX = 0x4E3; // root index, child index
inline constexpr unsigned UM_TREE_SELECT_DATA = 0x4E4;  // item data

// The popup-menu item that asks for a refresh.
inline constexpr int kGridRefreshMenuItem = 1000;

} // namespace trade

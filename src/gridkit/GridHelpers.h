#pragma once
// Helpers the views use on their list grids.
#include "platform/Colors.h"
#include "platform/WindowRegistry.h"

namespace gridkit {

class CUGCtrl;

// The window that receives the grid's notification messages (0: none).
void GridSetNotifyWnd(CUGCtrl& grid, platform::HWND wnd);
// Text colour and highlighted-text colour of every cell of a row, so the
// row keeps its colour while selected.
void GridSetRowTextColor(CUGCtrl& grid, int row, platform::COLORREF color);

} // namespace gridkit

/*
 * Small helpers over CUGCtrl that views call.
 */
#include "gridkit/GridHelpers.h"

#include "gridkit/UGCtrl.h"

namespace gridkit {

void GridSetNotifyWnd(CUGCtrl& grid, platform::HWND wnd)
{
    grid.SetNotifyWnd(wnd);
}

void GridSetRowTextColor(CUGCtrl& grid, int row, platform::COLORREF color)
{
    for (int col = 0; col < grid.GetNumberCols(); ++col) {
        // Reading the cell first keeps its other properties when it is written back; a failed read
        // ends the loop.
        CUGCell cell;
        if (!grid.GetCell(col, row, &cell))
            return;
        cell.SetTextColor(color);
        cell.SetHTextColor(color);
        grid.SetCell(col, row, cell);
    }
}

} // namespace gridkit

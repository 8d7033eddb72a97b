/*
 * Adapts the general grid control to a trading list described by a column table. Set-up builds the
 * columns and registers the sort arrow; a heading press then goes through sort_, and
 * OnSortEvaluate compares the cells. Double clicks, row changes and the refresh menu item are not
 * handled here but posted to the view.
 */
#include "trade/CTradeListGrid.h"

#include "trade/TradeMessages.h"

namespace trade {

// The rules' headers carry their own copies of these gridkit numbers; the build stops if the two
// ever drift apart.
static_assert(kNormalCellType == gridkit::CellTypeNormal && kCheckBoxCellType == gridkit::CellTypeCheckBox);
static_assert(kCheckBoxStyle == (gridkit::CheckBoxCheckMark | gridkit::CheckBoxUseAlign));
static_assert(kArrowUpStyle == gridkit::SortArrowUp && kArrowDownStyle == gridkit::SortArrowDown);

CTradeListGrid::CTradeListGrid(TradeGridKind kind, QWidget* parent) : CUGCtrl(parent), spec_(GridSpecOf(kind)) {}

void CTradeListGrid::OnSetup()
{
    SetupTradeGrid(Model(), spec_);
    // The sort has to know the arrow's cell type number, which exists only after the registration.
    // The control receives a pointer to arrow_, so that member has to stay in place.
    sort_.SetArrowType(AddCellType(&arrow_));
}

void CTradeListGrid::OnReset()
{
    ResetTradeGrid(Model(), sort_);
}

int CTradeListGrid::OnSortEvaluate(const gridkit::CUGCell* a, const gridkit::CUGCell* b, int flags)
{
    return CompareTradeCells(a, b, flags);
}

void CTradeListGrid::PressHeading(int c)
{
    if (spec_.checkColumn && c == 0)
        return; // the check boxes do not sort
    sort_.HeadingPressed(Model(), c);
    RedrawAll();
}

void CTradeListGrid::OnTH_LClicked(int col, int /*row*/, int updn, const QRect&, const QPoint&, bool)
{
    // Reacts to the button going down only, so one click does not sort twice.
    if (updn == 1)
        PressHeading(col);
}

void CTradeListGrid::OnDClicked(int col, int row, const QRect&, const QPoint&, bool)
{
    switch (spec_.kind) {
    case TradeGridKind::Consign:
    // No row is sent: the receiver has to find the chosen row itself. The Order grid below sends
    // column and row.
    case TradeGridKind::ConsignWithdraw: PostNotify(UM_GRID_WITHDRAW, 0, 0); break;
    case TradeGridKind::Order:
        PostNotify(UM_GRID_DBLCLK, static_cast<platform::WPARAM>(col), static_cast<platform::LPARAM>(row));
        break;
    default: break;
    }
}

void CTradeListGrid::OnRowChange(int oldRow, int newRow)
{
    PostNotify(UM_GRID_ROW_CHANGED, static_cast<platform::WPARAM>(oldRow), static_cast<platform::LPARAM>(newRow));
}

int CTradeListGrid::OnMenuStart(int, int, int section)
{
    return section == gridkit::SectionGrid ? 1 : 0;
}

void CTradeListGrid::OnMenuCommand(int, int, int, int item)
{
    if (item == kGridRefreshMenuItem)
        PostNotify(UM_GRID_REFRESH, 0, 0);
}

int CTradeListGrid::OnCellTypeNotify(int typeId, int col, int row, int msg, long param)
{
    // Other cell types, and grids without a check column, keep the control's own handling.
    if (!spec_.checkColumn || typeId != gridkit::CellTypeCheckBox)
        return CUGCtrl::OnCellTypeNotify(typeId, col, row, msg, param);
    if (row >= 0)
        GridCheckOnly(Model(), row);
    // Choosing one row clears the others, so the whole column is redrawn.
    RedrawCol(col);
    return 1;
}

gridkit::COLORREF CTradeListGrid::OnGetDefBackColor(int)
{
    return kGridAreaColor;
}

void GridClearSortArrow(CTradeListGrid& grid)
{
    grid.Sort().ClearArrow(grid.Model());
    grid.RedrawAll();
}

} // namespace trade

/*
 * Gives the transfer grids a common setup and passes row changes, double clicks and refresh
 * commands on as posted messages. The derived grid supplies its columns through SetupColumns,
 * which OnSetup calls in the middle of its work.
 */
#include "quote/CTransferGridBase.h"

#include "quote/QuoteViewMessages.h"
#include "quote/TransferGridModel.h"

namespace quote {

CTransferGridBase::CTransferGridBase(QWidget* parent) : CUGCtrl(parent) {}

CTransferGridBase::~CTransferGridBase() = default;

// The fonts come first because SetupColumns takes their indexes.
void CTransferGridBase::OnSetup()
{
    const int heading = AddFont("宋体", 14, 400);
    const int normal = AddFont("宋体", 12, 400);
    SetDefFont(normal);
    SetupColumns(heading, normal);
    EnableMenu(true);
    AddMenuItem(kRefreshMenuItem, "刷新");
}

void CTransferGridBase::OnReset() { ClearGrid(Model()); }

platform::COLORREF CTransferGridBase::OnGetDefBackColor(int) { return 0; }

void CTransferGridBase::OnRowChange(int oldRow, int newRow)
{
    PostNotify(UM_GRID_ROW_CHANGED, static_cast<platform::WPARAM>(oldRow), newRow);
}

void CTransferGridBase::OnDClicked(int col, int row, const QRect&, const QPoint&, bool)
{
    PostNotify(UM_GRID_DBLCLK, static_cast<platform::WPARAM>(col), row);
}

// A nonzero result lets the menu open, so headings get none.
int CTransferGridBase::OnMenuStart(int, int, int section) { return section == gridkit::SectionGrid ? 1 : 0; }

void CTransferGridBase::OnMenuCommand(int, int, int, int item)
{
    if (item == kRefreshMenuItem)
        PostNotify(UM_GRID_REFRESH, 0, 0);
}

} // namespace quote

#include "quote/CTransferDetailGrid.h"

#include "quote/QuoteViewMessages.h"
#include "quote/TransferGridModel.h"

namespace quote {

CTransferDetailGrid::CTransferDetailGrid(QWidget* parent) : CUGCtrl(parent) {}

CTransferDetailGrid::~CTransferDetailGrid() = default;

void CTransferDetailGrid::OnSetup()
{
    const int heading = AddFont("宋体", 14, 400);
    const int normal = AddFont("宋体", 12, 400);
    SetDefFont(normal);
    SetupDealGrid(Model(), heading, normal);
    EnableMenu(true);
    AddMenuItem(kRefreshMenuItem, "刷新");
}

void CTransferDetailGrid::FitColumns(int width) { quote::FitColumns(Model(), DealMinWidths(), width); }

void CTransferDetailGrid::OnReset() { ClearGrid(Model()); }

platform::COLORREF CTransferDetailGrid::OnGetDefBackColor(int) { return 0; }

void CTransferDetailGrid::OnRowChange(int oldRow, int newRow)
{
    PostNotify(UM_GRID_ROW_CHANGED, static_cast<platform::WPARAM>(oldRow), newRow);
}

void CTransferDetailGrid::OnDClicked(int col, int row, const QRect&, const QPoint&, bool)
{
    PostNotify(UM_GRID_DBLCLK, static_cast<platform::WPARAM>(col), row);
}

int CTransferDetailGrid::OnMenuStart(int, int, int section) { return section == gridkit::SectionGrid ? 1 : 0; }

void CTransferDetailGrid::OnMenuCommand(int, int, int, int item)
{
    if (item == kRefreshMenuItem)
        PostNotify(UM_GRID_REFRESH, 0, 0);
}

} // namespace quote

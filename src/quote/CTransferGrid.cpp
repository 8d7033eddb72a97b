#include "quote/CTransferGrid.h"

#include "quote/QuoteViewMessages.h"
#include "quote/TransferGridModel.h"

namespace quote {

static_assert(kDealButtonStyle == gridkit::ButtonUseCellColors);

CTransferGrid::CTransferGrid(int listIndex, QWidget* parent) : CUGCtrl(parent), m_listIndex(listIndex) {}

CTransferGrid::~CTransferGrid() = default;

void CTransferGrid::OnSetup()
{
    const int heading = AddFont("宋体", 14, 400);
    const int normal = AddFont("宋体", 12, 400);
    SetDefFont(normal);
    SetupIntentGrid(Model(), heading, normal);
    m_buttonType = AddCellType(&m_button);
    EnableMenu(true);
    AddMenuItem(kRefreshMenuItem, "刷新");
}

void CTransferGrid::FitColumns(int width) { quote::FitColumns(Model(), IntentMinWidths(), width); }

void CTransferGrid::OnReset() { ClearGrid(Model()); }

int CTransferGrid::OnCellTypeNotify(int, int, int row, int msg, long)
{
    if (msg == gridkit::NotifyButtonClicked)
        PostNotify(UM_TRANSFER_DEAL_CLICKED, static_cast<platform::WPARAM>(row), m_listIndex == 1 ? 2 : 1);
    return 1;
}

platform::COLORREF CTransferGrid::OnGetDefBackColor(int) { return 0; }

void CTransferGrid::OnRowChange(int oldRow, int newRow)
{
    PostNotify(UM_GRID_ROW_CHANGED, static_cast<platform::WPARAM>(oldRow), newRow);
}

void CTransferGrid::OnDClicked(int col, int row, const QRect&, const QPoint&, bool)
{
    PostNotify(UM_GRID_DBLCLK, static_cast<platform::WPARAM>(col), row);
}

int CTransferGrid::OnMenuStart(int, int, int section) { return section == gridkit::SectionGrid ? 1 : 0; }

void CTransferGrid::OnMenuCommand(int, int, int, int item)
{
    if (item == kRefreshMenuItem)
        PostNotify(UM_GRID_REFRESH, 0, 0);
}

} // namespace quote

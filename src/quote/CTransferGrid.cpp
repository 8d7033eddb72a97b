/*
 * Sets up an intent-order list with its button cell type and turns button clicks into messages for
 * the board.
 */
#include "quote/CTransferGrid.h"

#include "quote/QuoteViewMessages.h"
#include "quote/TransferGridModel.h"

namespace quote {

// The model's style constant must stay equal to the grid kit's flag.
static_assert(kDealButtonStyle == gridkit::ButtonUseCellColors);

CTransferGrid::CTransferGrid(int listIndex, QWidget* parent) : CTransferGridBase(parent), m_listIndex(listIndex) {}

CTransferGrid::~CTransferGrid() = default;

void CTransferGrid::SetupColumns(int headingFont, int normalFont)
{
    SetupIntentGrid(Model(), headingFont, normalFont);
    m_buttonType = AddCellType(&m_button);
}

void CTransferGrid::FitColumns(int width) { quote::FitColumns(Model(), IntentMinWidths(), width); }

int CTransferGrid::OnCellTypeNotify(int, int, int row, int msg, long)
{
    // The message carries a side, not the list index: index 1 becomes 2, and other values become
    // 1.
    if (msg == gridkit::NotifyButtonClicked)
        PostNotify(UM_TRANSFER_DEAL_CLICKED, static_cast<platform::WPARAM>(row), m_listIndex == 1 ? 2 : 1);
    return 1;
}

} // namespace quote

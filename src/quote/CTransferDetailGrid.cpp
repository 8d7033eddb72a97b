/*
 * Applies the deal column layout and minimum widths to the behaviour inherited from
 * CTransferGridBase.
 */
#include "quote/CTransferDetailGrid.h"

#include "quote/TransferGridModel.h"

namespace quote {

CTransferDetailGrid::CTransferDetailGrid(QWidget* parent) : CTransferGridBase(parent) {}

CTransferDetailGrid::~CTransferDetailGrid() = default;

void CTransferDetailGrid::SetupColumns(int headingFont, int normalFont)
{
    SetupDealGrid(Model(), headingFont, normalFont);
}

// The quote:: prefix is needed because this member hides the free function of the same name.
void CTransferDetailGrid::FitColumns(int width) { quote::FitColumns(Model(), DealMinWidths(), width); }

} // namespace quote

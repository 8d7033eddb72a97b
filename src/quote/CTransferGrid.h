#pragma once
// An intent-order list of the transfer board (list index 0 buy, 1 sell):
// six columns, the last a "成交申报" button whose click is posted to the
// board with the row and the side (1 buy, 2 sell), and a "刷新" menu item.
#include "gridkit/UGCellType.h"
#include "quote/CTransferGridBase.h"

namespace quote {

class CTransferGrid : public CTransferGridBase {
    Q_OBJECT
public:
    explicit CTransferGrid(int listIndex = 0, QWidget* parent = nullptr);
    ~CTransferGrid() override;

    void SetListIndex(int index) { m_listIndex = index; }
    int ListIndex() const { return m_listIndex; }
    int ButtonType() const { return m_buttonType; }
    // Spreads `width` over the columns (the board passes its width less 20).
    void FitColumns(int width);

    int OnCellTypeNotify(int typeId, int col, int row, int msg, long param) override;

protected:
    void SetupColumns(int headingFont, int normalFont) override;
    int OnCanSizeTopHdg() override { return 0; }
    int OnCanSizeSideHdg() override { return 0; }

private:
    int m_listIndex;
    gridkit::CUGButtonType m_button;
    int m_buttonType = 0;
};

} // namespace quote

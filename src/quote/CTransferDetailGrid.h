#pragma once
// The deal details of the transfer board: five columns (time, price,
// quantity, masked buyer and seller), oldest deal first, a "刷新" menu item.
#include "quote/CTransferGridBase.h"

namespace quote {

class CTransferDetailGrid : public CTransferGridBase {
    Q_OBJECT
public:
    explicit CTransferDetailGrid(QWidget* parent = nullptr);
    ~CTransferDetailGrid() override;

    void FitColumns(int width);

protected:
    void SetupColumns(int headingFont, int normalFont) override;
};

} // namespace quote

#pragma once
// The deal details of the transfer board: five columns (time, price,
// quantity, masked buyer and seller), oldest deal first, a "刷新" menu item.
#include "gridkit/UGCtrl.h"

namespace quote {

class CTransferDetailGrid : public gridkit::CUGCtrl {
    Q_OBJECT
public:
    explicit CTransferDetailGrid(QWidget* parent = nullptr);
    ~CTransferDetailGrid() override;

    void FitColumns(int width);

    void OnReset() override;
    platform::COLORREF OnGetDefBackColor(int section) override;

protected:
    void OnSetup() override;
    void OnRowChange(int oldRow, int newRow) override;
    void OnDClicked(int col, int row, const QRect& rect, const QPoint& point, bool processed) override;
    int OnMenuStart(int col, int row, int section) override;
    void OnMenuCommand(int col, int row, int section, int item) override;
};

} // namespace quote

#pragma once
// What the grids of the transfer board share: their fonts, a "刷新" menu item
// on the cells, and the row change, double click and refresh they post to
// the board. A grid fills in its own columns.
#include "gridkit/UGCtrl.h"

namespace quote {

class CTransferGridBase : public gridkit::CUGCtrl {
public:
    ~CTransferGridBase() override;

    void OnReset() override;
    platform::COLORREF OnGetDefBackColor(int section) override;

protected:
    explicit CTransferGridBase(QWidget* parent);

    // The columns, between the fonts and the menu.
    virtual void SetupColumns(int headingFont, int normalFont) = 0;

    void OnSetup() override;
    void OnRowChange(int oldRow, int newRow) override;
    void OnDClicked(int col, int row, const QRect& rect, const QPoint& point, bool processed) override;
    int OnMenuStart(int col, int row, int section) override;
    void OnMenuCommand(int col, int row, int section, int item) override;
};

} // namespace quote

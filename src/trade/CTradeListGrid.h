#pragma once
// One grid for every trading list, set up from its column table: heading
// sort on the mouse going down (the summary row stays last), single-choice
// check boxes where the table has them, and the grid's notifications posted
// to its view. The six list grids are this grid with their own tables.
#include "gridkit/UGCtrl.h"
#include "gridkit/UGCellType.h"
#include "trade/TradeGridRules.h"
#include "trade/TradeGridSpec.h"

namespace trade {

class CTradeListGrid : public gridkit::CUGCtrl {
    Q_OBJECT
public:
    explicit CTradeListGrid(TradeGridKind kind, QWidget* parent = nullptr);

    const TradeGridSpec& Spec() const { return spec_; }
    const TradeGridSort& Sort() const { return sort_; }

    // Every row deleted (last first) and the sort arrow removed.
    void OnReset() override;
    int OnSortEvaluate(const gridkit::CUGCell* a, const gridkit::CUGCell* b, int flags) override;
    int OnCellTypeNotify(int typeId, int col, int row, int msg, long param) override;
    gridkit::COLORREF OnGetDefBackColor(int section) override;

    // The heading press of column c, as a mouse press would do it.
    void PressHeading(int c);

protected:
    void OnSetup() override;
    void OnTH_LClicked(int col, int row, int updn, const QRect& rect, const QPoint& point, bool processed) override;
    void OnDClicked(int col, int row, const QRect& rect, const QPoint& point, bool processed) override;
    void OnRowChange(int oldRow, int newRow) override;
    int OnMenuStart(int col, int row, int section) override;
    void OnMenuCommand(int col, int row, int section, int item) override;

private:
    const TradeGridSpec& spec_;
    TradeGridSort sort_;
    gridkit::CUGSortArrowType arrow_;
};

// GridClearSortArrow and the helpers of the views, on a grid widget.
void GridClearSortArrow(CTradeListGrid& grid);

// The six lists' grids by the names the views use.
#define VELMORA_TRADE_GRID(Name, Kind)                                                                               \
    class Name : public CTradeListGrid {                                                                             \
    public:                                                                                                          \
        explicit Name(QWidget* parent = nullptr) : CTradeListGrid(TradeGridKind::Kind, parent) {}                   \
    };
VELMORA_TRADE_GRID(CBargainHistoryPGrid, BargainHistory)
VELMORA_TRADE_GRID(CBargainPGrid, Bargain)
VELMORA_TRADE_GRID(CConsignPGrid, Consign)
VELMORA_TRADE_GRID(CConsignPWithdrawGrid, ConsignWithdraw)
VELMORA_TRADE_GRID(COrderPGrid, Order)
VELMORA_TRADE_GRID(CPurchaseOrderGrid, PurchaseOrder)
#undef VELMORA_TRADE_GRID

} // namespace trade

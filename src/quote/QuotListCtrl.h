#pragma once
// The grid of the quotation board: one row per commodity, one column per
// visible entry of the column table, black cells, prices coloured against
// the previous close and a one-second blue flash on every changed number.
// The cell rules live in QuotListModel; this window adds fonts, the tab,
// the flash timer, measuring and the mouse and keys.
//
// Call SetColumnTable before CreateGrid; then GridSetNotifyWnd(list, board).
#include "gridkit/UGCtrl.h"
#include "quote/QuotListModel.h"

namespace quote {

class QuotListCtrl : public gridkit::CUGCtrl {
    Q_OBJECT
public:
    static constexpr unsigned kFlashTimer = 0;

    explicit QuotListCtrl(QWidget* parent = nullptr);
    ~QuotListCtrl() override;

    void SetColumnTable(const QuotaColumnTable* table) { m_list.SetColumnTable(table); }
    void SetMarket(std::string market) { m_list.SetMarket(std::move(market)); }
    void UpdateFromMap(const QuoteMap& map, bool newerOnly) { m_list.UpdateFromMap(map, newerOnly); }
    void FillRow(int row, const QuoteRecord& record, bool flash) { m_list.FillRow(row, record, flash); }
    void UpdateRowByCode(std::string_view code, int keyCol, const QuoteRecord& record)
    {
        m_list.UpdateRowByCode(code, keyCol, record);
    }
    int GetRowRecord(int row, QuoteRecord* out) const { return m_list.GetRowRecord(row, out); }
    void SelectRow(int row) { m_list.SelectRow(row); }
    bool IsRowVisible(std::string_view code) const { return m_list.IsRowVisible(code); }

    QuotListModel& List() { return m_list; }
    const QuotListModel& List() const { return m_list; }

    // Widths of columns a..b from their minimum and their widest cell over
    // up to n rows, within the client width less the vertical bar.
    void BestFit(int fromCol, int toCol, int maxRows, int flags) override;

protected:
    void OnSetup() override;
    void OnSheetSetup(int sheet) override;
    void OnLClicked(int col, int row, int updn, const QRect& rect, const QPoint& point, bool processed) override;
    void OnDClicked(int col, int row, const QRect& rect, const QPoint& point, bool processed) override;
    void OnKeyDown(int* vcKey, bool processed) override;
    void OnTabSelected(long id) override;
    platform::COLORREF OnGetDefBackColor(int section) override;
    void OnDrawFocusRect(QPainter* p, const QRect& rect) override;
    void OnSize(int cx, int cy) override;
    void OnTimer(unsigned id) override;

private:
    QuotListModel m_list;
    int m_headingFont = -1;
};

} // namespace quote

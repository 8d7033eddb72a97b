/*
 * The window side of the quotation list: it feeds clicks, keys, tab changes and timer ticks to the
 * list model, and gives the model callbacks for posting, column fitting and moving the current
 * cell. Setup supplies the fonts, and the heading font made in OnSetup must exist before
 * OnSheetSetup hands it on.
 */
#include "quote/QuotListCtrl.h"

#include "quote/QuoteViewMessages.h"

#include <algorithm>

namespace quote {

QuotListCtrl::QuotListCtrl(QWidget* parent) : CUGCtrl(parent), m_list(Model())
{
    m_list.SetPost([this](unsigned msg, platform::WPARAM w, platform::LPARAM l) { PostNotify(msg, w, l); });
    m_list.SetBestFit([this] { BestFit(0, GetNumberCols() - 1, GetNumberRows(), gridkit::BestFitDefault); });
    m_list.SetGotoCell([this](int col, int row) { GotoCell(col, row); });
}

QuotListCtrl::~QuotListCtrl() = default;

void QuotListCtrl::OnSetup()
{
    const int normal = AddFont("宋体", 16, 400);
    m_headingFont = AddFont("宋体", 18, 700);
    SetDefFont(normal);
    m_list.SetupDefaults(normal);
    SetMultiSelectMode(false);
    AddTab("行情汇总", 0);
    SetTimer(kFlashTimer, 1000);
}

void QuotListCtrl::OnSheetSetup(int)
{
    m_list.SetupSheet(m_headingFont);
}

void QuotListCtrl::BestFit(int fromCol, int toCol, int maxRows, int)
{
    fromCol = std::max(0, fromCol);
    toCol = std::min(toCol, GetNumberCols() - 1);
    const int rows = std::min(maxRows, GetNumberRows());
    const std::vector<int>& mins = m_list.MinWidths();
    // The stored minimums are used just when they reach toCol; otherwise each column starts from
    // 3.
    const bool haveMins = toCol < static_cast<int>(mins.size());
    int available = width() - GetVScrollWidth();
    // Before the control has been laid out its width is 0, so 300 stands in for the space.
    if (width() == 0)
        available = 300;
    for (int c = fromCol; c <= toCol; ++c) {
        int need = haveMins ? mins[static_cast<size_t>(c)] : 3;
        for (int r = 0; r < rows; ++r)
            need = std::max(need, GetCellBestSize(c, r).width());
        SetColWidth(c, QuotListModel::FittedWidth(need, available));
    }
}

void QuotListCtrl::OnLClicked(int, int row, int updn, const QRect&, const QPoint&, bool)
{
    if (updn == 1 && row >= 0)
        m_list.Clicked(row);
}

void QuotListCtrl::OnDClicked(int col, int row, const QRect&, const QPoint&, bool)
{
    if (row >= 0)
        m_list.DoubleClicked(col, row);
}

void QuotListCtrl::OnKeyDown(int* vcKey, bool)
{
    // KeyDown returns true for the up and down arrows alone; their code is zeroed for the caller,
    // other keys pass unchanged.
    if (vcKey != nullptr && m_list.KeyDown(*vcKey))
        *vcKey = 0;
}

void QuotListCtrl::OnTabSelected(long id)
{
    OnSize(width(), height()); // the tab bar's width follows the client width
    m_list.TabSelected(id);
}

platform::COLORREF QuotListCtrl::OnGetDefBackColor(int) { return 0; }

void QuotListCtrl::OnDrawFocusRect(QPainter*, const QRect&) {}

void QuotListCtrl::OnSize(int cx, int)
{
    // The earlier paint mode is put back, not forced on, so a resize inside a suspended update
    // doesn't start painting. The tab width is a third of the client width but at least 75: 900
    // gives 300, 150 gives 75.
    const bool paint = GetPaintMode();
    SetPaintMode(false);
    SetTabWidth(std::max(75, cx / 3));
    SetSH_Width(0);
    SetPaintMode(paint);
}

void QuotListCtrl::OnTimer(unsigned id)
{
    if (id == kFlashTimer)
        m_list.FlashTick();
}

} // namespace quote

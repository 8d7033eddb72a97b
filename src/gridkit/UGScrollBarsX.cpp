/*
 * Skinned bars over CXeScrollBar, tied to the grid by the same link as the plain ones. Each
 * scrollMessage is reported to the grid, and SyncWithGrid writes range, page and position back
 * when they changed. The bar is set to report only, so that write is what moves it.
 */
#include "gridkit/UGScrollBarsX.h"

#include "gridkit/UGCtrl.h"

namespace gridkit {
namespace {

void ApplyClassic(CXeScrollBarBase& bar, const ScrollBarInfo& info)
{
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    si.nMin = info.min;
    // The full range is passed with the page beside it, whereas the plain bars subtract the page
    // themselves.
    si.nMax = info.max;
    // nPage is unsigned: a page of -1 would otherwise become 4294967295.
    si.nPage = static_cast<uint32_t>(info.page < 0 ? 0 : info.page);
    si.nPos = info.pos;
    bar.SetScrollInfo(si, true);
}

} // namespace

CUGScrollX::CUGScrollX(CUGCtrl* grid, Qt::Orientation orientation, const char* name, int id)
    : CXeScrollBar(orientation, nullptr), m_link(grid, orientation == Qt::Vertical)
{
    setObjectName(name);
    Create(orientation == Qt::Vertical, true, QRect(), grid, id);
    SetReportOnly(true); // the grid moves the bar
    setFocusPolicy(Qt::NoFocus);
    connect(this, &CXeScrollBarBase::scrollMessage, this, [this](int code, int pos) { m_link.Report(code, pos); });
}

void CUGScrollX::SyncWithGrid()
{
    if (m_link.Sync())
        ApplyClassic(*this, m_link.Info());
}

bool CUGScrollX::event(QEvent* e) { return m_link.Event(this, e) || CXeScrollBar::event(e); }

bool CUGScrollX::OnRButtonDown(const QPoint& pos) { return m_link.ContextMenu(mapToGlobal(pos)); }

CUGVScrollX::CUGVScrollX(CUGCtrl* grid) : CUGScrollX(grid, Qt::Vertical, "CUGVScrollX", kVScrollId) {}

CUGHScrollX::CUGHScrollX(CUGCtrl* grid) : CUGScrollX(grid, Qt::Horizontal, "CUGHScrollX", kHScrollId) {}

bool CreateSkinnedScrollBars(CUGCtrl* grid, IUGScrollBar** vBar, IUGScrollBar** hBar)
{
    *vBar = new CUGVScrollX(grid); // children of the grid, which deletes them
    *hBar = new CUGHScrollX(grid);
    return true;
}

} // namespace gridkit

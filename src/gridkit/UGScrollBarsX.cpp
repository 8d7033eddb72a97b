#include "gridkit/UGScrollBarsX.h"

#include "gridkit/UGCtrl.h"
#include "gridkit/UGScrollBars.h"

namespace gridkit {
namespace {

void ApplyClassic(CXeScrollBarBase& bar, const ScrollBarInfo& info)
{
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    si.nMin = info.min;
    si.nMax = info.max;
    si.nPage = static_cast<uint32_t>(info.page < 0 ? 0 : info.page);
    si.nPos = info.pos;
    bar.SetScrollInfo(si, true);
}

} // namespace

CUGVScrollX::CUGVScrollX(CUGCtrl* grid)
    : CXeScrollBar(Qt::Vertical, nullptr), m_grid(grid), m_toolTips(grid->GetVScrollHints())
{
    setObjectName("CUGVScrollX");
    Create(true, true, QRect(), grid, kVScrollId);
    SetReportOnly(true); // the grid moves the bar
    setFocusPolicy(Qt::NoFocus);
    connect(this, &CXeScrollBarBase::scrollMessage, this, [this](int code, int pos) { m_grid->OnVScroll(code, pos); });
}

void CUGVScrollX::SyncWithGrid()
{
    if (GridScrolling::SyncVertical(*m_grid, m_sync, m_info))
        ApplyClassic(*this, m_info);
}

void CUGVScrollX::Scroll(int code, int pos)
{
    GridScrolling::ScrollVertical(*m_grid, m_sync, code, pos, this, &m_hintRow);
}

bool CUGVScrollX::event(QEvent* e)
{
    return GridScrolling::BarEvent(*m_grid, this, SectionVScroll, m_toolTips, e) || CXeScrollBar::event(e);
}

bool CUGVScrollX::OnRButtonDown(const QPoint& pos)
{
    if (!m_grid->IsMenuEnabled())
        return false;
    m_grid->StartMenu(-1, -1, SectionVScroll, mapToGlobal(pos));
    return true;
}

CUGHScrollX::CUGHScrollX(CUGCtrl* grid)
    : CXeScrollBar(Qt::Horizontal, nullptr), m_grid(grid), m_toolTips(grid->GetHScrollHints())
{
    setObjectName("CUGHScrollX");
    Create(false, true, QRect(), grid, kHScrollId);
    SetReportOnly(true);
    setFocusPolicy(Qt::NoFocus);
    connect(this, &CXeScrollBarBase::scrollMessage, this, [this](int code, int pos) { m_grid->OnHScroll(code, pos); });
}

void CUGHScrollX::SyncWithGrid()
{
    if (GridScrolling::SyncHorizontal(*m_grid, m_sync, m_info))
        ApplyClassic(*this, m_info);
}

bool CUGHScrollX::event(QEvent* e)
{
    return GridScrolling::BarEvent(*m_grid, this, SectionHScroll, m_toolTips, e) || CXeScrollBar::event(e);
}

bool CUGHScrollX::OnRButtonDown(const QPoint& pos)
{
    if (!m_grid->IsMenuEnabled())
        return false;
    m_grid->StartMenu(-1, -1, SectionHScroll, mapToGlobal(pos));
    return true;
}

bool CreateSkinnedScrollBars(CUGCtrl* grid, IUGScrollBar** vBar, IUGScrollBar** hBar)
{
    *vBar = new CUGVScrollX(grid); // children of the grid, which deletes them
    *hBar = new CUGHScrollX(grid);
    return true;
}

} // namespace gridkit

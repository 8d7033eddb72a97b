#include "gridkit/UGScrollBars.h"

#include "gridkit/UGCtrl.h"

#include <QCursor>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QToolTip>

#include <algorithm>

namespace gridkit {

namespace GridScrolling {

bool SyncVertical(CUGCtrl& grid, VScrollSync& sync, ScrollBarInfo& info)
{
    if (!grid.IsCreated())
        return false;
    VScrollSync::Grid g;
    g.rows = grid.GetNumberRows();
    g.mode = grid.GetVScrollMode();
    g.firstScrollRow = 0;
    g.topRow = grid.GetTopRow();
    const QWidget* area = grid.GetGridWidget();
    g.visibleHeight = area ? area->height() - grid.GetTH_Height() : 0;
    g.defRowHeight = grid.GetDefRowHeight();
    const int oldTop = sync.TopRow();
    const bool changed = sync.Sync(g, &info);
    if (oldTop >= 0 && oldTop != g.topRow)
        grid.OnViewMoved(SB_VERT, oldTop, g.topRow);
    return changed;
}

bool SyncHorizontal(CUGCtrl& grid, HScrollSync& sync, ScrollBarInfo& info)
{
    if (!grid.IsCreated())
        return false;
    HScrollSync::Grid g;
    g.cols = grid.GetNumberCols();
    g.firstScrollCol = grid.GetLockedColumns();
    g.leftCol = grid.GetLeftCol();
    int locked = grid.GetSH_Width();
    for (int c = 0; c < g.firstScrollCol; ++c)
        locked += grid.GetColWidth(c);
    const QWidget* area = grid.GetGridWidget();
    g.width = area ? area->width() - locked : 0;
    g.defColWidth = grid.Model().GetDefColWidth();
    const int oldLeft = sync.LeftCol();
    const bool changed = sync.Sync(g, &info);
    if (oldLeft >= 0 && oldLeft != g.leftCol)
        grid.OnViewMoved(SB_HORZ, oldLeft, g.leftCol);
    return changed;
}

void ScrollVertical(CUGCtrl& grid, const VScrollSync& sync, int code, int pos, const QWidget* bar, int* hintRow)
{
    if (QWidget* area = grid.GetGridWidget(); area && !area->hasFocus())
        grid.SetGridFocus();
    const int top = grid.GetTopRow();
    const int page = std::max(1, grid.GetVisibleRowCount());
    switch (code) {
    case ScrollLineUp: grid.SetTopRow(top - 1); break;
    case ScrollLineDown: grid.SetTopRow(top + 1); break;
    case ScrollPageUp: grid.SetTopRow(top - page); break;
    case ScrollPageDown: grid.SetTopRow(top + page); break;
    case ScrollTop: grid.SetTopRow(0); break;
    case ScrollBottom: grid.SetTopRow(grid.GetNumberRows()); break;
    case ScrollThumbPosition:
        if (grid.GetVScrollHints())
            grid.HideScrollHint();
        grid.SetTopRow(sync.RowForPosition(pos));
        break;
    case ScrollThumbTrack: {
        const int row = sync.RowForPosition(pos);
        if (grid.GetVScrollMode() == VScrollTracking)
            grid.SetTopRow(row);
        *hintRow = row; // no rows are locked above the scrolling ones
        std::string text;
        if (grid.GetVScrollHints() && bar && grid.OnVScrollHint(*hintRow, &text))
            grid.ShowScrollHint(text, bar, grid.mapFromGlobal(QCursor::pos()).y());
        break;
    }
    default: break;
    }
    // The row heading is repainted with the rows whenever the top row moves.
}

bool BarEvent(CUGCtrl& grid, QWidget* bar, int section, bool toolTips, QEvent* event)
{
    switch (event->type()) {
    case QEvent::ToolTip: {
        if (!toolTips)
            return false;
        std::string text;
        const bool vertical = section == SectionVScroll;
        const int shown = vertical ? grid.OnVScrollHint(grid.GetTopRow(), &text)
                                   : grid.OnHScrollHint(grid.GetLeftCol(), &text);
        auto* help = static_cast<QHelpEvent*>(event);
        if (shown && !text.empty())
            QToolTip::showText(help->globalPos(), QString::fromStdString(text), bar);
        else
            QToolTip::hideText();
        return true;
    }
    case QEvent::QueryWhatsThis: // the help hit test: is there help here?
        event->setAccepted(grid.OnGetHelpContext(section) != 0);
        return true;
    case QEvent::WhatsThis:
        grid.ShowSectionHelp(section);
        return true;
    case QEvent::KeyPress:
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_F1 && grid.ShowSectionHelp(section))
            return true;
        return false;
    default: return false;
    }
}

} // namespace GridScrolling

namespace {

// Positions min .. max - page + 1 on a QScrollBar.
void ApplyInfo(QScrollBar& bar, const ScrollBarInfo& info)
{
    const int page = std::max(1, info.page);
    bar.setRange(info.min, std::max(info.min, info.max - page + 1));
    bar.setPageStep(page);
    bar.setSingleStep(1);
    bar.setValue(info.pos);
}

int CodeOfAction(int action, bool* known)
{
    *known = true;
    switch (action) {
    case QAbstractSlider::SliderSingleStepSub: return ScrollLineUp;
    case QAbstractSlider::SliderSingleStepAdd: return ScrollLineDown;
    case QAbstractSlider::SliderPageStepSub: return ScrollPageUp;
    case QAbstractSlider::SliderPageStepAdd: return ScrollPageDown;
    case QAbstractSlider::SliderToMinimum: return ScrollTop;
    case QAbstractSlider::SliderToMaximum: return ScrollBottom;
    case QAbstractSlider::SliderMove: return ScrollThumbTrack;
    default: *known = false; return ScrollEnd;
    }
}

} // namespace

// ------------------------------------------------------------------ vertical

CUGVScroll::CUGVScroll(CUGCtrl* grid)
    : QScrollBar(Qt::Vertical, grid), m_grid(grid), m_toolTips(grid->GetVScrollHints())
{
    setObjectName("CUGVScroll");
    setFocusPolicy(Qt::NoFocus);
    setContextMenuPolicy(Qt::PreventContextMenu);
    connect(this, &QAbstractSlider::actionTriggered, this, &CUGVScroll::OnAction);
    connect(this, &QAbstractSlider::sliderReleased, this, [this] {
        m_grid->OnVScroll(ScrollThumbPosition, sliderPosition());
        m_grid->OnVScroll(ScrollEnd, 0);
        Apply();
    });
}

void CUGVScroll::OnAction(int action)
{
    if (m_applying)
        return;
    bool known = false;
    const int code = CodeOfAction(action, &known);
    if (!known)
        return;
    m_grid->OnVScroll(code, sliderPosition());
    // The slider moves itself after this signal; the grid's position wins.
    QMetaObject::invokeMethod(this, &CUGVScroll::Apply, Qt::QueuedConnection);
}

void CUGVScroll::Scroll(int code, int pos)
{
    GridScrolling::ScrollVertical(*m_grid, m_sync, code, pos, this, &m_hintRow);
}

bool CUGVScroll::event(QEvent* e)
{
    return GridScrolling::BarEvent(*m_grid, this, SectionVScroll, m_toolTips, e) || QScrollBar::event(e);
}

void CUGVScroll::SyncWithGrid()
{
    if (GridScrolling::SyncVertical(*m_grid, m_sync, m_info))
        Apply();
}

void CUGVScroll::Apply()
{
    if (isSliderDown())
        return;
    m_applying = true;
    ApplyInfo(*this, m_info);
    m_applying = false;
}

void CUGVScroll::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::RightButton) {
        if (m_grid->IsMenuEnabled())
            m_grid->StartMenu(-1, -1, SectionVScroll, e->globalPosition().toPoint());
        return;
    }
    QScrollBar::mousePressEvent(e);
}

// ------------------------------------------------------------------ horizontal

CUGHScroll::CUGHScroll(CUGCtrl* grid)
    : QScrollBar(Qt::Horizontal, grid), m_grid(grid), m_toolTips(grid->GetHScrollHints())
{
    setObjectName("CUGHScroll");
    setFocusPolicy(Qt::NoFocus);
    setContextMenuPolicy(Qt::PreventContextMenu);
    connect(this, &QAbstractSlider::actionTriggered, this, &CUGHScroll::OnAction);
    connect(this, &QAbstractSlider::sliderReleased, this, [this] {
        m_grid->OnHScroll(ScrollThumbPosition, sliderPosition());
        m_grid->OnHScroll(ScrollEnd, 0);
        Apply();
    });
}

void CUGHScroll::OnAction(int action)
{
    if (m_applying)
        return;
    bool known = false;
    const int code = CodeOfAction(action, &known);
    if (!known)
        return;
    m_grid->OnHScroll(code, sliderPosition());
    QMetaObject::invokeMethod(this, &CUGHScroll::Apply, Qt::QueuedConnection);
}

bool CUGHScroll::event(QEvent* e)
{
    return GridScrolling::BarEvent(*m_grid, this, SectionHScroll, m_toolTips, e) || QScrollBar::event(e);
}

void CUGHScroll::SyncWithGrid()
{
    if (GridScrolling::SyncHorizontal(*m_grid, m_sync, m_info))
        Apply();
}

void CUGHScroll::Apply()
{
    if (isSliderDown())
        return;
    m_applying = true;
    ApplyInfo(*this, m_info);
    m_applying = false;
}

void CUGHScroll::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::RightButton) {
        if (m_grid->IsMenuEnabled())
            m_grid->StartMenu(-1, -1, SectionHScroll, e->globalPosition().toPoint());
        return;
    }
    QScrollBar::mousePressEvent(e);
}

} // namespace gridkit

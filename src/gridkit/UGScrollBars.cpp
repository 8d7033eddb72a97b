/*
 * Plain bars over QScrollBar whose position is decided by the grid. An action of the user is
 * translated by CodeOfAction and reported through m_link, after which Apply sets the bar from
 * m_link.Info(). Changes in the grid arrive through SyncWithGrid, which applies them only when
 * Sync saw a difference.
 */
#include "gridkit/UGScrollBars.h"

#include "gridkit/UGCtrl.h"

#include <QMouseEvent>

#include <algorithm>

namespace gridkit {
namespace {

// Positions min .. max - page + 1 on a QScrollBar.
void ApplyInfo(QScrollBar& bar, const ScrollBarInfo& info)
{
    const int page = std::max(1, info.page);
    // The last reachable position shows the last full page: 0 to 99 with page 10 gives 0 to 90. A
    // page larger than the range leaves only info.min.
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

CUGScroll::CUGScroll(CUGCtrl* grid, Qt::Orientation orientation, const char* name)
    : QScrollBar(orientation, grid), m_link(grid, orientation == Qt::Vertical)
{
    setObjectName(name);
    setFocusPolicy(Qt::NoFocus);
    // Keeps QScrollBar's own menu away; right presses reach mousePressEvent, which opens the
    // grid's menu.
    setContextMenuPolicy(Qt::PreventContextMenu);
    connect(this, &QAbstractSlider::actionTriggered, this, &CUGScroll::OnAction);
    connect(this, &QAbstractSlider::sliderReleased, this, [this] {
        // The final position goes out before the end code. Apply then works, as the slider no
        // longer counts as down.
        m_link.Report(ScrollThumbPosition, sliderPosition());
        m_link.Report(ScrollEnd, 0);
        Apply();
    });
}

void CUGScroll::OnAction(int action)
{
    if (m_applying)
        return;
    bool known = false;
    const int code = CodeOfAction(action, &known);
    if (!known)
        return;
    m_link.Report(code, sliderPosition());
    // The slider moves itself after this signal; the grid's position wins.
    QMetaObject::invokeMethod(this, &CUGScroll::Apply, Qt::QueuedConnection);
}

bool CUGScroll::event(QEvent* e) { return m_link.Event(this, e) || QScrollBar::event(e); }

void CUGScroll::SyncWithGrid()
{
    if (m_link.Sync())
        Apply();
}

void CUGScroll::Apply()
{
    // A thumb being dragged is not pulled from under the mouse; the release handler catches up.
    if (isSliderDown())
        return;
    // OnAction ignores actions while this is set, so values coming from the grid are not reported
    // back as scrolling.
    m_applying = true;
    ApplyInfo(*this, m_link.Info());
    m_applying = false;
}

void CUGScroll::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::RightButton) {
        m_link.ContextMenu(e->globalPosition().toPoint());
        return;
    }
    QScrollBar::mousePressEvent(e);
}

CUGVScroll::CUGVScroll(CUGCtrl* grid) : CUGScroll(grid, Qt::Vertical, "CUGVScroll") {}

CUGHScroll::CUGHScroll(CUGCtrl* grid) : CUGScroll(grid, Qt::Horizontal, "CUGHScroll") {}

} // namespace gridkit

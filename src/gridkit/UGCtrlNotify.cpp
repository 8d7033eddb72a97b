// CUGCtrl: the default notifications (sort, reset, cell types), posts to the
// notify window and window timers.
#include "gridkit/UGCtrl.h"

#include <QTimerEvent>

namespace gridkit {

// ---------------------------------------------------------------- sort, reset, notify

bool CUGCtrl::SortBy(int col, int flags)
{
    return m_model.SortBy(col, flags, [this](const CUGCell* a, const CUGCell* b, int f) {
        return OnSortEvaluate(a, b, f);
    });
}

int CUGCtrl::OnSortEvaluate(const CUGCell* a, const CUGCell* b, int flags)
{
    return DefaultCompareCells(a, b, flags);
}

void CUGCtrl::OnReset()
{
    for (int r = GetNumberRows() - 1; r >= 0; --r)
        DeleteRow(r);
}

int CUGCtrl::OnCellTypeNotify(int /*typeId*/, int /*col*/, int /*row*/, int /*msg*/, long /*param*/)
{
    return 0;
}

bool CUGCtrl::PostNotify(unsigned msg, platform::WPARAM wParam, platform::LPARAM lParam) const
{
    if (!m_notifyWnd)
        return false;
    return platform::PostWindowMessage(m_notifyWnd, msg, wParam, lParam);
}

// ---------------------------------------------------------------- timers

bool CUGCtrl::SetTimer(unsigned id, unsigned elapseMs)
{
    return m_timers.SetTimer(id, elapseMs);
}

bool CUGCtrl::KillTimer(unsigned id)
{
    return m_timers.KillTimer(id);
}

void CUGCtrl::timerEvent(QTimerEvent* event)
{
    if (const auto id = m_timers.IdOf(event->timerId())) {
        OnTimer(*id);
        return;
    }
    QWidget::timerEvent(event);
}

} // namespace gridkit

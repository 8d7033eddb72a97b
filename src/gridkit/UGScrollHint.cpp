// The grid's scroll hints and the help of its bars.
#include "gridkit/UGCtrl.h"

#include <QFontMetrics>
#include <QLabel>

#include <algorithm>
#include <mutex>

namespace gridkit {
namespace {

constexpr int kHintMinWidth = 40;
constexpr int kHintPadding = 6;

// Guards the handler inside Help(); take it before each access.
std::mutex g_helpLock;
HelpHandler& Help()
{
    static HelpHandler handler;
    return handler;
}

} // namespace

void SetApplicationHelp(HelpHandler handler)
{
    std::lock_guard guard(g_helpLock);
    Help() = std::move(handler);
}

// Rows count from 0 but are shown from 1, so row 0 reads "1". The return value 1 says there is a
// text to show; on 0 the callers show none.
int CUGCtrl::OnVScrollHint(int row, std::string* text)
{
    *text = std::to_string(row + 1);
    return 1;
}

int CUGCtrl::OnHScrollHint(int col, std::string* text)
{
    *text = std::to_string(col + 1);
    return 1;
}

void CUGCtrl::ShowScrollHint(const std::string& text, const QWidget* bar, int cursorY)
{
    if (!m_created || !bar)
        return;
    // Made on first use and then reused; as a child it is deleted with the grid.
    if (!m_hint) {
        m_hint = new QLabel(this);
        m_hint->setObjectName("ScrollHint");
        m_hint->setFrameShape(QFrame::Box);
        m_hint->setAlignment(Qt::AlignCenter);
        m_hint->setAutoFillBackground(true);
        m_hint->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    m_hint->setText(QString::fromStdString(text));
    const QFontMetrics fm(m_hint->font());
    // A text 20 pixels wide needs 32 with padding and is raised to 40, but never beyond the grid's
    // width.
    const int w = std::min(width(), std::max(kHintMinWidth, fm.horizontalAdvance(m_hint->text()) + 2 * kHintPadding));
    const int h = std::min(height(), fm.height() + kHintPadding);
    // Right edge one pixel left of the bar, centred on the cursor, inside the grid.
    const int barLeft = bar->mapTo(this, QPoint(0, 0)).x();
    const int x = std::clamp(barLeft - 1 - w, 0, std::max(0, width() - w));
    // With height 20 and the cursor at 5 the result would be -5, so it becomes 0. The inner max
    // keeps the upper bound from falling below the lower one, which std::clamp requires.
    const int y = std::clamp(cursorY - h / 2, 0, std::max(0, height() - h));
    m_hint->setGeometry(x, y, w, h);
    m_hint->raise();
    m_hint->show();
}

void CUGCtrl::HideScrollHint()
{
    if (m_hint)
        m_hint->hide();
}

bool CUGCtrl::ShowSectionHelp(int section)
{
    const unsigned context = OnGetHelpContext(section);
    if (context == 0)
        return false;
    // Copied under the lock and called after it is released, so a handler may itself call
    // SetApplicationHelp without a deadlock.
    HelpHandler handler;
    {
        std::lock_guard guard(g_helpLock);
        handler = Help();
    }
    if (!handler)
        return false;
    handler(context);
    return true;
}

} // namespace gridkit

/*
 * Connects one scroll bar with its grid in both directions. Sync collects the grid's counts, sizes
 * and first visible row or column and lets the VScrollSync or HScrollSync in m_sync work out
 * m_info, which the bar then shows. The user's input travels the other way: Report passes a code
 * to the grid's handler, and Scroll turns a vertical code into a new top row. Scroll itself leaves
 * m_info alone; only Sync fills it. Event and ContextMenu serve tool tips, help and the popup menu
 * for the bar's section.
 */
#include "gridkit/UGScrollBarLink.h"

#include "gridkit/UGCtrl.h"

#include <QCursor>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QToolTip>

#include <algorithm>

namespace gridkit {

// The alternative put into m_sync is the only record of the direction, which Vertical() reads
// back. Both branches are converted to the variant type because ?: needs one common type.
UGScrollBarLink::UGScrollBarLink(CUGCtrl* grid, bool vertical)
    : m_grid(grid)
    , m_sync(vertical ? decltype(m_sync)(VScrollSync()) : decltype(m_sync)(HScrollSync()))
    , m_toolTips(vertical ? grid->GetVScrollHints() : grid->GetHScrollHints())
{
}

int UGScrollBarLink::Section() const { return Vertical() ? SectionVScroll : SectionHScroll; }

void UGScrollBarLink::Reset()
{
    // m_info keeps its last values until the next Sync fills it.
    std::visit([](auto& sync) { sync.Reset(); }, m_sync);
}

bool UGScrollBarLink::Sync()
{
    CUGCtrl& grid = *m_grid;
    if (!grid.IsCreated())
        return false;
    const QWidget* area = grid.GetGridWidget();
    if (auto* sync = std::get_if<VScrollSync>(&m_sync)) {
        VScrollSync::Grid g;
        g.rows = grid.GetNumberRows();
        g.mode = grid.GetVScrollMode();
        g.firstScrollRow = 0;
        g.topRow = grid.GetTopRow();
        g.visibleHeight = area ? area->height() - grid.GetTH_Height() : 0;
        g.defRowHeight = grid.GetDefRowHeight();
        // Read before Sync is given the new row. A negative value means there is no earlier row to
        // compare, so the first sync reports no move; going from 4 to 7 reports
        // OnViewMoved(SB_VERT, 4, 7).
        const int oldTop = sync->TopRow();
        const bool changed = sync->Sync(g, &m_info);
        if (oldTop >= 0 && oldTop != g.topRow)
            grid.OnViewMoved(SB_VERT, oldTop, g.topRow);
        return changed;
    }
    auto& sync = std::get<HScrollSync>(m_sync);
    HScrollSync::Grid g;
    g.cols = grid.GetNumberCols();
    g.firstScrollCol = grid.GetLockedColumns();
    g.leftCol = grid.GetLeftCol();
    // Only the scrolling columns count: an area 500 wide with a side width of 40 and locked
    // columns of 60 and 80 leaves 320.
    int locked = grid.GetSH_Width();
    for (int c = 0; c < g.firstScrollCol; ++c)
        locked += grid.GetColWidth(c);
    g.width = area ? area->width() - locked : 0;
    g.defColWidth = grid.Model().GetDefColWidth();
    const int oldLeft = sync.LeftCol();
    const bool changed = sync.Sync(g, &m_info);
    if (oldLeft >= 0 && oldLeft != g.leftCol)
        grid.OnViewMoved(SB_HORZ, oldLeft, g.leftCol);
    return changed;
}

void UGScrollBarLink::Report(int code, int pos) const
{
    if (Vertical())
        m_grid->OnVScroll(code, pos);
    else
        m_grid->OnHScroll(code, pos);
}

void UGScrollBarLink::Scroll(int code, int pos, const QWidget* bar)
{
    const auto* sync = std::get_if<VScrollSync>(&m_sync);
    if (!sync)
        return;
    CUGCtrl& grid = *m_grid;
    if (QWidget* area = grid.GetGridWidget(); area && !area->hasFocus())
        grid.SetGridFocus();
    const int top = grid.GetTopRow();
    // At least one row, so that a page step still moves when no row counts as visible.
    const int page = std::max(1, grid.GetVisibleRowCount());
    switch (code) {
    // Targets are not bounded here: a line up from row 0 asks for -1, and ScrollBottom asks for
    // the row count, one past the last index. Limiting them is left to SetTopRow.
    case ScrollLineUp: grid.SetTopRow(top - 1); break;
    case ScrollLineDown: grid.SetTopRow(top + 1); break;
    case ScrollPageUp: grid.SetTopRow(top - page); break;
    case ScrollPageDown: grid.SetTopRow(top + page); break;
    case ScrollTop: grid.SetTopRow(0); break;
    case ScrollBottom: grid.SetTopRow(grid.GetNumberRows()); break;
    case ScrollThumbPosition:
        if (grid.GetVScrollHints())
            grid.HideScrollHint();
        // Without VScrollTracking this is the first time in a drag that the rows move.
        grid.SetTopRow(sync->RowForPosition(pos));
        break;
    case ScrollThumbTrack: {
        const int row = sync->RowForPosition(pos);
        if (grid.GetVScrollMode() == VScrollTracking)
            grid.SetTopRow(row);
        m_hintRow = row; // no rows are locked above the scrolling ones
        std::string text;
        // The text is only asked for when hints are on and there is a bar to place it beside; a 0
        // from OnVScrollHint suppresses it.
        if (grid.GetVScrollHints() && bar && grid.OnVScrollHint(m_hintRow, &text))
            grid.ShowScrollHint(text, bar, grid.mapFromGlobal(QCursor::pos()).y());
        break;
    }
    default: break;
    }
    // The row heading is repainted with the rows whenever the top row moves.
}

bool UGScrollBarLink::Event(QWidget* bar, QEvent* event) const
{
    CUGCtrl& grid = *m_grid;
    const int section = Section();
    switch (event->type()) {
    case QEvent::ToolTip: {
        if (!m_toolTips)
            return false;
        std::string text;
        const int shown = Vertical() ? grid.OnVScrollHint(grid.GetTopRow(), &text)
                                     : grid.OnHScrollHint(grid.GetLeftCol(), &text);
        auto* help = static_cast<QHelpEvent*>(event);
        // An empty or refused hint takes down a tip still showing, and the event still counts as
        // handled.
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
        // Without help for the section F1 stays unhandled and goes on to the bar's base class.
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_F1 && grid.ShowSectionHelp(section))
            return true;
        return false;
    default: return false;
    }
}

bool UGScrollBarLink::ContextMenu(const QPoint& globalPos) const
{
    if (!m_grid->IsMenuEnabled())
        return false;
    m_grid->StartMenu(-1, -1, Section(), globalPos);
    return true;
}

} // namespace gridkit

#pragma once
// What a grid scroll bar does with its grid, whatever its look and
// direction: range, page and position from the grid (ScrollSync's
// arithmetic), the user's scroll codes to the grid, the grid's vertical
// scroll handling with its thumb-track hint, tool tips, help and the popup
// menu. Each bar class holds one and adds only its look.
#include "gridkit/ScrollSync.h"

#include <variant>

class QEvent;
class QPoint;
class QWidget;

namespace gridkit {

class CUGCtrl;

class UGScrollBarLink {
public:
    // The hint option of the bar's direction is taken now: a bar shows tool
    // tips when it was made with the option on.
    UGScrollBarLink(CUGCtrl* grid, bool vertical);

    bool Vertical() const { return std::holds_alternative<VScrollSync>(m_sync); }
    // SectionVScroll or SectionHScroll.
    int Section() const;
    // Synchronises Info() from the grid; true when it changed. A changed top
    // row or left column is reported to the grid (OnViewMoved).
    bool Sync();
    // Forget what was synchronised: the next sync sets everything again.
    void Reset();
    const ScrollBarInfo& Info() const { return m_info; }
    // A scroll code of the user's (ScrollCode) to the grid's OnVScroll or
    // OnHScroll.
    void Report(int code, int pos) const;
    // The grid's vertical scroll handling for a code `bar` reported;
    // horizontal codes are left to the grid.
    void Scroll(int code, int pos, const QWidget* bar);
    // Tool tips and help of `bar`: true when the event was handled.
    bool Event(QWidget* bar, QEvent* event) const;
    // The right button: the grid's popup menu for the bar's section; false
    // when the grid's menu is off.
    bool ContextMenu(const QPoint& globalPos) const;

private:
    CUGCtrl* m_grid;
    std::variant<VScrollSync, HScrollSync> m_sync;
    ScrollBarInfo m_info;
    bool m_toolTips;
    int m_hintRow = -1; // the row last shown in the thumb-track hint
};

} // namespace gridkit

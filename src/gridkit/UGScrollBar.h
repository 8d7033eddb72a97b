#pragma once
// What the grid needs of a scroll bar, whatever its look: the plain pair
// (CUGVScroll, CUGHScroll) and the skinned pair (CUGVScrollX, CUGHScrollX)
// implement it. A bar reports the user's scrolling to its grid as scroll
// codes (CUGCtrl::OnVScroll / OnHScroll).
#include "gridkit/ScrollSync.h"

class QWidget;

namespace gridkit {

class IUGScrollBar {
public:
    virtual ~IUGScrollBar() = default;
    virtual QWidget* Widget() = 0;
    // Brings range, page and position up to date from the grid.
    virtual void SyncWithGrid() = 0;
    // Forget what was synchronised: the next sync sets everything again.
    virtual void ResetSync() = 0;
    virtual ScrollBarInfo GetInfo() const = 0;
    // The grid's vertical scroll handling for a code the bar reported;
    // horizontal bars leave it to the grid.
    virtual void Scroll(int /*code*/, int /*pos*/) {}
};

} // namespace gridkit

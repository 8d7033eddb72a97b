#pragma once
// The skinned scroll-bar pair, created in place of the plain pair when a
// grid asked for it before creation (CUGCtrl::UseSkinnedScrollBars).
#include "gridkit/UGScrollBar.h"

namespace gridkit {

class CUGCtrl;

// Creates the skinned pair as children of `grid`; false when it cannot, and
// the grid then keeps the plain pair.
bool CreateSkinnedScrollBars(CUGCtrl* grid, IUGScrollBar** vBar, IUGScrollBar** hBar);

} // namespace gridkit

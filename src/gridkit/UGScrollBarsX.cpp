#include "gridkit/UGScrollBarsX.h"

namespace gridkit {

bool CreateSkinnedScrollBars(CUGCtrl*, IUGScrollBar**, IUGScrollBar**)
{
    return false;
}

} // namespace gridkit

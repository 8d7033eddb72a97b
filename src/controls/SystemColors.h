#pragma once
// The few system colours the controls fall back on, fixed so that every
// machine shows the same thing.
#include "platform/QtColor.h"

namespace controls {

enum SystemColor { COLOR_WINDOW, COLOR_WINDOWTEXT, COLOR_BTNFACE, COLOR_GRAYTEXT };

inline platform::COLORREF SysColorRef(SystemColor c)
{
    switch (c) {
    case COLOR_WINDOW: return 0xFFFFFF;
    case COLOR_WINDOWTEXT: return 0x000000;
    case COLOR_BTNFACE: return 0xF0F0F0;
    case COLOR_GRAYTEXT: return 0x6D6D6D;
    }
    return 0;
}

inline QColor SysColor(SystemColor c) { return platform::ToQColor(SysColorRef(c)); }

} // namespace controls

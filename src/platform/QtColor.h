#pragma once
// COLORREF (0x00BBGGRR) <-> QColor: the one conversion every window uses.
#include "platform/Colors.h"

#include <QColor>

namespace platform {

inline QColor ToQColor(COLORREF c)
{
    return QColor(static_cast<int>(GetRValue(c)), static_cast<int>(GetGValue(c)), static_cast<int>(GetBValue(c)));
}

inline COLORREF ToColorRef(const QColor& c)
{
    return RGB(static_cast<unsigned>(c.red()), static_cast<unsigned>(c.green()), static_cast<unsigned>(c.blue()));
}

} // namespace platform

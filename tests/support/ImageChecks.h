#pragma once
// Pixel checks for the screenshot tests.
#include <QColor>
#include <QImage>
#include <QRect>

#include <functional>

// The pixels of area (clipped to the image) for which pred holds.
inline int CountPixels(const QImage& img, const QRect& area, const std::function<bool(QColor)>& pred)
{
    int n = 0;
    const QRect r = area.intersected(img.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            n += pred(img.pixelColor(x, y)) ? 1 : 0;
    return n;
}

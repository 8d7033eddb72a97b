#pragma once
// The program's bitmaps (res/bitmaps), by resource name or number.
#include <QImage>
#include <QString>

namespace controls {

// Path of a bitmap resource: ":/res/bitmaps/<name>.bmp".
QString ResourceBitmapPath(const QString& name);
QString ResourceBitmapPath(int id);
// Null image when there is no such resource.
QImage LoadResourceBitmap(const QString& name);
QImage LoadResourceBitmap(int id);

} // namespace controls

/*
 * Turns a bitmap's name or number into a Qt resource path and loads it; number 130 becomes
 * ":/res/bitmaps/130.bmp".
 */
#include "controls/ResourceBitmaps.h"

namespace controls {

QString ResourceBitmapPath(const QString& name) { return QStringLiteral(":/res/bitmaps/") + name + QStringLiteral(".bmp"); }
QString ResourceBitmapPath(int id) { return ResourceBitmapPath(QString::number(id)); }
QImage LoadResourceBitmap(const QString& name) { return QImage(ResourceBitmapPath(name)); }
QImage LoadResourceBitmap(int id) { return QImage(ResourceBitmapPath(id)); }

} // namespace controls

/*
 * Keeps a bitmap as a QImage together with the bit depth its file declares. Both loads end in
 * LoadBitmapFile, which sets image and depth together, also on failure. CreateRegion depends on
 * that depth, while Draw needs only the image.
 */
#include "controls/CBitmapEx.h"

#include "controls/ResourceBitmaps.h"

#include <QFile>
#include <QPainter>

namespace {

// biBitCount of a BMP file's info header; 0 when it is no BMP.
int BmpBitCount(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray head = f.read(30);
    if (head.size() < 30 || head[0] != 'B' || head[1] != 'M')
        return 0;
    // Low byte first: 24 and 0 give 24. The casts keep a byte above 127 from becoming negative.
    return static_cast<unsigned char>(head[28]) | (static_cast<unsigned char>(head[29]) << 8);
}

} // namespace

bool CBitmapEx::LoadBitmap(int resourceId)
{
    m_resourceId = resourceId;
    return LoadBitmapFile(controls::ResourceBitmapPath(resourceId));
}

bool CBitmapEx::LoadBitmapFile(const QString& path)
{
    m_path = path;
    m_image = QImage(path);
    // The depth comes from the file because QImage may hold the pixels in another format. An image
    // that loads but is no BMP gets 0, and so has no region.
    m_bitsPerPixel = m_image.isNull() ? 0 : BmpBitCount(path);
    return !m_image.isNull();
}

bool CBitmapEx::CreateRegion(QRegion* region, platform::COLORREF key) const
{
    if (!region || m_image.isNull() || m_bitsPerPixel != 24)
        return false;
    // RGB32 stores one QRgb per pixel, which is what allows a scan line to be read as a QRgb array
    // below.
    const QImage img = m_image.convertToFormat(QImage::Format_RGB32);
    const QRgb keyRgb = qRgb(static_cast<int>(platform::GetRValue(key)), static_cast<int>(platform::GetGValue(key)),
                             static_cast<int>(platform::GetBValue(key)));
    QRegion r(0, 0, img.width(), img.height());
    for (int y = 0; y < img.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        int x = 0;
        while (x < img.width()) {
            // The mask drops the top byte, so only red, green and blue are compared.
            if ((line[x] & 0xFFFFFF) != (keyRgb & 0xFFFFFF)) {
                ++x;
                continue;
            }
            // Key pixels are removed as whole runs, not one by one: with key pixels at x = 3, 4
            // and 5, start is 3, x stops at 6 and a rectangle 3 wide and 1 high is cut out.
            const int start = x;
            while (x < img.width() && (line[x] & 0xFFFFFF) == (keyRgb & 0xFFFFFF))
                ++x;
            r -= QRegion(start, y, x - start, 1);
        }
    }
    *region = r;
    return true;
}

bool CBitmapEx::Draw(QPainter* painter, int x, int y, int width, int height, int srcX, int srcY, int srcWidth, int srcHeight) const
{
    if (!painter || m_image.isNull())
        return false;
    if (srcWidth != 0 && srcHeight != 0) {
        // The painter belongs to the caller, so its hint is saved here and put back after drawing.
        const bool smooth = painter->testRenderHint(QPainter::SmoothPixmapTransform);
        painter->setRenderHint(QPainter::SmoothPixmapTransform, false); // colour on colour
        painter->drawImage(QRect(x, y, width, height), m_image, QRect(srcX, srcY, srcWidth, srcHeight));
        painter->setRenderHint(QPainter::SmoothPixmapTransform, smooth);
    } else {
        // One source size of 0 is enough to get here; the other is then ignored.
        painter->drawImage(QPoint(x, y), m_image, QRect(srcX, srcY, width, height));
    }
    return true;
}

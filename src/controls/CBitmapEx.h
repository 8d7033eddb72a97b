#pragma once
// A bitmap of the program's resources (or a .bmp file): loads it, measures it,
// builds the region of its pixels that are not a key colour, and draws it.
#include "platform/Colors.h"

#include <QImage>
#include <QRegion>
#include <QSize>

class QPainter;

class CBitmapEx {
public:
    CBitmapEx() = default;
    virtual ~CBitmapEx() = default;

    bool LoadBitmap(int resourceId);
    bool LoadBitmapFile(const QString& path);
    QSize GetSize() const { return m_image.isNull() ? QSize(0, 0) : m_image.size(); }
    bool IsLoaded() const { return !m_image.isNull(); }
    int ResourceId() const { return m_resourceId; }
    int FrameCount() const { return m_frameCount; }
    void SetFrameCount(int frames) { m_frameCount = frames; }
    // Bits per pixel as the file stores them (24 for the skins and buttons).
    int BitsPerPixel() const { return m_bitsPerPixel; }
    const QImage& Image() const { return m_image; }

    // The bitmap's rectangle without its pixels of the key colour; false (and
    // no region) unless the bitmap is a 24-bit one.
    bool CreateRegion(QRegion* region, platform::COLORREF key) const;
    // Stretches the source rectangle over the target when both source sizes
    // are non-zero, else copies width x height from the source point.
    bool Draw(QPainter* painter, int x, int y, int width, int height, int srcX, int srcY, int srcWidth, int srcHeight) const;

private:
    QImage m_image;
    QString m_path;
    int m_resourceId = -1;
    int m_frameCount = 5;
    int m_bitsPerPixel = 0;
};

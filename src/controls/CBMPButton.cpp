/*
 * Loads a strip of frames, sizes the button to one frame and masks it by the key colour. Both
 * setters drop the old bitmap before loading, so after a failed load nothing is painted; on
 * success Apply takes ownership of the new one.
 */
#include "controls/CBMPButton.h"

#include <QPainter>

CBMPButton::CBMPButton(QWidget* parent) : CButtonEx(parent) {}
CBMPButton::~CBMPButton() = default;

bool CBMPButton::SetBitmap(int resourceId, int frames)
{
    // The m_bitmap test lets an id whose load failed be tried again.
    if (resourceId == m_resourceId && m_bitmap)
        return true;
    m_bitmap.reset();
    m_resourceId = resourceId;
    auto bitmap = std::make_unique<CBitmapEx>();
    if (!bitmap->LoadBitmap(resourceId))
        return false;
    return Apply(std::move(bitmap), frames);
}

bool CBMPButton::SetBitmapFile(const QString& path, int frames)
{
    m_bitmap.reset();
    // Forgetting the id makes a later SetBitmap load its resource again instead of returning
    // early.
    m_resourceId = 0;
    auto bitmap = std::make_unique<CBitmapEx>();
    if (!bitmap->LoadBitmapFile(path))
        return false;
    return Apply(std::move(bitmap), frames);
}

bool CBMPButton::Apply(std::unique_ptr<CBitmapEx> bitmap, int frames)
{
    // At least 1, as it divides the width below: a strip 200 wide with 4 frames makes a button 50
    // wide.
    m_frameCount = frames > 0 ? frames : 1;
    m_bitmap = std::move(bitmap);
    const QSize size = m_bitmap->GetSize();
    const QRect firstFrame(0, 0, size.width() / m_frameCount, size.height());
    resize(firstFrame.size());
    QRegion region;
    // The region spans the whole strip, so it is cut to the first frame. Without a region the
    // button stays rectangular.
    if (m_bitmap->CreateRegion(&region, kKeyColor))
        setMask(region.intersected(firstFrame));
    else
        clearMask();
    repaint();
    return true;
}

void CBMPButton::paintEvent(QPaintEvent*)
{
    if (!m_bitmap)
        return;
    QPainter painter(this);
    if (!mask().isEmpty())
        painter.setClipRegion(mask());
    // Source sizes of 0 make Draw copy unscaled: the button's own width and height from the
    // strip's origin, which is the first frame.
    m_bitmap->Draw(&painter, 0, 0, width(), height(), 0, 0, 0, 0);
}

#pragma once
// A button drawn from a bitmap, shaped by it: the bitmap's magenta (0xFF00FF)
// pixels are cut out of the button, so what lies behind shows through.
#include "controls/CBitmapEx.h"
#include "controls/CButtonEx.h"

#include <memory>

class CBMPButton : public CButtonEx {
    Q_OBJECT
public:
    static constexpr platform::COLORREF kKeyColor = 0xFF00FF;

    explicit CBMPButton(QWidget* parent = nullptr);
    ~CBMPButton() override;

    // The bitmap resource `resourceId`, `frames` frames side by side; the
    // button takes the first frame's size and shape. False when it does not load.
    bool SetBitmap(int resourceId, int frames);
    // The same from a .bmp file.
    bool SetBitmapFile(const QString& path, int frames);
    const CBitmapEx* Bitmap() const { return m_bitmap.get(); }
    int FrameCount() const { return m_frameCount; }

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    bool Apply(std::unique_ptr<CBitmapEx> bitmap, int frames);
    int m_resourceId = 0;
    std::unique_ptr<CBitmapEx> m_bitmap;
    int m_frameCount = 1;
};

#pragma once
// The skinned scroll bar: CXeScrollBarBase painted from the eight skin
// bitmaps "XSB_H_*" and "XSB_V_*" (normal, hot, pressed, disabled), shared by
// every bar while at least one exists.
#include "controls/CXeScrollBarBase.h"

#include <QImage>

class CXeScrollBar : public CXeScrollBarBase {
    Q_OBJECT
public:
    explicit CXeScrollBar(Qt::Orientation orientation = Qt::Vertical, QWidget* parent = nullptr);
    ~CXeScrollBar() override;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // Skin strip geometry: 78 pixels along the bar, 17 across.
    static constexpr int kStripLength = 78;
    static constexpr int kStripThickness = 17;
    static int InstanceCount();
    static bool SkinLoaded();

protected:
    void DrawScrollBar(QPainter& painter) override;

private:
    void DrawSection(QPainter& painter, const QImage& skin, int srcStart, int srcLength, int dstStart, int dstLength) const;
    void DrawTiled(QPainter& painter, const QImage& skin, int srcStart, int tile, int dstStart, int dstLength) const;
    void DrawThumb(QPainter& painter, const QImage& skin, const QRect& thumb) const;
};

/*
 * Paints the bar by copying sections of a skin image chosen by orientation and part state.
 * DrawScrollBar walks the part rectangles that the base class laid out and passes them to
 * DrawSection, DrawTiled or DrawThumb; the last two also end in DrawSection. The images live in
 * one static struct with a count of live bars: the first constructor loads them and the last
 * destructor empties them, so painting itself loads nothing. If an image is missing, the bar gets
 * a plain palette fill instead.
 */
#include "controls/CXeScrollBar.h"

#include "controls/ResourceBitmaps.h"

#include <QPainter>

namespace {

// [horizontal, vertical][normal, hot, pressed, disabled]
struct Skin {
    int instances = 0;
    QImage bitmaps[2][4];
};

Skin& TheSkin()
{
    static Skin skin; // UI thread only
    return skin;
}

// The result is the second index of Skin::bitmaps, so it must follow the order of the names loaded
// in the constructor.
int StateIndex(CXeScrollBarBase::DrawState state)
{
    switch (state) {
    case CXeScrollBarBase::StateHot: return 1;
    case CXeScrollBarBase::StatePressed: return 2;
    case CXeScrollBarBase::StateDisabled: return 3;
    default: return 0;
    }
}

// Sections along the strip.
constexpr int kArrow1 = 0, kArrowLength = 17;
constexpr int kPage1 = 17, kPage2 = 51, kPageLength = 10;
// Each section starts where the one before it ends: cap 27 to 31, body 31 to 35, grip 35 to 43,
// body 43 to 47, cap 47 to 51. The second arrow ends at 61 + 17 = 78, which is kStripLength.
constexpr int kCapStart = 27, kBody1 = 31, kGrip = 35, kBody2 = 43, kCapEnd = 47;
constexpr int kCap = 4, kBodyTile = 4, kGripLength = 8;
constexpr int kArrow2 = 61;

} // namespace

CXeScrollBar::CXeScrollBar(Qt::Orientation orientation, QWidget* parent) : CXeScrollBarBase(orientation, parent)
{
    Skin& skin = TheSkin();
    // The count rises even if a load fails, so later bars do not try again while another bar
    // exists.
    if (skin.instances++ == 0) {
        static const char* const names[2][4] = {{"XSB_H_Up", "XSB_H_Hot", "XSB_H_Dn", "XSB_H_Dis"},
                                                {"XSB_V_Up", "XSB_V_Hot", "XSB_V_Dn", "XSB_V_Dis"}};
        for (int d = 0; d < 2; ++d)
            for (int s = 0; s < 4; ++s)
                skin.bitmaps[d][s] = controls::LoadResourceBitmap(QString::fromLatin1(names[d][s]));
    }
}

CXeScrollBar::~CXeScrollBar()
{
    Skin& skin = TheSkin();
    // The static struct outlives the bars, so null images are assigned to release the pixels. The
    // next bar counts from 0 again and reloads.
    if (--skin.instances == 0)
        for (auto& direction : skin.bitmaps)
            for (QImage& image : direction)
                image = QImage();
}

int CXeScrollBar::InstanceCount() { return TheSkin().instances; }

// The eight images are tested together, so one missing image turns off the skin for both
// orientations.
bool CXeScrollBar::SkinLoaded()
{
    for (const auto& direction : TheSkin().bitmaps)
        for (const QImage& image : direction)
            if (image.isNull())
                return false;
    return true;
}

QSize CXeScrollBar::sizeHint() const
{
    return orientation() == Qt::Horizontal ? QSize(kStripLength * 2, kStripThickness) : QSize(kStripThickness, kStripLength * 2);
}

QSize CXeScrollBar::minimumSizeHint() const
{
    return orientation() == Qt::Horizontal ? QSize(2 * kArrowLength, kStripThickness) : QSize(kStripThickness, 2 * kArrowLength);
}

// Scales wherever source and target sizes differ: across the bar from kStripThickness to the
// widget's thickness, and along it when an arrow is not kArrowLength long.
void CXeScrollBar::DrawSection(QPainter& painter, const QImage& skin, int srcStart, int srcLength, int dstStart, int dstLength) const
{
    if (dstLength <= 0 || srcLength <= 0)
        return;
    const bool horizontal = IsHorizontal();
    const int thickness = horizontal ? height() : width();
    const QRect src = horizontal ? QRect(srcStart, 0, srcLength, kStripThickness) : QRect(0, srcStart, kStripThickness, srcLength);
    const QRect dst = horizontal ? QRect(dstStart, 0, dstLength, thickness) : QRect(0, dstStart, thickness, dstLength);
    painter.drawImage(dst, skin, src);
}

void CXeScrollBar::DrawTiled(QPainter& painter, const QImage& skin, int srcStart, int tile, int dstStart, int dstLength) const
{
    for (int done = 0; done < dstLength; done += tile) {
        // The last tile is cropped, not squeezed: 25 pixels with a tile of 10 are drawn as 10, 10
        // and 5.
        const int piece = std::min(tile, dstLength - done);
        DrawSection(painter, skin, srcStart, piece, dstStart + done, piece);
    }
}

void CXeScrollBar::DrawThumb(QPainter& painter, const QImage& skin, const QRect& thumb) const
{
    const int start = Along(thumb.topLeft());
    const int length = IsHorizontal() ? thumb.width() : thumb.height();
    // A thumb too short for two full caps is shared between them: 7 pixels give caps of 3 and 4
    // and leave no body.
    const int cap1 = length >= 2 * kCap ? kCap : length / 2;
    const int cap2 = length >= 2 * kCap ? kCap : length - length / 2;
    DrawSection(painter, skin, kCapStart, cap1, start, cap1);
    int at = start + cap1;
    // 16 is two caps plus the grip (4 + 8 + 4). At length 21 the other 5 pixels become bodies of 2
    // and 3, which keeps the grip centred to within a pixel.
    if (length >= 16 && IsGripVisible()) {
        const int body1 = (length - 16) / 2;
        const int body2 = length - 16 - body1;
        DrawTiled(painter, skin, kBody1, kBodyTile, at, body1);
        at += body1;
        DrawSection(painter, skin, kGrip, kGripLength, at, kGripLength);
        at += kGripLength;
        DrawTiled(painter, skin, kBody2, kBodyTile, at, body2);
        at += body2;
    } else {
        const int body = length - cap1 - cap2;
        DrawTiled(painter, skin, kBody1, kBodyTile, at, body);
        at += body;
    }
    DrawSection(painter, skin, kCapEnd, cap2, at, cap2);
}

void CXeScrollBar::DrawScrollBar(QPainter& painter)
{
    const Skin& skin = TheSkin();
    const int direction = IsHorizontal() ? 0 : 1;
    // The base class sets WA_OpaquePaintEvent, so the area must be filled here even without a
    // skin.
    if (!SkinLoaded()) {
        painter.fillRect(rect(), palette().button());
        return;
    }
    for (int p = PartArrow1; p <= PartThumb; ++p) {
        DrawState state = StateNormal;
        const QRect r = GetPartRect(static_cast<Part>(p), &state);
        if (r.isEmpty())
            continue;
        const QImage& image = skin.bitmaps[direction][StateIndex(state)];
        const int start = Along(r.topLeft());
        const int length = IsHorizontal() ? r.width() : r.height();
        switch (p) {
        case PartArrow1: DrawSection(painter, image, kArrow1, kArrowLength, start, length); break;
        case PartArrow2: DrawSection(painter, image, kArrow2, kArrowLength, start, length); break;
        case PartPage1: DrawTiled(painter, image, kPage1, kPageLength, start, length); break;
        case PartPage2: DrawTiled(painter, image, kPage2, kPageLength, start, length); break;
        case PartThumb: DrawThumb(painter, image, r); break;
        default: break;
        }
    }
}

/*
 * Checks two button controls: one that tracks hovering and counts clicks, and one that takes its
 * size and outline from a bitmap. The hover and click tests show real windows and let the event
 * loop run, because the button's state changes through events and over time. The bitmap tests save
 * a generated picture to a temporary folder or load a picture by its resource id, then compare
 * size, mask and bit depth. The controls are widgets, so a QApplication must exist before a test
 * body runs.
 */
#include "controls/CBMPButton.h"
#include "controls/CButtonEx.h"

#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QTemporaryDir>
#include <QtTest/QTest>
#include <gtest/gtest.h>

namespace {

// Polls the condition about every 10 ms while qWait keeps events and timers running; a plain sleep
// would stop the very changes being waited for. The condition is asked once more at the end, so
// one that comes true during the last wait still counts.
bool WaitFor(const std::function<bool()>& done, int ms = 2000)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        QTest::qWait(10);
    return done();
}

// 36 x 18, two frames; the first frame has a magenta left column and a
// magenta pixel at (5, 5); the second frame is all magenta.
QImage TwoFrameImage()
{
    // Without an alpha channel the picture is saved as a 24-bit BMP, the depth at which the shape
    // test expects a mask.
    QImage img(36, 18, QImage::Format_RGB32);
    img.fill(QColor(40, 90, 200));
    for (int y = 0; y < 18; ++y)
        img.setPixelColor(0, y, QColor(255, 0, 255));
    img.setPixelColor(5, 5, QColor(255, 0, 255));
    for (int y = 0; y < 18; ++y)
        for (int x = 18; x < 36; ++x)
            img.setPixelColor(x, y, QColor(255, 0, 255));
    return img;
}

} // namespace

TEST(ButtonEx, HoverEndsWhenTheCursorIsOverAnotherWindowWithoutAMove)
{
    QWidget window;
    auto* layout = new QHBoxLayout(&window);
    auto* button = new CButtonEx(QStringLiteral("下一页"), &window);
    auto* other = new QWidget(&window);
    other->setMinimumSize(60, 30);
    layout->addWidget(button);
    layout->addWidget(other);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(button->cursor().shape(), Qt::PointingHandCursor);

    std::vector<bool> changes;
    QObject::connect(button, &CButtonEx::hoverChanged, [&](bool h) { changes.push_back(h); });
    // Both calls are needed: setPos moves the real cursor, while mouseMove delivers the event that
    // starts the hover.
    QCursor::setPos(button->mapToGlobal(button->rect().center()));
    QTest::mouseMove(button, button->rect().center());
    ASSERT_TRUE(button->IsHovering());
    // Gives the button time to notice a cursor that is elsewhere. If the real cursor had not been
    // moved onto it, the hover could end here.
    QTest::qWait(120);
    EXPECT_TRUE(button->IsHovering()) << "still under the cursor";

    QCursor::setPos(other->mapToGlobal(other->rect().center())); // no move event reaches the button
    ASSERT_TRUE(WaitFor([&] { return !button->IsHovering(); }, 1000));
    // One entry for the start and one for the end: the signal reports changes and is not repeated
    // while the cursor rests.
    EXPECT_EQ(changes, (std::vector<bool>{true, false}));
}

TEST(ButtonEx, DoubleClickCountsAsTwoClicks)
{
    CButtonEx button(QStringLiteral("确定"));
    button.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&button));
    int clicks = 0;
    QObject::connect(&button, &QPushButton::clicked, [&] { ++clicks; });
    // Through the window, as the window system delivers a double click:
    // Press, Release, DblClick, Release.
    QTest::mouseDClick(button.windowHandle(), Qt::LeftButton, {}, button.rect().center());
    EXPECT_EQ(clicks, 2);
}

TEST(BMPButton, TakesTheShapeAndSizeOfTheFirstFrame)
{
    QTemporaryDir dir;
    const QString twoFrames = dir.filePath(QStringLiteral("two.bmp"));
    ASSERT_TRUE(TwoFrameImage().save(twoFrames, "BMP"));
    const QString indexed = dir.filePath(QStringLiteral("eight.bmp"));
    // The same picture with a colour table, so that the depth is the one difference between the
    // two buttons.
    ASSERT_TRUE(TwoFrameImage().convertToFormat(QImage::Format_Indexed8).save(indexed, "BMP"));

    CBMPButton button;
    ASSERT_TRUE(button.SetBitmapFile(twoFrames, 2));
    EXPECT_EQ(button.Bitmap()->BitsPerPixel(), 24);
    // The picture is 36 wide and holds two frames, so one frame is 36 / 2 = 18 wide.
    EXPECT_EQ(button.size(), QSize(18, 18));
    const QRegion mask = button.mask();
    EXPECT_FALSE(mask.contains(QPoint(0, 7))) << "magenta column cut away";
    EXPECT_FALSE(mask.contains(QPoint(5, 5)));
    EXPECT_TRUE(mask.contains(QPoint(6, 5)));
    EXPECT_TRUE(mask.contains(QPoint(17, 17)));
    EXPECT_FALSE(mask.contains(QPoint(20, 5))) << "only the first frame";
    // Column 0 is magenta from top to bottom, so the region starts at x = 1 and is 17 wide. The
    // single hole at (5, 5) does not change the bounding rectangle.
    EXPECT_EQ(mask.boundingRect(), QRect(1, 0, 17, 18));

    CBMPButton flat;
    ASSERT_TRUE(flat.SetBitmapFile(indexed, 2));
    EXPECT_NE(flat.Bitmap()->BitsPerPixel(), 24);
    EXPECT_EQ(flat.size(), QSize(18, 18));
    EXPECT_TRUE(flat.mask().isEmpty()) << "not 24-bit: no region, the button stays rectangular";
}

TEST(BMPButton, ResourceBitmapsLoadOnceAndAMissingOneLeavesNoBitmap)
{
    CBMPButton button;
    ASSERT_TRUE(button.SetBitmap(172, 1));
    EXPECT_EQ(button.size(), QSize(18, 18));
    EXPECT_FALSE(button.mask().contains(QPoint(0, 0))) << "the round button's corner is magenta";
    EXPECT_TRUE(button.mask().contains(QPoint(9, 9)));
    const CBitmapEx* first = button.Bitmap();
    EXPECT_TRUE(button.SetBitmap(172, 1));
    EXPECT_EQ(button.Bitmap(), first) << "the same id again does nothing";
    // A failed load also drops the bitmap shown before, so callers must expect Bitmap() to be null
    // afterwards.
    EXPECT_FALSE(button.SetBitmap(999999, 1));
    EXPECT_EQ(button.Bitmap(), nullptr);

    CBitmapEx none;
    EXPECT_EQ(none.GetSize(), QSize(0, 0));
    EXPECT_EQ(none.ResourceId(), -1);
    EXPECT_EQ(none.FrameCount(), 5);
    QImage target(4, 4, QImage::Format_RGB32);
    QPainter p(&target);
    // A bitmap with nothing loaded refuses to draw and reports it, even with a valid painter.
    EXPECT_FALSE(none.Draw(&p, 0, 0, 4, 4, 0, 0, 0, 0));
    EXPECT_FALSE(button.Bitmap() && button.Bitmap()->Draw(nullptr, 0, 0, 1, 1, 0, 0, 0, 0));
}

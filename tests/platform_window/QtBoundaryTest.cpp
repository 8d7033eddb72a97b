/*
 * Checks the conversions between Windows-style values and Qt ones: colours, GBK text and font
 * heights. Colours and text are sent both ways, so a mistake in one direction shows even if the
 * other is right. The font tests install the face substitutions first, then measure the font that
 * MakeFont returns.
 */
#include "platform/Fonts.h"
#include "platform/QtColor.h"
#include "platform/QtText.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

using namespace platform;

TEST(QtBoundary, ColorRefIsRedInTheLowByte)
{
    // The last case has three different bytes, so a swap of channels cannot hide: 0x123456 gives
    // red 0x56, green 0x34, blue 0x12.
    const struct {
        COLORREF ref;
        QColor color;
    } cases[] = {{0x0000FF, Qt::red}, {0x00FF00, Qt::green}, {0xFF0000, Qt::blue},
                 {0xF0F0F0, QColor(0xF0, 0xF0, 0xF0)}, {0x123456, QColor(0x56, 0x34, 0x12)}};
    for (const auto& c : cases) {
        EXPECT_EQ(ToQColor(c.ref), c.color) << std::hex << c.ref;
        EXPECT_EQ(ToColorRef(c.color), c.ref);
    }
}

TEST(QtBoundary, GbkRoundTripsThroughQString)
{
    const std::string gbk = "\xBB\xE3\xD7\xDC abc"; // 汇总 abc
    EXPECT_EQ(FromGbk(gbk), QStringLiteral("汇总 abc"));
    EXPECT_EQ(ToGbk(QStringLiteral("汇总 abc")), gbk);
    EXPECT_TRUE(FromGbk("").isEmpty());
}

TEST(QtBoundary, SongFaceStandsInForSimSun)
{
    InstallFontSubstitutions();
    const QFont f = MakeFont(QStringLiteral("宋体"), -12, 400);
    EXPECT_EQ(f.pixelSize(), 12);
    EXPECT_EQ(QFontInfo(f).family(), SongFaceName());
}

// A positive height is the whole cell: ascent plus descent fit it, one pixel
// of em more would not, and what is drawn from the top stays inside.
TEST(QtBoundary, PositiveHeightIsTheCellHeight)
{
    // Repeated here so that the test does not depend on another one having run first.
    InstallFontSubstitutions();
    const struct {
        const char* face;
        int height;
    } cases[] = {{"宋体", 12}, {"宋体", 25}, {"Verdana", 25}, {"Arial", 12}, {"Tahoma", 16}, {"宋体", 40}};
    for (const auto& c : cases) {
        const QString face = QString::fromUtf8(c.face);
        SCOPED_TRACE(std::string(c.face) + " " + std::to_string(c.height));
        const QFont f = MakeFont(face, c.height, 400);
        const QFontMetrics m(f);
        EXPECT_LE(m.ascent() + m.descent(), c.height);
        QFont larger = f;
        larger.setPixelSize(f.pixelSize() + 1);
        const QFontMetrics lm(larger);
        EXPECT_GT(lm.ascent() + lm.descent(), c.height);

        // The image is twice the cell height, which leaves room for ink that overflows the cell to
        // be seen and counted.
        QImage img(4 * c.height, 2 * c.height, QImage::Format_RGB32);
        img.fill(Qt::white);
        QPainter p(&img);
        p.setFont(f);
        p.setPen(Qt::black);
        p.drawText(img.rect(), Qt::AlignLeft | Qt::AlignTop, QStringLiteral("Hgjy国"));
        p.end();
        int inside = 0, below = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (qGray(img.pixel(x, y)) < 128)
                    ++(y < c.height ? inside : below);
        // Without this check a font that draws nothing would pass the one below.
        EXPECT_GT(inside, 0);
        EXPECT_EQ(below, 0);
    }
    // A negative height is the em size; 0 leaves the face's own size.
    EXPECT_EQ(MakeFont(QStringLiteral("Verdana"), -25, 400).pixelSize(), 25);
    EXPECT_EQ(MakeFont(QStringLiteral("Verdana"), 0, 400).pixelSize(), QFont(QStringLiteral("Verdana")).pixelSize());
}

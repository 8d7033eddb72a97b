#include "platform/Fonts.h"
#include "platform/QtColor.h"
#include "platform/QtText.h"

#include <QFontInfo>
#include <gtest/gtest.h>

using namespace platform;

TEST(QtBoundary, ColorRefIsRedInTheLowByte)
{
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

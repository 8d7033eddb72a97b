// Renders each control the way a person sees it and keeps the pictures in the
// build's artifacts folder; the checks make sure the pictures hold what they
// should (the skin, the title strip, readable Chinese text).
#include "controls/CBMPButton.h"
#include "controls/CButtonEx.h"
#include "controls/CColorStatic.h"
#include "controls/CNumEdit.h"
#include "controls/CPromptEdit.h"
#include "controls/CXeScrollBar.h"
#include "controls/CxStatic.h"
#include "platform/Fonts.h"
#include "platform/QtColor.h"

#include <QApplication>
#include <QDir>
#include <QFontInfo>
#include <QtTest/QTest>
#include "support/ImageChecks.h"

#include <gtest/gtest.h>

namespace {

// Lightness runs from 0 to 255. The panel's grey has 240 and white has 255, so neither background
// counts as a stroke.
bool Dark(QColor c) { return c.lightness() < 150; }

} // namespace

// Puts the controls on one panel, shows it, saves pictures of the whole and of chosen controls,
// then counts pixels in the whole picture. Lower bounds on the counts, instead of a comparison
// with a stored image, tolerate small differences in font drawing.
TEST(Screenshot, EveryControl)
{
    platform::InstallFontSubstitutions();
    const QString dir = QStringLiteral(VELMORA_ARTIFACTS_DIR);
    ASSERT_TRUE(QDir().mkpath(dir));
    const QFont song = platform::MakeFont(QStringLiteral("宋体"), 12, 400);
    // QFontInfo names the font really in use, not the one asked for, so a fallback font stops the
    // test before a picture is made.
    ASSERT_EQ(QFontInfo(song).family(), platform::SongFaceName());

    QWidget panel;
    panel.setFont(song);
    panel.resize(520, 300);
    panel.setAutoFillBackground(true);
    QPalette pal = panel.palette();
    // The two colour statics use this same grey, and the last check expects it at the corner of
    // the round button, so these values have to change together.
    pal.setColor(QPalette::Window, platform::ToQColor(0xF0F0F0));
    panel.setPalette(pal);

    auto* title = new CxStatic(QStringLiteral("委托下单"), &panel, controls::SS_CENTER | controls::SS_CENTERIMAGE);
    title->setGeometry(0, 0, 520, 25);
    title->SetBitmapFromResource(142);
    title->SetTextColor(0xFFFFFF);
    title->SetFont(QStringLiteral("宋体"), 14, 700);

    auto* caption = new CColorStatic(&panel);
    caption->setGeometry(12, 40, 90, 16);
    caption->SetBackColor(0xF0F0F0);
    caption->SetWindowText(QStringLiteral("可用资金:"));
    auto* money = new CColorStatic(&panel);
    money->setGeometry(104, 40, 120, 16);
    money->SetBackColor(0xF0F0F0);
    // Red is the lowest byte, so 0x0000FF is pure red; the greys and white used elsewhere read the
    // same in either byte order.
    money->SetTextColor(0x0000FF); // red
    money->SetWindowText(QStringLiteral("1234567.89"));

    auto* price = new CNumEdit(&panel);
    price->setGeometry(12, 66, 120, 22);
    // SetValue leaves an empty field empty, so some text has to be there first.
    price->setText(QStringLiteral("1"));
    price->SetValue(12.5);
    auto* password = new CPromptEdit(&panel);
    password->setGeometry(140, 66, 200, 22);
    password->SetPrompt(QStringLiteral("请输入交易密码以解锁"));
    password->SetBorderColor(0xC08040);

    auto* query = new CButtonEx(QStringLiteral("查询"), &panel);
    query->setGeometry(12, 100, 70, 24);
    auto* exportButton = new CButtonEx(QStringLiteral("导出"), &panel);
    exportButton->setGeometry(90, 100, 70, 24);
    auto* pageUp = new CBMPButton(&panel);
    pageUp->move(180, 103);
    ASSERT_TRUE(pageUp->SetBitmap(172, 1));
    auto* pageDown = new CBMPButton(&panel);
    pageDown->move(204, 103);
    ASSERT_TRUE(pageDown->SetBitmap(173, 1));

    auto* vbar = new CXeScrollBar(Qt::Vertical, &panel);
    vbar->setGeometry(480, 40, 17, 220);
    // A range of 0 to 99 with a page of 20 lets the position run from 0 to 80, so 30 puts the
    // thumb somewhat before the middle. The horizontal bar gets the same values.
    SCROLLINFO si{sizeof(SCROLLINFO), SIF_ALL, 0, 99, 20, 30, 0};
    vbar->SetScrollInfo(si);
    auto* hbar = new CXeScrollBar(Qt::Horizontal, &panel);
    hbar->setGeometry(12, 140, 300, 17);
    hbar->SetScrollInfo(si);
    auto* disabled = new CXeScrollBar(Qt::Horizontal, &panel);
    disabled->setGeometry(12, 166, 300, 17);
    // A page of 20 exceeds the ten steps from 0 to 9, so there is nothing to scroll, and
    // SIF_DISABLENOSCROLL asks for a disabled bar instead of a hidden one.
    SCROLLINFO none{sizeof(SCROLLINFO), SIF_ALL | SIF_DISABLENOSCROLL, 0, 9, 20, 0, 0};
    disabled->SetScrollInfo(none);

    auto* wrapped = new CxStatic(QStringLiteral("说明:撤单请先勾选委托,\r\n再点击撤单按钮。"), &panel);
    wrapped->setGeometry(12, 196, 300, 40);
    wrapped->SetBkColor(0xFFFFFF);
    wrapped->SetFont(QStringLiteral("宋体"), 12, 400);

    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    QApplication::processEvents();

    // The controls are direct children of the panel, so their geometry serves as an area of this
    // picture without conversion.
    const QImage all = panel.grab().toImage();
    ASSERT_TRUE(all.save(dir + QStringLiteral("/controls.png")));
    const std::pair<QWidget*, const char*> parts[] = {
        {title, "title"}, {caption, "color_static"}, {money, "color_static_value"}, {price, "num_edit"},
        {password, "prompt_edit"}, {query, "button_ex"}, {pageUp, "bmp_button"}, {vbar, "scroll_v"},
        {hbar, "scroll_h"}, {disabled, "scroll_disabled"}, {wrapped, "static_lines"}};
    for (const auto& [w, name] : parts)
        EXPECT_TRUE(w->grab().save(dir + QStringLiteral("/") + QLatin1String(name) + QStringLiteral(".png"))) << name;

    // The title strip is the stretched blue bitmap with white text on it.
    const QRect titleArea(0, 2, 520, 22);
    // The area leaves out the strip's top two rows and its last one. It holds 520 * 22 = 11440
    // pixels, so a little under half must be blue.
    EXPECT_GT(CountPixels(all, titleArea, [](QColor c) { return c.blue() > 120 && c.red() < 110; }), 5000);
    EXPECT_GT(CountPixels(all, titleArea, [](QColor c) { return c.lightness() > 230; }), 30);
    // Chinese text is drawn (dark strokes in the caption, red in the value).
    EXPECT_GT(CountPixels(all, caption->geometry(), Dark), 25);
    // The grey ground has equal red and green and fails the second condition, so only clearly red
    // strokes count.
    EXPECT_GT(CountPixels(all, money->geometry(), [](QColor c) { return c.red() > 160 && c.green() < c.red() - 60; }), 15);
    EXPECT_GT(CountPixels(all, wrapped->geometry(), Dark), 80);
    // The skin: the vertical bar's thumb grip ridges and frame are there.
    EXPECT_GT(CountPixels(all, vbar->geometry(), [](QColor c) { return c.red() < 140 && c.blue() > c.red(); }), 100);
    // The round page button lets the panel show through its corners.
    EXPECT_EQ(all.pixelColor(pageUp->pos()), platform::ToQColor(0xF0F0F0));
}

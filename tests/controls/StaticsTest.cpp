/*
 * Checks when the two static controls repaint, how text is broken into lines and which dropped
 * files are taken as a bitmap. Two small widgets make painting observable: one counts its own
 * paint events, the other records the areas it was asked to redraw. Both repaint tests first let
 * the event loop finish the pending paints, because otherwise those would be mistaken for the
 * effect of the call being tested.
 */
#include "controls/CColorStatic.h"
#include "controls/CxStatic.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPaintEvent>
#include <QTemporaryDir>
#include <QtTest/QTest>
#include <gtest/gtest.h>

namespace {

class CountingStatic : public CColorStatic {
public:
    using CColorStatic::CColorStatic;
    int paints = 0;

protected:
    void paintEvent(QPaintEvent* e) override
    {
        ++paints;
        CColorStatic::paintEvent(e);
    }
};

// Draws nothing and only adds up the areas of its paint events, so painted has to be emptied
// before the step to be measured.
class RecordingParent : public QWidget {
public:
    QRegion painted;

protected:
    void paintEvent(QPaintEvent* e) override { painted += e->region(); }
};

} // namespace

TEST(ColorStatic, SameTextRepaintsOnceAndTheLabelTextStays)
{
    QWidget parent;
    auto* label = new CountingStatic(&parent);
    label->setText(QStringLiteral("label"));
    label->setGeometry(10, 10, 120, 20);
    parent.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
    QApplication::processEvents();
    label->SetWindowText(QStringLiteral("可用资金 1000.00"));
    QApplication::processEvents();
    // The paints for showing the window and for the new text are done by now, so the same text set
    // again is what a higher count would point to.
    const int afterFirst = label->paints;
    label->SetWindowText(QStringLiteral("可用资金 1000.00"));
    QApplication::processEvents();
    EXPECT_EQ(label->paints, afterFirst);
    EXPECT_EQ(label->text(), QStringLiteral("label")) << "the label's own text is left alone";
    EXPECT_EQ(label->GetStoredText(), QStringLiteral("可用资金 1000.00"));
    const QFontMetrics m(label->GetFont()); // 宋体 of cell height 12
    EXPECT_LE(m.ascent() + m.descent(), 12);
    EXPECT_GE(m.ascent() + m.descent(), 10);
}

TEST(CxStaticText, LineBreaking)
{
    const QFont font(QStringLiteral("AR PL UMing CN"));
    const QFontMetrics m(font);
    // The width is measured from fits in the same font, so no case depends on pixel sizes. With
    // room for "ab cd e", "ab cd efgh" breaks at the last space that fits, and that space is
    // dropped. A lone \n does not break a line, while \r\n and \n\r each make one break. Chinese
    // text breaks without a space. An empty fits gives width 0, and a line still takes one
    // character, so the breaking always moves on.
    const struct {
        QString text;
        QString fits; // what must just fit the width
        QStringList lines;
    } cases[] = {
        {QStringLiteral("abcdefgh"), QStringLiteral("abcde"), {QStringLiteral("abcde"), QStringLiteral("fgh")}},
        {QStringLiteral("ab cd efgh"), QStringLiteral("ab cd e"), {QStringLiteral("ab cd"), QStringLiteral("efgh")}},
        {QStringLiteral("abc\r\ndef"), QStringLiteral("abcdefghij"), {QStringLiteral("abc"), QStringLiteral("def")}},
        {QStringLiteral("abc\n\rdef"), QStringLiteral("abcdefghij"), {QStringLiteral("abc"), QStringLiteral("def")}},
        {QStringLiteral("abc\ndef"), QStringLiteral("abcdefghij"), {QStringLiteral("abc\ndef")}},
        {QStringLiteral("委托价格委托数量"), QStringLiteral("委托价格"), {QStringLiteral("委托价格"), QStringLiteral("委托数量")}},
        {QStringLiteral("abc"), QString(), {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CxStatic::BreakLines(c.text, m, m.horizontalAdvance(c.fits)), c.lines) << c.text.toStdString();
}

TEST(CxStaticText, DropsOnlyOneBmpAndTransparentTextRepaintsTheParent)
{
    QTemporaryDir dir;
    const QString bmp = dir.filePath(QStringLiteral("title.BMP"));
    const QString png = dir.filePath(QStringLiteral("title.png"));
    QImage img(8, 25, QImage::Format_RGB32);
    img.fill(Qt::darkBlue);
    ASSERT_TRUE(img.save(bmp, "BMP"));
    ASSERT_TRUE(img.save(png, "PNG"));

    RecordingParent parent;
    parent.resize(200, 60);
    auto* title = new CxStatic(QStringLiteral("委托"), &parent);
    title->setGeometry(20, 10, 100, 25);
    parent.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));

    // The same file that is accepted alone further down is refused when it comes twice, and
    // neither refusal leaves a bitmap behind.
    EXPECT_FALSE(title->DropFiles({bmp, bmp}));
    EXPECT_FALSE(title->DropFiles({png}));
    EXPECT_FALSE(title->HasBitmap());
    EXPECT_TRUE(title->DropFiles({bmp}));
    EXPECT_TRUE(title->HasBitmap());
    EXPECT_EQ(title->BitmapFile(), bmp);
    // A bitmap that came from a file has no resource id, which reads as -1.
    EXPECT_EQ(title->BitmapResourceId(), -1);

    CxStatic* caption = new CxStatic(QStringLiteral("说明"), &parent);
    caption->setGeometry(20, 36, 100, 20);
    caption->SetTransparent(true);
    // A child added after its parent was shown stays hidden until it is shown itself.
    caption->show();
    QApplication::processEvents();
    // Forgets what showing the caption painted, so the record from here on belongs to the SetText
    // call.
    parent.painted = QRegion();
    caption->SetText(QStringLiteral("新说明"));
    QApplication::processEvents();
    EXPECT_TRUE(parent.painted.contains(QRect(19, 35, 102, 22))) << "one pixel wider on each side";
}

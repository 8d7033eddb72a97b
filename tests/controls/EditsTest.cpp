/*
 * Drives a numeric edit and a prompt edit with key, mouse and focus events and checks their text,
 * value and drawing. In the numeric edit the text decides: GetValue reads what is shown, an empty
 * field reads as 0, and SetValue and Configure write only into a field that already holds text.
 * Leaving the field rewrites the number with its decimals unless reformatting is switched off. A
 * button beside each edit gives the focus somewhere else to go.
 */
#include "controls/CNumEdit.h"
#include "controls/CPromptEdit.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest/QTest>
#include <gtest/gtest.h>

namespace {

double NumberShown(const QString& text) { return text.toDouble(); }

struct EditFixture : ::testing::Test {
    // A widget has the keyboard focus only in the active window, hence the explicit activation.
    // The edit is created before the button and so comes first in the tab order; tests that type
    // without calling setFocus rely on that.
    EditFixture()
    {
        auto* layout = new QVBoxLayout(&window);
        edit = new CNumEdit(&window);
        other = new QPushButton(QStringLiteral("other"), &window);
        layout->addWidget(edit);
        layout->addWidget(other);
        window.show();
        QApplication::setActiveWindow(&window);
    }
    // Giving the button the focus makes the edit run its focus-out work; the event loop then
    // delivers whatever is still queued before the caller checks.
    void FocusOut()
    {
        other->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
    }
    QWidget window;
    CNumEdit* edit;
    QPushButton* other;
};

} // namespace

TEST_F(EditFixture, KeystrokeFilter)
{
    struct Case {
        const char* before;
        int caret;
        int decimals;
        bool negatives;
        Qt::Key key;
        // Only labels the failure messages; the key click derives its character from key.
        char ch;
        const char* after;
    } cases[] = {
        {"12.34", 5, 2, true, Qt::Key_5, '5', "12.34"},      // past the decimals: refused
        {"12.34", 3, 2, true, Qt::Key_5, '5', "12.534"},     // inside the decimals: accepted
        {"12.34", 5, 2, true, Qt::Key_Backspace, '\b', "12.3"},
        {"", 0, 2, true, Qt::Key_Period, '.', "."},
        {"15", 0, 2, true, Qt::Key_Period, '.', "15"},       // no point at position 0
        {"15", 2, 2, true, Qt::Key_Period, '.', "15."},
        {"1.5", 3, 2, true, Qt::Key_Period, '.', "1.5"},     // only one point
        {"15", 2, 0, true, Qt::Key_Period, '.', "15"},       // no decimals, no point
        {"15", 0, 2, true, Qt::Key_Minus, '-', "-15"},
        {"15", 1, 2, true, Qt::Key_Minus, '-', "15"},        // '-' only at position 0
        {"-15", 0, 2, true, Qt::Key_Minus, '-', "-15"},      // and only once
        {"15", 0, 2, false, Qt::Key_Minus, '-', "15"},       // and only when allowed
        {"", 0, 2, true, Qt::Key_A, 'a', ""},
        {"15", 2, 2, true, Qt::Key_Comma, ',', "15"},
        {"", 0, 2, true, Qt::Key_7, '7', "7"},
        {"7", 1, 3, true, Qt::Key_Space, ' ', "7"},
    };
    for (const Case& c : cases) {
        // Configure comes before setText because it rewrites a number already shown: the other way
        // round, 15 with two decimals would become 0.00 before the key arrives.
        edit->Configure(0.0, c.decimals, c.negatives);
        edit->setText(QString::fromLatin1(c.before));
        edit->setCursorPosition(c.caret);
        int refused = 0;
        // The lambda refers to a counter that lives for one pass of the loop, so the connection is
        // cut before the pass ends.
        auto conn = QObject::connect(edit, &CNumEdit::charRefused, [&] { ++refused; });
        QTest::keyClick(edit, c.key, Qt::NoModifier);
        QObject::disconnect(conn);
        EXPECT_EQ(edit->text().toStdString(), c.after) << c.before << " + '" << c.ch << "' at " << c.caret;
        // A key that leaves the text as it was must signal once; one that changes it must not
        // signal.
        EXPECT_EQ(refused, edit->text() == QString::fromLatin1(c.before) ? 1 : 0) << c.before << " + " << c.ch;
    }
}

TEST_F(EditFixture, EditingKeysPassWhateverTextTheyCarry)
{
    // As X11 delivers them: Delete carries U+007F, Backspace U+0008.
    struct Case {
        Qt::Key key;
        const char* text;
        int caret;
        const char* after;
        int caretAfter;
    } cases[] = {
        {Qt::Key_Delete, "\x7f", 0, "2.34", 0},
        {Qt::Key_Backspace, "\b", 5, "12.3", 4},
        {Qt::Key_Home, "", 5, "12.34", 0},
        {Qt::Key_Left, "", 5, "12.34", 4},
    };
    edit->Configure(0.0, 2, true);
    for (const Case& c : cases) {
        edit->setText(QStringLiteral("12.34"));
        edit->setCursorPosition(c.caret);
        int refused = 0;
        auto conn = QObject::connect(edit, &CNumEdit::charRefused, [&] { ++refused; });
        // The event is built by hand to choose the text it carries. U+007F is no digit, point or
        // minus, so the filter has to let Delete through by its key.
        QKeyEvent press(QEvent::KeyPress, c.key, Qt::NoModifier, QString::fromLatin1(c.text));
        QApplication::sendEvent(edit, &press);
        QObject::disconnect(conn);
        EXPECT_EQ(edit->text().toStdString(), c.after) << c.key;
        EXPECT_EQ(edit->cursorPosition(), c.caretAfter) << c.key;
        EXPECT_EQ(refused, 0) << c.key;
    }
}

TEST_F(EditFixture, ConfigureRewritesAShownNumber)
{
    edit->setText(QStringLiteral("1.5"));
    edit->Configure(2.25, 3, true);
    EXPECT_EQ(edit->text(), QStringLiteral("2.250"));
    EXPECT_DOUBLE_EQ(edit->GetValue(), 2.25);
    edit->setText(QString());
    edit->Configure(7.0, 2, true);
    EXPECT_TRUE(edit->text().isEmpty()) << "an empty field stays empty";
    EXPECT_DOUBLE_EQ(edit->GetValue(), 0.0) << "and reads as 0";
}

TEST_F(EditFixture, LeavingRewritesTheTextAndTheValueFollowsIt)
{
    edit->Configure(0.0, 2, true);
    QApplication::processEvents();
    ASSERT_TRUE(edit->hasFocus());
    QTest::keyClicks(edit, "3");
    EXPECT_DOUBLE_EQ(edit->GetValue(), 3.0) << "typing is read before the focus leaves";
    FocusOut();
    EXPECT_EQ(edit->text(), QStringLiteral("3.00"));
    EXPECT_DOUBLE_EQ(edit->GetValue(), 3.0);
    EXPECT_EQ(edit->SavedText(), QStringLiteral("3.00"));

    // Clearing the field: it stays empty and reads as 0, not the old 3.
    edit->setFocus();
    QApplication::processEvents();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_DOUBLE_EQ(edit->GetValue(), 0.0);
    FocusOut();
    EXPECT_TRUE(edit->text().isEmpty());
    EXPECT_DOUBLE_EQ(edit->GetValue(), 0.0);
    edit->setText(QString());
    edit->SetValue(8.5); // an empty field is not filled by a set value...
    EXPECT_TRUE(edit->text().isEmpty());
    EXPECT_DOUBLE_EQ(edit->GetValue(), 0.0) << "...and never reads as a number it does not show";

    edit->setText(QStringLiteral("1"));
    edit->SetValue(1234.5);
    EXPECT_EQ(edit->text(), QStringLiteral("1234.50"));
    // 2.345 has no exact binary form and two decimals cannot hold it, so the value is compared
    // with the text shown, not with the number passed in.
    edit->SetValue(2.345);
    EXPECT_EQ(edit->GetValue(), NumberShown(edit->text())) << "the value is what the field shows";
    edit->setText(QStringLiteral("10.5")); // text set by a caller
    EXPECT_DOUBLE_EQ(edit->GetValue(), 10.5);
}

TEST_F(EditFixture, NumberTextIgnoresTheLocale)
{
    // A default-constructed QLocale takes on the current default, which is put back at the end;
    // the checks in between are EXPECTs, so a failed one does not skip that. German would write
    // -1.234,50, which makes any use of the default locale visible.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    edit->Configure(0.0, 2, true);
    edit->setText(QStringLiteral("1"));
    edit->SetValue(-1234.5);
    EXPECT_EQ(edit->text(), QStringLiteral("-1234.50"));
    edit->setText(QStringLiteral("2.75"));
    edit->NormalizeText();
    EXPECT_DOUBLE_EQ(edit->GetValue(), 2.75);
    EXPECT_EQ(edit->FormatValue(0.127), QStringLiteral("0.13"));
    EXPECT_EQ(edit->FormatValue(1e6), QStringLiteral("1000000.00")) << "no digit grouping";
    QLocale::setDefault(saved);
}

TEST_F(EditFixture, KeepTextFlagLeavesTextAndValueAlone)
{
    edit->Configure(0.0, 2, true);
    // With two decimals, leaving the field would otherwise turn 600001 into 600001.00.
    edit->SetReformatOnKillFocus(false);
    QApplication::processEvents();
    QTest::keyClicks(edit, "600001");
    FocusOut();
    EXPECT_EQ(edit->text(), QStringLiteral("600001"));
    EXPECT_DOUBLE_EQ(edit->GetValue(), 600001.0);
}

TEST_F(EditFixture, FirstClickSelectsTheWholeText)
{
    edit->setText(QStringLiteral("12.50"));
    // The whole text is selected only by the click that brings the focus, so the focus has to be
    // elsewhere first.
    FocusOut();
    QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(5, edit->height() / 2));
    QApplication::processEvents();
    ASSERT_TRUE(edit->hasFocus());
    EXPECT_EQ(edit->selectedText(), QStringLiteral("12.50"));
    QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(5, edit->height() / 2));
    QApplication::processEvents();
    EXPECT_TRUE(edit->selectedText().isEmpty()) << "a second click just places the caret";
}

TEST(PromptEdit, CueShowsGreyOnWhiteOnlyWhileEmptyAndUnfocused)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* edit = new CPromptEdit(&window);
    auto* other = new QPushButton(QStringLiteral("x"), &window);
    layout->addWidget(edit);
    layout->addWidget(other);
    window.show();
    QApplication::setActiveWindow(&window);
    // The cue needs an unfocused edit, and the edit comes first in the tab order, so the focus is
    // moved to the button explicitly.
    other->setFocus();
    edit->SetPrompt(QStringLiteral("请输入交易密码以解锁"));
    QApplication::processEvents();
    ASSERT_TRUE(edit->IsShowingPrompt());

    auto greyPixels = [&] {
        const QImage img = edit->grab().toImage();
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                const QColor c = img.pixelColor(x, y);
                // Counts neutral pixels strictly between 0x90 and 0xF0. White ground and black
                // text fall outside that range, so the grey strokes of the cue make the difference
                // between the two limits used below.
                if (c.red() == c.green() && c.green() == c.blue() && c.red() > 0x90 && c.red() < 0xF0)
                    ++n;
            }
        return n;
    };
    EXPECT_GT(greyPixels(), 20) << "the cue is drawn";
    edit->setFocus();
    QApplication::processEvents();
    EXPECT_FALSE(edit->IsShowingPrompt());
    EXPECT_LT(greyPixels(), 5) << "focus hides the cue";
    // The focus leaves again so that the text alone has to hide the cue.
    other->setFocus();
    edit->setText(QStringLiteral("x"));
    EXPECT_FALSE(edit->IsShowingPrompt());
}

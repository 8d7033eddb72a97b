/*
 * Checks how a Windows-style dialog template turns into fonts and pixel geometry on Qt widgets.
 * The fixture fills a template table and builds a dialog whose children carry the template's
 * control ids. Tests pass the table, a window, a template id and a density to Apply, then compare
 * fonts, geometry and PlacedCount. Expected rectangles are worked out from BaseUnits, because
 * those depend on the font that Apply created. Restore gives the old fonts back; destroying the
 * scaler does not.
 */
#include "controls/DialogFontScaler.h"

#include "platform/Fonts.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace controls;

namespace {

// The order of the items matters, since the scaler looks for the controls in this order. Positions
// and sizes are dialog units, which become pixels only through the font's base units.
DialogTemplate LoginLike()
{
    DialogTemplate t;
    t.id = 102;
    t.cx = 200;
    t.cy = 120;
    t.pointSize = 9;
    t.face = QStringLiteral("宋体");
    t.items = {
        {1000, 10, 10, 40, 10, 0, 0, QStringLiteral("Static"), QStringLiteral("账号")},
        {1001, 55, 8, 120, 14, 0, 0, QStringLiteral("Edit"), QString()},
        {1, 60, 95, 50, 14, 0, 0, QStringLiteral("Button"), QStringLiteral("登录")},
        {2, 120, 95, 50, 14, 0, 0, QStringLiteral("Button"), QStringLiteral("取消")},
    };
    return t;
}

struct ScalerFixture : ::testing::Test {
    // Font substitutions go in before a widget exists. The children are created in template order
    // because the scaler's search only moves forward; the dialog owns them, so the pointers are
    // good for as long as it lives.
    ScalerFixture()
    {
        platform::InstallFontSubstitutions();
        table.Add(LoginLike());
        DialogTemplate noFont;
        noFont.id = 7;
        // Style 0 is what leaves this template without a font; LoginLike keeps the default style
        // and its font is read.
        noFont.style = 0;
        noFont.cx = 100;
        noFont.cy = 50;
        table.Add(noFont);
        label = new QLabel(QStringLiteral("账号"), &dialog);
        edit = new QLineEdit(&dialog);
        ok = new QPushButton(QStringLiteral("登录"), &dialog);
        cancel = new QPushButton(QStringLiteral("取消"), &dialog);
        SetDlgCtrlID(label, 1000);
        SetDlgCtrlID(edit, 1001);
        SetDlgCtrlID(ok, 1);
        SetDlgCtrlID(cancel, 2);
    }
    DialogTemplateTable table;
    QWidget dialog;
    QLabel* label;
    QLineEdit* edit;
    QPushButton* ok;
    QPushButton* cancel;
};

} // namespace

TEST(DialogUnits, ToPixels)
{
    const DialogBaseUnits u{7, 14};
    // A horizontal unit is a quarter of u.x and a vertical one an eighth of u.y, rounded by adding
    // a half and truncating: 10 * 7 / 4 = 17.5 gives 18, while 12 * 14 / 8 = 21 stays 21.
    EXPECT_EQ(DialogUnitsToPixels(10, 10, 50, 12, u), QRect(18, 18, 88, 21));
    EXPECT_EQ(DialogUnitsToPixels(0, 0, 1, 1, u), QRect(0, 0, 2, 2)); // 1.75 + .5 and 1.75 + .5 truncated
    EXPECT_EQ(DialogUnitsToPixels(3, 5, 0, 0, {6, 12}), QRect(5, 8, 0, 0));
}

TEST_F(ScalerFixture, LaysTheWindowAndItsControlsOutAtAFixedDensity)
{
    const QFont before = dialog.font();
    DialogFontScaler scaler;
    ASSERT_TRUE(scaler.Apply(&table, &dialog, 102, 110.0));
    const QFont& f = *scaler.CreatedFont();
    // 9 * 110 / 72 = 13.75, rounded to 14. The density is an argument, so the screen of the test
    // machine plays no part.
    EXPECT_EQ(f.pixelSize(), 14) << "9 points at 110 pixels per inch";
    EXPECT_EQ(f.family(), QStringLiteral("宋体"));
    const DialogBaseUnits u = scaler.BaseUnits();
    EXPECT_EQ(u.x, MeasureDialogBaseUnits(f).x);
    EXPECT_GT(u.x, 3);
    EXPECT_GE(u.y, 14);
    EXPECT_EQ(dialog.size(), QSize(static_cast<int>(200 * u.x * 0.25 + 0.5), static_cast<int>(120 * u.y * 0.125 + 0.5)));
    EXPECT_EQ(edit->geometry(), DialogUnitsToPixels(55, 8, 120, 14, u));
    EXPECT_EQ(cancel->geometry(), DialogUnitsToPixels(120, 95, 50, 14, u));
    EXPECT_EQ(cancel->font(), f);
    EXPECT_EQ(scaler.PlacedCount(), 4);

    DialogFontScaler at96;
    QWidget other;
    ASSERT_TRUE(at96.Apply(&table, &other, 102, 96.0));
    EXPECT_EQ(at96.CreatedFont()->pixelSize(), 12);

    ASSERT_TRUE(scaler.Restore());
    EXPECT_EQ(dialog.font(), before);
    EXPECT_EQ(cancel->font(), before);
    EXPECT_FALSE(scaler.Restore()) << "an idle scaler does nothing";
    EXPECT_FALSE(scaler.CreatedFont().has_value());
}

TEST_F(ScalerFixture, MissingOrOutOfOrderControlStopsThePlacement)
{
    const QRect okBefore(1, 2, 3, 4);
    ok->setGeometry(okBefore);
    cancel->setGeometry(okBefore);
    SetDlgCtrlID(edit, 555); // the template's second item has no control
    DialogFontScaler scaler;
    ASSERT_TRUE(scaler.Apply(&table, &dialog, 102, 96.0));
    // Item 1000 is placed, 1001 is not found and the walk ends there, so the two buttons keep
    // their places although both exist. Apply still succeeds.
    EXPECT_EQ(scaler.PlacedCount(), 1);
    EXPECT_EQ(label->font(), *scaler.CreatedFont());
    EXPECT_EQ(ok->geometry(), okBefore) << "later items keep their places";
    scaler.Restore();

    // The cancel button was created before the OK button although the
    // template lists it later: the search starts past OK and does not find it.
    QWidget ordered;
    // Qt keeps children in creation order, so the search sees 1000, 1001, 2, 1. Looking for 1
    // passes over 2, which leaves three placed.
    auto* l = new QLabel(&ordered);
    auto* e = new QLineEdit(&ordered);
    auto* c = new QPushButton(&ordered);
    auto* o = new QPushButton(&ordered);
    SetDlgCtrlID(l, 1000);
    SetDlgCtrlID(e, 1001);
    SetDlgCtrlID(c, 2);
    SetDlgCtrlID(o, 1);
    c->setGeometry(okBefore);
    ASSERT_TRUE(scaler.Apply(&table, &ordered, 102, 96.0));
    EXPECT_EQ(scaler.PlacedCount(), 3);
    EXPECT_EQ(c->geometry(), okBefore);
}

TEST_F(ScalerFixture, TemplateWithoutFontUsesTahomaAndApplyingTwiceRestoresFirst)
{
    const DialogTemplateFont f = ReadDialogTemplateFont(*table.Find(7));
    EXPECT_EQ(f.face, QStringLiteral("Tahoma"));
    EXPECT_EQ(f.pointSize, 8);
    EXPECT_EQ(f.weight, 400);
    EXPECT_FALSE(f.italic);
    EXPECT_EQ(DialogTemplateItemCount(*table.Find(102)), 4u);
    EXPECT_EQ(DialogTemplateFirstItem(*table.Find(102))->id, 1000u);
    EXPECT_EQ(DialogTemplateFirstItem(*table.Find(7)), nullptr);

    DialogTemplate negative = LoginLike();
    negative.id = 8;
    negative.pointSize = -9;
    table.Add(negative);
    EXPECT_EQ(DialogTemplateQFont(*table.Find(8), 72.0).pixelSize(), 9) << "a negative size is taken negated";

    const QFont original = dialog.font();
    DialogFontScaler scaler;
    ASSERT_TRUE(scaler.Apply(&table, &dialog, 7, 96.0));
    // 8 * 96 / 72 = 10.67, rounded to 11.
    EXPECT_EQ(dialog.font().pixelSize(), 11);
    ASSERT_TRUE(scaler.Apply(&table, &dialog, 102, 96.0));
    scaler.Restore();
    EXPECT_EQ(dialog.font(), original) << "the second apply restored the first font before making its own";
    EXPECT_FALSE(scaler.Apply(&table, &dialog, 4242, 96.0));
    EXPECT_FALSE(scaler.IsApplied());
}

namespace {

// Counts the font changes that reach it, into a counter that outlives it.
class FontWatcher : public QLabel {
public:
    FontWatcher(QWidget* parent, int* changes) : QLabel(parent), m_changes(changes) {}

protected:
    void changeEvent(QEvent* e) override
    {
        if (e->type() == QEvent::FontChange)
            ++*m_changes;
        QLabel::changeEvent(e);
    }

private:
    int* m_changes;
};

// A dialog that scales itself, the way dialogs hold their scaler.
struct ScaledDialog : QWidget {
    // As a member it is destroyed before the QWidget base, which deletes the children. They are
    // still alive when its destructor runs, so a font change made there would be counted.
    DialogFontScaler scaler;
};

} // namespace

TEST_F(ScalerFixture, GoingAwayWithItsWindowTouchesNothing)
{
    int changes = 0;
    auto* window = new ScaledDialog;
    auto* watcher = new FontWatcher(window, &changes);
    SetDlgCtrlID(watcher, 1000);
    ASSERT_TRUE(window->scaler.Apply(&table, window, 102, 96.0));
    // Shows that the watcher does see font changes; without this, the zero after the delete would
    // prove nothing.
    ASSERT_GT(changes, 0);
    changes = 0;
    delete window; // the scaler dies inside the window's destructor
    EXPECT_EQ(changes, 0) << "no font is given back to a window being destroyed";

    QWidget alive;
    {
        DialogFontScaler scoped;
        ASSERT_TRUE(scoped.Apply(&table, &alive, 102, 96.0));
    }
    EXPECT_EQ(alive.font().pixelSize(), 12) << "only Restore gives the previous font back";
}

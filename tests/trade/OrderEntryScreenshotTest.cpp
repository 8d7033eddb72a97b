// Order entry in its four modes, the cancel view, the lock and the password
// views as a person sees them, saved in the build's artifacts folder. The
// checks make sure each picture holds text, not a blank form.
#include "OrderEntryTestSupport.h"
#include "controls/CPromptEdit.h"
#include "platform/Fonts.h"
#include "support/ImageChecks.h"
#include "trade/CViewConsignP.h"
#include "trade/CViewLockScreen.h"
#include "trade/CViewPasswordP.h"
#include "trade/CViewReConsignP.h"
#include "trade/TradeMessages.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>

#include <gtest/gtest.h>

using namespace oetest;
using namespace trade;

namespace {

// Layout, posted messages and painting follow from events that may post further ones, hence
// several rounds before a picture is taken.
void Pump()
{
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}

// Lightness runs from 0 to 255, so a limit of 100 takes in dark text and leaves out light
// backgrounds.
int DarkPixels(const QImage& img, const QRect& area)
{
    return CountPixels(img, area, [](QColor c) { return c.lightness() < 100; });
}

// Dark text or the mode's coloured labels.
int InkPixels(const QImage& img, const QRect& area)
{
    return CountPixels(img, area, [](QColor c) { return c.lightness() < 100 || c.hsvSaturation() > 100; });
}

// Renders the view to a file and returns its path, so the callers check the picture that was
// really saved. The checks are EXPECT because ASSERT cannot be used in a function that returns a
// value; a failed save is recorded and the test goes on.
QString Save(QWidget& view, const char* name)
{
    const QString dir = QStringLiteral(VELMORA_ARTIFACTS_DIR);
    EXPECT_TRUE(QDir().mkpath(dir));
    const QString path = dir + "/" + name;
    EXPECT_TRUE(view.grab().toImage().save(path));
    return path;
}

class OrderEntryScreenshot : public ::testing::Test {
protected:
    // Runs before a test creates its views, so their text is drawn with the substituted fonts.
    void SetUp() override { platform::InstallFontSubstitutions(); }
};

// Fills one view with a stock and two positions, then takes a picture in each of the four modes.
TEST_F(OrderEntryScreenshot, OrderEntryInEachMode)
{
    CViewConsignP view;
    Posted posted;
    posted.Attach(view);
    auto login = LoginData("10000001", "888888");
    view.Push(login.get());
    view.resize(760, 360);
    view.show();
    Pump();
    // The answers below carry this id as their requester, marking them as replies to this view's
    // model.
    const int id = view.Model().RequesterId();
    // An answer list starts with a status record, where error_no 0 means success, and the row
    // records follow it.
    view.Push(MakeList({Record{kStockListCommand, {{"error_no", "0"}}},
                        Record{kStockRowCommand, {{"stock_code", "600001"}, {"stock_name", "\xc9\xbd\xcb\xae"}}}},
                       id)
                  .get());
    // The figures agree with each other and give one gain and one loss: 300 * (13.1 - 12.5) = 180
    // and 50 * (18.4 - 20) = -80.
    view.Push(MakeList({Record{kPositionsCommand, {{"error_no", "0"}}},
                        Record{kPositionRowCommand,
                               {{"stock_code", "600001"}, {"stock_name", "\xc9\xbd\xcb\xae"}, {"current_amount", "300"},
                                {"cost_price", "12.5"}, {"last_price", "13.1"}, {"market_value", "3930"},
                                {"income_balance", "180"}}},
                        Record{kPositionRowCommand,
                               {{"stock_code", "600002"}, {"stock_name", "\xbb\xa8\xc4\xf1"}, {"current_amount", "50"},
                                {"cost_price", "20"}, {"last_price", "18.4"}, {"market_value", "920"},
                                {"income_balance", "-80"}}}},
                       id)
                  .get());
    Pump();
    const char* names[] = {"orderentry-intent-buy.png", "orderentry-intent-sell.png", "orderentry-deal-buy.png",
                           "orderentry-deal-sell.png"};
    // The mode is also the index into names, so the order of the file names must match the mode
    // numbers.
    for (int mode = 0; mode < 4; ++mode) {
        view.SetMode(mode);
        // Modes 0 and 1 are filled by code, price and quantity; modes 2 and 3 take an order number
        // instead.
        if (mode < 2) {
            view.Model().SetCodeText("600001");
            view.Model().SetPriceText("12.80");
            view.Model().SetQuantityText("100");
        } else {
            view.Model().SetOrderNoText("Y00000012");
        }
        // The texts went straight into the model, not through the edits, so the view is told about
        // the change by hand before the picture is taken.
        view.Changed();
        Pump();
        const QString path = Save(view, names[mode]);
        const QImage img(path);
        EXPECT_GT(DarkPixels(img, QRect(260, 60, 480, 120)), 100) << names[mode]; // the positions
        // Counts coloured pixels too, since the labels of a mode need not be dark.
        EXPECT_GT(InkPixels(img, QRect(10, 60, 230, 200)), 50) << names[mode];   // the form
    }
}

TEST_F(OrderEntryScreenshot, CancelLockAndPasswordViews)
{
    CViewReConsignP cancel;
    Posted posted;
    posted.Attach(cancel);
    cancel.resize(760, 320);
    cancel.show();
    // Activation makes the view ask for its orders; the list pushed below plays the answer.
    cancel.PostMessage(UM_VIEW_ACTIVATE);
    Pump();
    // Builds one order row. The caller varies the number, side, time and amounts; code, name,
    // price and status stay the same.
    auto row = [](const char* no, const char* bs, const char* time, const char* amount, const char* dealt) {
        return Record{kOrderRowCommand,
                      {{"entrust_no", no}, {"stock_code", "600001"}, {"stock_name", "\xc9\xbd\xcb\xae"},
                       {"entrust_bs", bs}, {"entrust_price", "12.8"}, {"entrust_amount", amount},
                       {"business_amount", dealt}, {"entrust_time", time}, {"entrust_status", "2"}}};
    };
    // One order is untouched, 0 of 100 dealt, and the other partly dealt, 20 of 60. They also
    // differ in side, which decides the row colour.
    cancel.Push(MakeList({Record{kOrderLookupCommand, {{"error_no", "0"}}}, row("10012", "1", "093015", "100", "0"),
                          row("10013", "2", "101500", "60", "20")},
                         cancel.Model().RequesterId())
                    .get());
    Pump();
    const QImage cancelShot(Save(cancel, "orderentry-cancel.png"));
    // Looks for strong red with little green; blue is not tested.
    EXPECT_GT(CountPixels(cancelShot, QRect(12, 62, 700, 80), [](QColor c) { return c.red() > 180 && c.green() < 80; }),
              20); // the buy row in red

    CViewLockScreen lock;
    lock.resize(500, 300);
    lock.show();
    Pump();
    const QImage lockShot(Save(lock, "orderentry-lock.png"));
    // At 500 by 300 the centred edit ends at y 160, so an area that starts at 170 covers the
    // button and leaves the edit out.
    EXPECT_GT(DarkPixels(lockShot, QRect(150, 170, 200, 60)), 20); // the unlock button's text

    CViewPasswordP password;
    password.resize(500, 320);
    password.show();
    password.OldEdit()->setText("123456");
    Pump();
    const QImage passwordShot(Save(password, "orderentry-password.png"));
    // The area starts at y 30, below the 25 pixel high strip at the top of the view, so the
    // strip's text cannot make an empty form pass.
    EXPECT_GT(DarkPixels(passwordShot, QRect(20, 30, 460, 160)), 100);
}

} // namespace

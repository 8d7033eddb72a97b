/*
 * Exercises the order entry and cancel views as shown widgets: layout at several sizes, the walk
 * with Enter, the modes, and cancelling a checked order. Input comes from key events, commands and
 * pushed answer lists; requests are read back from Posted, and boxes are answered by a hook.
 * Answers must carry the requester id of the view's model, and events are pumped after pushes and
 * resizes before results are read.
 */
#include "OrderEntryTestSupport.h"
#include "TemplatePlace.h"
#include "common/SyncMessages.h"
#include "gridkit/GridModel.h"
#include "platform/MessageBox.h"
#include "trade/CTradeListGrid.h"
#include "trade/CViewConsignP.h"
#include "trade/CViewReConsignP.h"
#include "trade/TradeGridRules.h"
#include "trade/TradeMessages.h"
#include "trade/TemplateControls.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace oetest;
using namespace trade;

namespace {

// Several rounds, because an event may post another one that the checks depend on.
void Pump()
{
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}

// Records each box and answers it with No unless a test sets another answer, so by default nothing
// gets confirmed. The hook captures this object's address.
struct Boxes {
    std::vector<QString> texts;
    // Runs inside the hook, that is, while the view is still waiting for the box's answer.
    std::function<void()> during;
    int answer = platform::IDNO;
    platform::ScopedMessageBoxHook hook{[this](const platform::MessageBoxRequest& r) {
        texts.push_back(r.text);
        if (during) {
            // Taken out and cleared before the call, so a further box raised inside it does not
            // run it again. The explicit null is needed because a moved-from function has no
            // defined content.
            auto once = std::move(during);
            during = nullptr;
            once();
        }
        return answer;
    }};
};

// The cast is unchecked, so the id must be that of a line edit.
QLineEdit* Edit(CViewConsignP& view, int id) { return static_cast<QLineEdit*>(view.Control(id)); }

TEST(ConsignView, ControlsStandAtTheirTemplatePlacesAndFollowTheSize)
{
    CViewConsignP view;
    view.resize(800, 400);
    view.show();
    Pump();
    auto at = [&](int id) { return view.Control(id)->geometry(); };
    EXPECT_EQ(at(1071), TemplatePlace(kConsignTemplateId, 1071)); // lookup keeps its place
    EXPECT_EQ(at(1019).size(), TemplatePlace(kConsignTemplateId, 1019).size());

    // Rows hang under the panel title at the code label's and field's edges.
    const QRect title = TemplatePlace(kConsignTemplateId, 1026);
    // The form rows are measured from the lower edge of the panel title: the first is 12 below it,
    // and the quantity row is 120 below the first.
    const int rowTop = title.y() + title.height();
    const QRect code = TemplatePlace(kConsignTemplateId, kCodeField);
    EXPECT_EQ(at(kCodeField), QRect(code.x(), rowTop + 12, code.width(), code.height()));
    EXPECT_EQ(at(kQuantityField).topLeft(), QPoint(code.x(), rowTop + 12 + 120));
    EXPECT_EQ(at(kOrderButton), QRect(TemplatePlace(kConsignTemplateId, 1019).x() + 60, rowTop + 175, 80, 30));
    // Deal modes put the order number in the first row, which pushes the code field down by 30,
    // from 12 to 42.
    view.SetMode(kDealBuy);
    EXPECT_EQ(at(kOrderNoField).topLeft(), QPoint(code.x(), rowTop + 12));
    EXPECT_EQ(at(kCodeField).topLeft(), QPoint(code.x(), rowTop + 42));

    const QRect refresh = TemplatePlace(kConsignTemplateId, 6077);
    const QRect order = TemplatePlace(kConsignTemplateId, 1031);
    struct Case {
        QSize size;
        int w, h; // the size laid out: never below 600 by 300
    };
    // The second size is below the minimum and must be laid out as 600 by 300. Control 6082, for
    // example, is 540 by 363 in the first case and 340 by 263 in the second.
    for (const Case& c : {Case{{800, 400}, 800, 400}, Case{{500, 200}, 600, 300}}) {
        view.resize(c.size);
        Pump();
        SCOPED_TRACE(c.w);
        EXPECT_EQ(at(6082), QRect(250, 27, c.w - 260, c.h - 37));
        EXPECT_EQ(at(6077), QRect(c.w - 80, refresh.y(), 60, refresh.height()));
        // Ends at width - 85, which leaves 5 pixels before control 6077 at width - 80.
        EXPECT_EQ(at(1049), QRect(c.w - 145, refresh.y(), 60, refresh.height()));
        // Ends 20 pixels from the right and bottom edges, 10 inside control 6082, which ends 10
        // pixels from them.
        EXPECT_EQ(at(1014), QRect(260, 59, c.w - 280, c.h - 79));
        EXPECT_EQ(at(1031), QRect(order.x(), order.y(), order.width(), c.h - 10 - order.y()));
        EXPECT_EQ(at(1036), QRect(0, 0, c.w, 25));
        // QRect::right() is left + width - 1, so one is added to get the true edge.
        EXPECT_EQ(at(1048).right() + 1, c.w);
        EXPECT_EQ(at(1029), QRect(253, 56, c.w - 13 - 253, 1));
    }
    EXPECT_FALSE(view.Control(1049)->isVisible()); // export stays hidden
}

// Goes through code, price and quantity with real key events. Each Enter must move the focus to
// the next field and the last one to the button.
TEST(ConsignView, EnterWalksToTheButtonAndASecondEnterDoesNotStartAnotherOrder)
{
    Boxes boxes;
    CViewConsignP view;
    Posted posted;
    posted.Attach(view);
    auto login = LoginData("F1", "pw");
    view.Push(login.get());
    view.show();
    // The focus checks need an active window.
    QApplication::setActiveWindow(&view);
    Pump();

    QLineEdit* code = Edit(view, kCodeField);
    code->setFocus();
    QTest::keyClicks(code, "100");
    QTest::keyClick(code, Qt::Key_Return);
    QLineEdit* price = Edit(view, kPriceField);
    EXPECT_TRUE(price->hasFocus());
    QTest::keyClicks(price, "2.5");
    QTest::keyClick(price, Qt::Key_Return);
    QLineEdit* quantity = Edit(view, kQuantityField);
    EXPECT_TRUE(quantity->hasFocus());
    QTest::keyClicks(quantity, "4");
    QTest::keyClick(quantity, Qt::Key_Return);
    QWidget* button = view.Control(kOrderButton);
    ASSERT_TRUE(button->hasFocus());

    // Enter reaching the button while the confirmation box is up.
    boxes.during = [&] { QTest::keyClick(button, Qt::Key_Return); };
    // The hook runs the nested Enter before it returns, so a second order started by it would show
    // up as a second box text.
    QTest::keyClick(button, Qt::Key_Return);
    ASSERT_EQ(boxes.texts.size(), 1u);
    // The typed 2.5 appears with two decimals.
    EXPECT_TRUE(boxes.texts[0].contains(QStringLiteral("买入价格:2.50")));
    EXPECT_TRUE(posted.Requests(kPrecheckCommand).empty()); // answered No
}

TEST(ConsignView, ModesShowTheirRowsAndPositionsAreListedDescending)
{
    CViewConsignP view;
    Posted posted;
    posted.Attach(view);
    view.show();
    Pump();
    // Switches to a deal mode and back, so that controls hidden in one mode are proved to return
    // in the other.
    view.SetMode(kDealSell);
    EXPECT_TRUE(view.Control(kOrderNoField)->isVisible());
    EXPECT_FALSE(view.Control(kMaxField)->isVisible());
    EXPECT_FALSE(view.Control(kOrderButton)->isEnabled());
    view.SetMode(kIntentBuy);
    EXPECT_FALSE(view.Control(kOrderNoField)->isVisible());
    EXPECT_TRUE(view.Control(kOrderButton)->isEnabled());

    ASSERT_FALSE(posted.Requests(kPositionsCommand).empty()); // asked when first shown
    // The codes show that the order is by text and not by value: descending text gives 3, 20, 100,
    // while descending numbers would start with 100.
    view.Push(MakeList({Record{kPositionsCommand, {{"error_no", "0"}}},
                        Record{kPositionRowCommand, {{"stock_code", "100"}, {"income_balance", "-1"}}},
                        Record{kPositionRowCommand, {{"stock_code", "20"}}},
                        Record{kPositionRowCommand, {{"stock_code", "3"}, {"income_balance", "2"}}}},
                       view.Model().RequesterId())
                  .get());
    Pump();
    const gridkit::GridModel& grid = view.PositionsGrid()->Model();
    // Three positions and the totals row, which stays last whatever the sort.
    ASSERT_EQ(grid.GetNumberRows(), 4);
    EXPECT_EQ(grid.QuickGetText(0, 0), "3");
    EXPECT_EQ(grid.QuickGetText(0, 2), "100");
    EXPECT_EQ(grid.QuickGetText(0, 3), "汇总");
}

TEST(CancelView, ButtonsKeepTheirTemplatePlacesAndTheGridFillsTheFrame)
{
    // No size is set before the first check, so the buttons are compared at the view's initial
    // size.
    CViewReConsignP view;
    view.show();
    Pump();
    for (int id : {CViewReConsignP::kRefresh, CViewReConsignP::kCancel, CViewReConsignP::kExport}) {
        QWidget* button = FindControl(&view, id);
        ASSERT_NE(button, nullptr) << id;
        EXPECT_EQ(button->geometry(), TemplatePlace(kReConsignTemplateId, id)) << id;
    }
    EXPECT_FALSE(FindControl(&view, CViewReConsignP::kCancelAll)->isVisible());
    struct Case {
        QSize size;
        int w, h; // never below 400 by 300
    };
    // The second size is raised to 400 by 300. The grid then starts at 12, 57 and ends 12 pixels
    // from the right and bottom edges, so it measures 376 by 231.
    for (const Case& c : {Case{{700, 420}, 700, 420}, Case{{300, 100}, 400, 300}}) {
        view.resize(c.size);
        Pump();
        SCOPED_TRACE(c.w);
        EXPECT_EQ(FindControl(&view, 1036)->geometry(), QRect(0, 0, c.w, 25));
        EXPECT_EQ(FindControl(&view, 6082)->geometry(), QRect(10, 22, c.w - 20, c.h - 32));
        EXPECT_EQ(view.Grid()->geometry(), QRect(12, 57, c.w - 24, c.h - 69));
        EXPECT_EQ(FindControl(&view, CViewReConsignP::kCancel)->geometry(),
                  TemplatePlace(kReConsignTemplateId, CViewReConsignP::kCancel));
    }
}

// Sorting moves the rows after they were received. The cancel must follow the order shown in the
// checked row, not the row's place in the answer.
TEST(CancelView, TheCheckedRowIsCancelledByItsNumberAfterAHeadingSort)
{
    Boxes boxes;
    // Yes lets the cancel pass its confirmation; the default No would stop it before the request.
    boxes.answer = platform::IDYES;
    CViewReConsignP view;
    Posted posted;
    posted.Attach(view);
    view.show();
    view.PostMessage(UM_VIEW_ACTIVATE);
    Pump();
    // Activation must ask for the orders exactly once.
    ASSERT_EQ(posted.Requests(kOrderLookupCommand).size(), 1u);
    auto row = [](const char* no, const char* time, const char* amount, const char* dealt) {
        return Record{kOrderRowCommand,
                      {{"entrust_no", no}, {"stock_code", "100"}, {"entrust_bs", "1"}, {"entrust_price", "3.3"},
                       {"entrust_amount", amount}, {"business_amount", dealt}, {"entrust_time", time}}};
    };
    // Number and time rise together, so newest first means 33, 32, 31. Order 31 is partly dealt,
    // 40 of 100.
    view.Push(MakeList({Record{kOrderLookupCommand, {{"error_no", "0"}}}, row("31", "090000", "100", "40"),
                        row("32", "100000", "50", "0"), row("33", "110000", "70", "5")},
                       view.Model().RequesterId())
                  .get());
    Pump();
    CTradeListGrid& grid = *view.Grid();
    ASSERT_EQ(grid.Model().QuickGetText(1, 0), "33"); // newest first
    grid.PressHeading(1);                           // by number: 31 goes to the top
    // 31 is the lowest number and so stands at one end of the sorted list. Its row is looked up
    // rather than assumed, and the next line confirms it.
    const int at = grid.Model().QuickGetText(1, 0) == "31" ? 0 : 2;
    ASSERT_EQ(grid.Model().QuickGetText(1, at), "31");
    GridCheckOnly(grid.Model(), at);
    view.OnCommand(CViewReConsignP::kCancel);
    const auto prechecks = posted.Requests(kPrecheckCommand);
    ASSERT_EQ(prechecks.size(), 1u);
    EXPECT_EQ(Field(prechecks[0], "entrust_no"), "31");
    // What is left to cancel: 100 ordered less 40 dealt.
    EXPECT_EQ(Field(prechecks[0], "entrust_amount"), "60");

    // Nothing checked: the box, nothing sent.
    GridSetAllChecks(grid.Model(), 2);
    view.OnCommand(CViewReConsignP::kCancel);
    // The last text is read because the confirmed cancel above may have left texts of its own.
    EXPECT_EQ(boxes.texts.back(), QStringLiteral("无可撤的单."));
    EXPECT_EQ(posted.Requests(kPrecheckCommand).size(), 1u);
}

} // namespace

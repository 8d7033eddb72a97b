#include "OrderEntryTestSupport.h"
#include "common/SyncMessages.h"
#include "gridkit/GridModel.h"
#include "platform/MessageBox.h"
#include "trade/CTradeListGrid.h"
#include "trade/CViewConsignP.h"
#include "trade/CViewReConsignP.h"
#include "trade/TradeGridRules.h"
#include "trade/TradeMessages.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace oetest;
using namespace trade;

namespace {

void Pump()
{
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}

struct Boxes {
    std::vector<QString> texts;
    std::function<void()> during;
    int answer = platform::IDNO;
    platform::ScopedMessageBoxHook hook{[this](const platform::MessageBoxRequest& r) {
        texts.push_back(r.text);
        if (during) {
            auto once = std::move(during);
            during = nullptr;
            once();
        }
        return answer;
    }};
};

QLineEdit* Edit(CViewConsignP& view, int id) { return static_cast<QLineEdit*>(view.Control(id)); }

TEST(ConsignView, EnterWalksToTheButtonAndASecondEnterDoesNotStartAnotherOrder)
{
    Boxes boxes;
    CViewConsignP view;
    Posted posted;
    posted.Attach(view);
    auto login = LoginData("F1", "pw");
    view.Push(login.get());
    view.show();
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
    QTest::keyClick(button, Qt::Key_Return);
    ASSERT_EQ(boxes.texts.size(), 1u);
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
    view.SetMode(kDealSell);
    EXPECT_TRUE(view.Control(kOrderNoField)->isVisible());
    EXPECT_FALSE(view.Control(kMaxField)->isVisible());
    EXPECT_FALSE(view.Control(kOrderButton)->isEnabled());
    view.SetMode(kIntentBuy);
    EXPECT_FALSE(view.Control(kOrderNoField)->isVisible());
    EXPECT_TRUE(view.Control(kOrderButton)->isEnabled());

    ASSERT_FALSE(posted.Requests(kPositionsCommand).empty()); // asked when first shown
    view.Push(MakeList({Record{kPositionsCommand, {{"error_no", "0"}}},
                        Record{kPositionRowCommand, {{"stock_code", "100"}, {"income_balance", "-1"}}},
                        Record{kPositionRowCommand, {{"stock_code", "20"}}},
                        Record{kPositionRowCommand, {{"stock_code", "3"}, {"income_balance", "2"}}}},
                       view.Model().RequesterId())
                  .get());
    Pump();
    const gridkit::GridModel& grid = view.PositionsGrid()->Model();
    ASSERT_EQ(grid.GetNumberRows(), 4);
    EXPECT_EQ(grid.QuickGetText(0, 0), "3");
    EXPECT_EQ(grid.QuickGetText(0, 2), "100");
    EXPECT_EQ(grid.QuickGetText(0, 3), "汇总");
}

TEST(CancelView, TheCheckedRowIsCancelledByItsNumberAfterAHeadingSort)
{
    Boxes boxes;
    boxes.answer = platform::IDYES;
    CViewReConsignP view;
    Posted posted;
    posted.Attach(view);
    view.show();
    view.PostMessage(UM_VIEW_ACTIVATE);
    Pump();
    ASSERT_EQ(posted.Requests(kOrderLookupCommand).size(), 1u);
    auto row = [](const char* no, const char* time, const char* amount, const char* dealt) {
        return Record{kOrderRowCommand,
                      {{"entrust_no", no}, {"stock_code", "100"}, {"entrust_bs", "1"}, {"entrust_price", "3.3"},
                       {"entrust_amount", amount}, {"business_amount", dealt}, {"entrust_time", time}}};
    };
    view.Push(MakeList({Record{kOrderLookupCommand, {{"error_no", "0"}}}, row("31", "090000", "100", "40"),
                        row("32", "100000", "50", "0"), row("33", "110000", "70", "5")},
                       view.Model().RequesterId())
                  .get());
    Pump();
    CTradeListGrid& grid = *view.Grid();
    ASSERT_EQ(grid.Model().QuickGetText(1, 0), "33"); // newest first
    grid.PressHeading(1);                           // by number: 31 goes to the top
    const int at = grid.Model().QuickGetText(1, 0) == "31" ? 0 : 2;
    ASSERT_EQ(grid.Model().QuickGetText(1, at), "31");
    GridCheckOnly(grid.Model(), at);
    view.OnCommand(CViewReConsignP::kCancel);
    const auto prechecks = posted.Requests(kPrecheckCommand);
    ASSERT_EQ(prechecks.size(), 1u);
    EXPECT_EQ(Field(prechecks[0], "entrust_no"), "31");
    EXPECT_EQ(Field(prechecks[0], "entrust_amount"), "60");

    // Nothing checked: the box, nothing sent.
    GridSetAllChecks(grid.Model(), 2);
    view.OnCommand(CViewReConsignP::kCancel);
    EXPECT_EQ(boxes.texts.back(), QStringLiteral("无可撤的单."));
    EXPECT_EQ(posted.Requests(kPrecheckCommand).size(), 1u);
}

} // namespace

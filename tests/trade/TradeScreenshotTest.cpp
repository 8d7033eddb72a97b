// The five list views and the function tree as a person sees them, filled
// with the test exchange's demo account, saved in the build's artifacts
// folder. The checks make sure each picture holds a filled list with
// coloured rows, not an empty frame.
#include "trade/CViewBargainHistoryP.h"
#include "trade/CViewBargainP.h"
#include "trade/CViewConsignInQueryP.h"
#include "trade/CViewFuncTreeP.h"
#include "trade/CViewOrderP.h"
#include "trade/CViewPurchaseOrderP.h"

#include "TradeService.h"
#include "platform/Fonts.h"
#include "protocol/TradeRequest.h"
#include "support/ImageChecks.h"
#include "trade/TradeTestSupport.h"

#include <QApplication>
#include <QDateEdit>
#include <QDir>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

using namespace trade;

// The exchange's answer to a request, decoded as the controller delivers it.
std::unique_ptr<IPCS_RECV_LIST> AnswerOf(exsim::TradeService& service, const INTER_PACK& posted, int requester)
{
    std::unique_ptr<IProtocol> protocol(CreateProtocol());
    const auto& send = static_cast<const INTER_PACK_NET_SEND&>(posted);
    // The encoded pack belongs to the protocol object and goes back through ReleasePack. The
    // string_view handed to Answer points into that pack, so the release has to come after the
    // exchange has answered.
    NET_PACK* encoded = protocol->Encode(static_cast<const NET_PACK_PARSE*>(send.pack.get()));
    std::string note;
    const exsim::Packet answer = service.Answer(
        static_cast<uint16_t>(encoded->command), exsim::kKindTrade,
        std::string_view(reinterpret_cast<const char*>(encoded->Data()), encoded->Length()), &note);
    protocol->ReleasePack(encoded);
    auto list = std::make_unique<IPCS_RECV_LIST>();
    list->requester = requester;
    tradetest::DecodeInto(*protocol, answer.objectId, answer.command, answer.body, list.get());
    return list;
}

// Delivers events already posted without entering an event loop, so timers and real input stay out
// of the picture. The repeats also cover events that handlers post in turn.
void Pump()
{
    for (int i = 0; i < 4; ++i)
        QCoreApplication::sendPostedEvents();
}

class TradeScreenshot : public ::testing::Test {
protected:
    // The fonts are substituted before a test body builds its view. A failed mkpath is fatal here,
    // and the test body is then skipped.
    void SetUp() override
    {
        platform::InstallFontSubstitutions();
        ASSERT_TRUE(QDir().mkpath(dir));
    }

    // Shows the view, lets it ask, answers from the exchange, saves the picture.
    void Shoot(CTradeListView& view, int requester, const QString& name, bool coloured = true)
    {
        // The answer is made and pushed from inside the post itself, so the view is filled without
        // a controller or a connection. Accept decides first, and a refused answer never reaches
        // Push.
        view.SetPostCallback([&](const INTER_PACK* m) {
            const auto answer = AnswerOf(service, *m, requester);
            if (view.Accept(answer.get()))
                view.Push(answer.get());
        });
        IPCS_VIEW_INIT_DATA init;
        init.loginData.AddField("fund_account", "10000001");
        init.loginData.AddField("password", exsim::kDemoPassword);
        init.loginData.AddField("account_content", "10000001");
        view.Push(&init);
        view.resize(760, 380);
        view.show();
        Pump();
        // Only views with a date range pass the cast; the others skip this step. The date has to
        // be set before the click, because the query covers the range chosen at that moment.
        if (auto* range = dynamic_cast<CDateRangeView*>(&view))
            range->StartPicker()->setDate(QDate::currentDate().addDays(-35));
        view.QueryButton()->click();
        Pump();
        // A single row could be just the row of an empty list, so at least two are required before
        // the picture is judged.
        ASSERT_GT(view.Grid().GetNumberRows(), 1) << name.toStdString();
        const QImage img = view.grab().toImage();
        ASSERT_TRUE(img.save(dir + "/" + name + ".png"));
        // This is the grid's place in a view of 760 by 380: 760 - 24 = 736 wide and 380 - 69 = 311
        // high. It must change together with the resize above.
        const QRect gridArea(12, 57, 736, 311);
        EXPECT_GT(CountPixels(img, gridArea, [](QColor c) { return c.lightness() < 100; }), 500) << "readable text";
        if (coloured) {
            // The bound on green keeps white out, since white has a full red part too. The green
            // check below bounds red for the same reason.
            EXPECT_GT(CountPixels(img, gridArea, [](QColor c) { return c.red() > 180 && c.green() < 80; }), 20)
                << "red rows";
            EXPECT_GT(CountPixels(img, gridArea, [](QColor c) { return c.green() > 100 && c.red() < 60; }), 20)
                << "green rows";
        }
    }

    const QString dir = QStringLiteral(VELMORA_ARTIFACTS_DIR);
    // The fixture is built anew for each test, so no test sees what another did to the exchange.
    // Its clock is the real one, in step with the pickers' current date.
    exsim::TradeService service{exsim::DemoAccounts(), [] { return time(nullptr); }, {}, "KBQ", "KBQ"};
};

TEST_F(TradeScreenshot, DayOrders)
{
    CViewConsignInQueryP view;
    Shoot(view, view.Model().Requester(), QStringLiteral("trade_day_orders"));
}

TEST_F(TradeScreenshot, DayDeals)
{
    CViewBargainP view;
    // Passing false drops only the red and green counts; the row count and the dark text are still
    // checked.
    Shoot(view, view.Model().Requester(), QStringLiteral("trade_day_deals"), false);
}

TEST_F(TradeScreenshot, DealHistory)
{
    CViewBargainHistoryP view;
    Shoot(view, view.Model().Requester(), QStringLiteral("trade_deal_history"));
}

TEST_F(TradeScreenshot, FundsAndPositions)
{
    CViewOrderP view;
    Shoot(view, view.Model().Requester(), QStringLiteral("trade_funds_positions"), false);
}

TEST_F(TradeScreenshot, DeliveryStatements)
{
    CViewPurchaseOrderP view;
    Shoot(view, view.Model().Requester(), QStringLiteral("trade_delivery"));
}

TEST_F(TradeScreenshot, FunctionTree)
{
    CViewFuncTreeP tree;
    tree.FillDefault();
    tree.resize(160, 330);
    tree.show();
    tree.SelectByData(10);
    Pump();
    const QImage img = tree.grab().toImage();
    ASSERT_TRUE(img.save(dir + "/trade_function_tree.png"));
    EXPECT_GT(CountPixels(img, img.rect(), [](QColor c) { return c.lightness() < 100; }), 300);
    // The comparison is exact, so only pixels of the plain fill count, not the blended edges of
    // text. The threshold is 1000 of the 160 * 330 = 52800 pixels.
    EXPECT_GT(CountPixels(img, img.rect(), [](QColor c) { return c == QColor(0xEC, 0xF3, 0xF6); }), 1000)
        << "the tree's own background";
}

} // namespace

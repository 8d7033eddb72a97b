// Order entry and the cancel view registered with the controller, its trade
// link connected to the test exchange over 127.0.0.1, orders signed by the
// bank stand-in library: an intent order placed from the form and cancelled
// from the list, with both views' pre-processing answers on the same link.
#include "OrderEntryTestSupport.h"
#include "SigningSetup.h"

#include "ExchangeSim.h"
#include "app/Global.h"
#include "gridkit/GridModel.h"
#include "net/INetThread.h"
#include "net/INetTrans.h"
#include "platform/MessageBox.h"
#include "protocol/IProtocol.h"
#include "trade/CTradeListGrid.h"
#include "trade/CViewConsignP.h"
#include "trade/CViewReConsignP.h"
#include "trade/TradeGridRules.h"
#include "trade/TradeMessages.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>

namespace {

using namespace trade;

// Runs the real controller, connection and receive thread against the exchange, so answers arrive
// while the test pumps events and not inside the posting call.
class OrderGlobalTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The order matters: the certificates exist before the exchange loads user.crt, the
        // exchange listens before the connection is opened, and the link has its connection before
        // the background thread starts.
        ASSERT_TRUE(scratch.Ok());
        ASSERT_EQ(oetest::StartSigning(scratch.Path(), bank), "");
        options.quoteMovesPerSecond = 0;
        options.signerCertFiles = {(scratch.Path() / "user.crt").string()};
        std::string error;
        ASSERT_TRUE(sim.Start(options, &error)) << error;
        g = Global::Create();
        ASSERT_NE(g, nullptr);
        g->SetProtocol(std::unique_ptr<IProtocol>(CreateProtocol()));
        conn.reset(CreateNetTrans());
        ASSERT_EQ(conn->Connect("127.0.0.1", sim.TradePort(), 0, 3000, nullptr), 1);
        const unsigned char hello[12] = {2, 1, 5, 3, 8, 0, 18, 6, 0, 0, 0, 0};
        NET_PACK p;
        p.objectId = 1;
        p.serviceKind = 5;
        p.command = 1;
        p.flag = 1;
        p.SetData(hello, sizeof hello);
        ASSERT_GT(conn->Send(&p), 0);
        thread.reset(CreateNetThread());
        ASSERT_EQ(thread->Start(), 1);
        // The receive callback is a plain function pointer and learns which link it serves from
        // this value. It is set before AddSync, after which data can arrive. The link belongs to
        // the controller, so the thread must be gone before the controller is destroyed.
        thread->SetUserData(reinterpret_cast<intptr_t>(&g->TradeLink()));
        thread->SetCallback(&Global::OnTradeReceive);
        ASSERT_EQ(thread->AddSync(conn.get()), 1);
        g->TradeLink().SetConnection(conn.get());
        ASSERT_TRUE(g->StartBackgroundThread());
    }

    void TearDown() override
    {
        // SetUp may have stopped at any of its steps, hence the null checks. The background thread
        // stops first, then the connection leaves the receive thread and the link forgets it, and
        // only after that is it freed.
        if (g) {
            g->StopBackgroundThread();
            if (thread && conn)
                thread->RemoveSync(conn.get());
            g->TradeLink().SetConnection(nullptr);
        }
        conn.reset();
        thread.reset();
        // Comes after the receive thread is gone, because the callback's user data points into the
        // controller.
        Global::Destroy();
        sim.Stop();
        bank.Release();
        platform::SetProgramDirectoryOverride("");
    }

    // Registered for its own life: the controller must not offer messages
    // to a view that is gone.
    struct Registration {
        Global* g;
        IPackRegist* view;
        ~Registration() { g->UnregisterReceiver(view); }
    };
    // Keep the result in a named variable declared after the view: a discarded result unregisters
    // at once, and the later declaration makes it unregister before the view is destroyed. It
    // should not be copied, since each copy would unregister the view again.
    Registration Register(IPackRegist& view)
    {
        g->RegisterReceiver(&view);
        return Registration{g, &view};
    }
    // The broadcast hands the account to the views, so they have to be registered before this is
    // called.
    void Login()
    {
        NET_PACK_PARSE login;
        login.AddField("fund_account", "10000001");
        login.AddField("password", exsim::kDemoPassword);
        login.AddField("account_content", "10000001");
        g->SetLoginData(login);
        g->BroadcastViewInitData();
    }

    // Pumps Qt events until the condition holds, for at most five seconds. The condition is tested
    // before each pump, so one that already holds returns at once. Sleeping instead would leave
    // the views' queued messages unhandled.
    static bool WaitUntil(const std::function<bool()>& done)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        return true;
    }

    testsupport::ScratchDir scratch{"ordercontroller"};
    BankSignClient bank;
    exsim::SimOptions options;
    exsim::ExchangeSim sim;
    Global* g = nullptr;
    std::unique_ptr<INetTrans> conn;
    std::unique_ptr<INetThread> thread;
};

TEST_F(OrderGlobalTest, AnIntentOrderPlacedFromTheFormAndCancelledFromTheList)
{
    std::vector<QString> boxes;
    // Answers Yes to each message box, the order confirmation included, and records its text. The
    // vector is declared before the hook and so outlives it.
    platform::ScopedMessageBoxHook hook([&](const platform::MessageBoxRequest& r) {
        boxes.push_back(r.text);
        return platform::IDYES;
    });
    CViewConsignP entry(nullptr, &bank);
    CViewReConsignP cancel(nullptr, &bank);
    const Registration keepEntry = Register(entry);
    const Registration keepCancel = Register(cancel);
    Login();
    entry.show();
    cancel.show();
    QApplication::processEvents();

    // No mode is chosen here: the form's initial mode already gives an intent order.
    entry.Model().SetCodeText("800001");
    entry.Model().SetPriceText("3.25");
    entry.Model().SetQuantityText("12");
    entry.OnCommand(kOrderButton);
    const QString success = QStringLiteral("申报成功!申报单号:");
    // The confirmation box comes first, so the wait is for a box that starts with the success
    // text. If it does not come, the last box is printed as the likely reason.
    ASSERT_TRUE(WaitUntil([&] { return !boxes.empty() && boxes.back().startsWith(success); }))
        << (boxes.empty() ? QString() : boxes.back()).toStdString();
    const std::string number = boxes.back().mid(success.size()).toStdString();
    ASSERT_TRUE(sim.Intents().Find(number));
    EXPECT_TRUE(entry.Control(kOrderButton)->isEnabled());

    // The message is only queued here. It is handled, and the list filled, while the next wait
    // pumps events.
    ASSERT_TRUE(platform::PostWindowMessage(&cancel.m_hWnd, ::UM_VIEW_ACTIVATE, 0, 0));
    gridkit::GridModel& grid = cancel.Grid()->Model();
    int row = -1;
    // The grid is searched again on each turn because its rows appear only once the answer has
    // arrived. The row is found by order number, not by an assumed position.
    ASSERT_TRUE(WaitUntil([&] {
        for (int r = 0; r < grid.GetNumberRows(); ++r)
            if (grid.QuickGetText(1, r) == number)
                row = r;
        return row >= 0;
    }));
    // The cancel command acts on the checked row, so the other rows must be unchecked.
    GridCheckOnly(grid, row);
    cancel.OnCommand(CViewReConsignP::kCancel);
    // The proof is taken from the exchange's own list of open intents and not from what the view
    // displays.
    ASSERT_TRUE(WaitUntil([&] { return !sim.Intents().Find(number); }));
    // One signature for the order and one for its cancel.
    EXPECT_EQ(sim.Orders().VerifiedSignatures(), 2);
    EXPECT_EQ(sim.Orders().RefusedSignatures(), 0);
}

} // namespace

// Order entry and the cancel view registered with the controller, its trade
// link connected to the test exchange over 127.0.0.1, orders signed by the
// bank stand-in library: an intent order placed from the form and cancelled
// from the list, with both views' pre-processing answers on the same link.
#include "OrderEntryTestSupport.h"
#include "SigningSetup.h"

#include "ControllerOnTradeLink.h"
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

class OrderGlobalTest : public ::testing::Test, protected tradetest::ControllerOnTradeLink {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(scratch.Ok());
        ASSERT_EQ(oetest::StartSigning(scratch.Path(), bank), "");
        options.quoteMovesPerSecond = 0;
        options.signerCertFiles = {(scratch.Path() / "user.crt").string()};
        ASSERT_NO_FATAL_FAILURE(Start(options));
    }

    void TearDown() override
    {
        Stop();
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
    Registration Register(IPackRegist& view)
    {
        g->RegisterReceiver(&view);
        return Registration{g, &view};
    }
    void Login()
    {
        NET_PACK_PARSE login;
        login.AddField("fund_account", "10000001");
        login.AddField("password", exsim::kDemoPassword);
        login.AddField("account_content", "10000001");
        g->SetLoginData(login);
        g->BroadcastViewInitData();
    }

    testsupport::ScratchDir scratch{"ordercontroller"};
    BankSignClient bank;
    exsim::SimOptions options;
};

TEST_F(OrderGlobalTest, AnIntentOrderPlacedFromTheFormAndCancelledFromTheList)
{
    std::vector<QString> boxes;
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

    entry.Model().SetCodeText("800001");
    entry.Model().SetPriceText("3.25");
    entry.Model().SetQuantityText("12");
    entry.OnCommand(kOrderButton);
    const QString success = QStringLiteral("申报成功!申报单号:");
    ASSERT_TRUE(WaitUntil([&] { return !boxes.empty() && boxes.back().startsWith(success); }))
        << (boxes.empty() ? QString() : boxes.back()).toStdString();
    const std::string number = boxes.back().mid(success.size()).toStdString();
    ASSERT_TRUE(sim.Intents().Find(number));
    EXPECT_TRUE(entry.Control(kOrderButton)->isEnabled());

    ASSERT_TRUE(platform::PostWindowMessage(&cancel.m_hWnd, ::UM_VIEW_ACTIVATE, 0, 0));
    gridkit::GridModel& grid = cancel.Grid()->Model();
    int row = -1;
    ASSERT_TRUE(WaitUntil([&] {
        for (int r = 0; r < grid.GetNumberRows(); ++r)
            if (grid.QuickGetText(1, r) == number)
                row = r;
        return row >= 0;
    }));
    GridCheckOnly(grid, row);
    cancel.OnCommand(CViewReConsignP::kCancel);
    ASSERT_TRUE(WaitUntil([&] { return !sim.Intents().Find(number); }));
    EXPECT_EQ(sim.Orders().VerifiedSignatures(), 2);
    EXPECT_EQ(sim.Orders().RefusedSignatures(), 0);
}

} // namespace

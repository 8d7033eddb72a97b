// The list views registered with the controller, its trade link connected
// to the test exchange over 127.0.0.1: a view's request travels through the
// controller's command list and send path, the answer through the socket
// thread, the receive ring, the codec and the broadcast into the view's
// queue, and the view fills its grid.
#include "trade/CViewConsignInQueryP.h"
#include "trade/CViewOrderP.h"

#include "ExchangeSim.h"
#include "app/Global.h"
#include "controls/CColorStatic.h"
#include "net/INetThread.h"
#include "net/INetTrans.h"
#include "platform/NumberText.h"
#include "protocol/IProtocol.h"
#include "protocol/AnswerRouting.h"
#include "protocol/TradeAnswer.h"
#include "protocol/TradeRequest.h"
#include "common/RecvList.h"
#include "trade/TradeMessages.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>

namespace {

using namespace trade;

// The tests below post the global constant while the views react to the one in the trade
// namespace, so a difference must stop the build instead of showing up as a wait that times out.
static_assert(trade::UM_VIEW_ACTIVATE == ::UM_VIEW_ACTIVATE, "the views take the frame's activation");

// Runs the real controller against an exchange in the same process. The controller comes from
// Global::Create and goes with Global::Destroy, so the fixture holds it by plain pointer; the
// connection and the socket thread are owned here, and the trade link only borrows the connection.
class TradeGlobalTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        options.quoteMovesPerSecond = 0;
        std::string error;
        ASSERT_TRUE(sim.Start(options, &error)) << error;
        g = Global::Create();
        ASSERT_NE(g, nullptr);
        g->SetProtocol(std::unique_ptr<IProtocol>(CreateProtocol()));

        // Connecting comes first, because both the socket thread and the trade link are given this
        // object. The calls checked against 1 here report success that way.
        conn.reset(CreateNetTrans());
        ASSERT_EQ(conn->Connect("127.0.0.1", sim.TradePort(), 0, 3000, nullptr), 1);
        const unsigned char hello[12] = {2, 1, 5, 3, 8, 0, 18, 6, 0, 0, 0, 0};
        // This pack goes out directly on the connection, before the trade link knows it, so it
        // precedes any request that a test posts through the controller.
        NET_PACK p;
        p.objectId = 1;
        p.serviceKind = 5;
        p.command = 1;
        p.flag = 1;
        p.SetData(hello, sizeof hello);
        ASSERT_GT(conn->Send(&p), 0);
        thread.reset(CreateNetThread());
        ASSERT_EQ(thread->Start(), 1);
        // User data and callback are in place before AddSync hands over the connection, so the
        // first bytes read already find their link. The link belongs to the controller, so the
        // thread has to let go of the connection before Global::Destroy runs.
        thread->SetUserData(reinterpret_cast<intptr_t>(&g->TradeLink()));
        thread->SetCallback(&Global::OnTradeReceive);
        ASSERT_EQ(thread->AddSync(conn.get()), 1);
        g->TradeLink().SetConnection(conn.get());
        ASSERT_TRUE(g->StartBackgroundThread());
    }

    // Also runs when an ASSERT in SetUp failed halfway, so the controller, the thread and the
    // connection may each still be null.
    void TearDown() override
    {
        if (g) {
            for (IPackRegist* r : registered)
                g->UnregisterReceiver(r);
            g->StopBackgroundThread();
            if (thread && conn)
                thread->RemoveSync(conn.get());
            // The link keeps a raw pointer, so it must drop the connection before conn.reset()
            // deletes it.
            g->TradeLink().SetConnection(nullptr);
        }
        conn.reset();
        thread.reset();
        Global::Destroy();
        sim.Stop();
    }

    // As the main frame does: register the view, hand every view the login data.
    void Register(CTradeListView& view)
    {
        g->RegisterReceiver(&view);
        registered.push_back(&view);
        // The broadcast takes no argument and relies on what SetLoginData stored, so the login has
        // to be set before it.
        NET_PACK_PARSE login;
        login.AddField("fund_account", "10000001");
        login.AddField("password", exsim::kDemoPassword);
        login.AddField("account_content", "10000001");
        g->SetLoginData(login);
        g->BroadcastViewInitData();
        view.resize(700, 360);
        view.show();
    }

    // Polls a condition for up to five seconds. Events are processed between checks because posted
    // messages reach the views on this thread; a plain sleep would leave them undelivered. The
    // condition is tested before the deadline, so it gets a last look after the final slice of at
    // most 20 ms.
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

    exsim::SimOptions options;
    exsim::ExchangeSim sim;
    Global* g = nullptr;
    // Owned here, but the socket thread and the trade link point to it as well; both must release
    // it before it is reset.
    std::unique_ptr<INetTrans> conn;
    std::unique_ptr<INetThread> thread;
    // Borrowed pointers, kept so that TearDown can take each receiver off the controller again.
    std::vector<IPackRegist*> registered;
};

TEST_F(TradeGlobalTest, DayOrdersAndFundsFillThroughTheController)
{
    CViewConsignInQueryP orders;
    CViewOrderP funds;
    Register(orders);
    Register(funds);
    // Posting only queues the activation; the views handle it, and send their queries, once
    // WaitUntil runs the event loop.
    ASSERT_TRUE(platform::PostWindowMessage(&orders.m_hWnd, ::UM_VIEW_ACTIVATE, 0, 0));
    ASSERT_TRUE(platform::PostWindowMessage(&funds.m_hWnd, ::UM_VIEW_ACTIVATE, 0, 0));
    // An empty list shows a single placeholder row, while one record plus the summary makes two,
    // so more than one row means that real records arrived.
    ASSERT_TRUE(WaitUntil([&] { return orders.Grid().GetNumberRows() > 1 && funds.Grid().GetNumberRows() > 1; }));

    const int rows = orders.Grid().GetNumberRows();
    EXPECT_EQ(rows, static_cast<int>(orders.Model().Records().size()) + 1);
    EXPECT_EQ(orders.Grid().QuickGetText(0, rows - 1), "汇总");
    // The total is added up again from the records, so the summary cell is checked against the
    // data and not against a fixed number.
    int64_t amount = 0;
    for (const auto& r : orders.Model().Records())
        amount += r.entrust_amount;
    EXPECT_EQ(orders.Grid().QuickGetText(7, rows - 1), platform::FormatInt(amount));
    gridkit::CUGCell cell;
    // Comparing grid row 0 with Records()[0] works because the model already holds its records in
    // display order. The expectation knows two colours, so the first order must be a buy or a
    // sell.
    orders.Grid().Model().GetResolvedCell(0, 0, &cell);
    EXPECT_EQ(cell.GetTextColor(), orders.Model().Records()[0].entrust_bs == 1 ? kBuyRowColor : kSellRowColor);

    // Funds and positions come in separate answers, so filled position rows do not prove that the
    // figures have arrived. A dash is what a figure shows until then.
    ASSERT_TRUE(WaitUntil([&] { return funds.Figure(0)->GetStoredText() != QStringLiteral("-"); }));
    EXPECT_NE(funds.Figure(3)->GetStoredText(), QStringLiteral("-"));
    EXPECT_EQ(funds.Grid().GetNumberRows(), static_cast<int>(funds.Model().Records().size()) + 1);
}

// Records the requester of every trading answer it is pushed, in order.
class AnswerLog final : public IPackRegist {
public:
    // The code is checked before the cast, since only an IPC_RECV_LIST message has the list
    // layout. The 2 is the length of kAnswers and must change with it.
    bool Accept(const INTER_PACK* m) override
    {
        static const int kAnswers[] = {kDayOrdersCommand, kFundsCommand};
        return m && m->Code() == IPC_RECV_LIST && static_cast<const IPCS_RECV_LIST*>(m)->ContainsCommand(kAnswers, 2);
    }
    // Empties the queue into requesters_ and returns everything collected so far, so WaitUntil can
    // call it repeatedly and the final comparison still sees the full order.
    std::vector<int> Requesters()
    {
        while (auto m = Pop())
            requesters_.push_back(static_cast<IPCS_RECV_LIST&>(*m).requester);
        return requesters_;
    }

private:
    std::vector<int> requesters_;
};

TEST_F(TradeGlobalTest, EachAnswerGoesToTheRequesterThatWaitsForIt)
{
    AnswerLog log;
    g->RegisterReceiver(&log);
    registered.push_back(&log);
    const TradeAccount account{"10000001", exsim::kDemoPassword, "10000001"};
    TradeRequest orders(kDayOrdersCommand);
    BuildDayOrdersRequest(account, &orders);
    TradeRequest funds(kFundsCommand);
    BuildFundsRequest(account, &funds);
    // Two requesters of the same function and one of another, sent in this
    // order: the server answers each function in order.
    const int first = AnswerRouting::NewRequesterId();
    const int second = AnswerRouting::NewRequesterId();
    const int third = AnswerRouting::NewRequesterId();
    // The day-orders request is built once and sent twice; BuildSend makes a new pack each time,
    // and only the requester on it differs. The funds request sits between the two to show that
    // each function keeps its own queue.
    for (auto [request, requester] : {std::pair{&orders, first}, std::pair{&funds, third}, std::pair{&orders, second}}) {
        const auto send = request->BuildSend();
        send->requester = requester;
        ASSERT_EQ(g->Post(send.get()), 1);
    }
    ASSERT_TRUE(WaitUntil([&] { return log.Requesters().size() >= 3; }));
    EXPECT_EQ(log.Requesters(), (std::vector<int>{first, third, second}));
    // Function 431 answers the day orders. Each answer took one waiting requester out, so two
    // requests and two answers leave none.
    EXPECT_EQ(g->TradeLink().Answers().Waiting(431), 0u);
    // A closed connection forgets who waited: a later answer on a new one
    // cannot reach an old requester.
    g->TradeLink().Answers().RequestSent(431, first);
    g->TradeLink().SetConnection(nullptr);
    EXPECT_EQ(g->TradeLink().Answers().Waiting(431), 0u);
    g->TradeLink().SetConnection(conn.get());
}

} // namespace

// The transfer board's rules against the test exchange: its 656 requests go
// through the controller on the quote link, the transfer service pages the
// exchange's intent book, and the row button's hand-over is broadcast to
// order entry.
#include "app/GlobalTestSupport.h"

#include "ExchangeSim.h"
#include "IntentBook.h"
#include "Market.h"

#include "common/FixedText.h"
#include "common/QuotaMark.h"
#include "common/SyncMessages.h"
#include "net/INetThread.h"
#include "net/INetTrans.h"
#include "protocol/IProtocol.h"
#include "protocol/SessionParsers.h"
#include "quote/QuoteViewMessages.h"
#include "quote/TransferBoardModel.h"
#include "quote/TransferGridModel.h"

#include <gtest/gtest.h>

#include <deque>
#include <thread>

using namespace quote;
using globaltest::Receiver;

namespace {

// Decides which broadcast messages are queued by asking the board itself. Until SetUp has set the
// model everything is refused, so no message can reach a board that does not exist yet.
class BoardReceiver : public IPackRegist {
public:
    TransferBoardModel* model = nullptr;
    bool Accept(const INTER_PACK* m) override { return model != nullptr && model->Accept(m); }
};

class Host : public ITransferBoardHost {
public:
    explicit Host(Global& g) : g_(g) {}
    // Timers do nothing here. Polls happen when a test calls OnTimer, which keeps the number of
    // expected answers exact.
    void SetTimer(unsigned, unsigned) override {}
    void KillTimer(unsigned) override {}
    // Hands the message to the real controller, whose nonzero result counts as sent.
    bool Send(const INTER_PACK& m) override { return g_.Post(&m) != 0; }
    void PostSelf(unsigned msg, platform::WPARAM w, platform::LPARAM l) override { posted.push_back({msg, w, l}); }
    bool IsBoardVisible() const override { return true; }
    int FindQuoteRecord(std::string_view market, std::string_view code, QuoteRecord* out) override
    {
        return g_.FindQuoteRecord(market, code, out);
    }
    void SetLabel(int id, const std::string& text) override { labels[id] = text; }
    gridkit::GridModel& Grid(int i) override { return grids[i]; }

    struct Post {
        unsigned msg;
        platform::WPARAM w;
        platform::LPARAM l;
    };
    std::deque<Post> posted;
    std::map<int, std::string> labels;
    gridkit::GridModel grids[3];

private:
    Global& g_;
};

class TransferExchange : public ::testing::Test {
protected:
    // The order matters: the exchange must be running before its port can be used, the board must
    // exist before the receiver points to it, and the receiver is registered once it has its
    // model. The background thread starts last, when everything it may reach is in place.
    void SetUp() override
    {
        options.quoteMovesPerSecond = 0;
        std::string error;
        ASSERT_TRUE(sim.Start(options, &error)) << error;
        g = std::make_unique<Global>();
        g->SetProtocol(std::unique_ptr<IProtocol>(CreateProtocol()));
        ConnectQuoteLink();
        host = std::make_unique<Host>(*g);
        board = std::make_unique<TransferBoardModel>(*host, &receiver);
        for (int i = 0; i < 2; ++i)
            SetupIntentGrid(host->grids[i], 0, 0);
        SetupDealGrid(host->grids[2], 0, 0);
        receiver.model = board.get();
        g->RegisterReceiver(&receiver);
        g->RegisterReceiver(&orderEntry);
        ASSERT_TRUE(g->StartBackgroundThread());
    }
    // Undoes SetUp from the users down to what they use: the background thread stops, then the
    // connection leaves the network thread and the quote link, and after that it is freed. The
    // null checks cover a SetUp that ended early.
    void TearDown() override
    {
        if (g)
            g->StopBackgroundThread();
        if (thread && conn)
            thread->RemoveSync(conn.get());
        if (g)
            g->QuoteLink().SetConnection(nullptr);
        conn.reset();
        thread.reset();
        g.reset();
        sim.Stop();
    }

    void ConnectQuoteLink()
    {
        conn.reset(CreateNetTrans());
        ASSERT_EQ(conn->Connect("127.0.0.1", sim.QuotePort(), 0, 3000, nullptr), 1);
        protocol::LoginRequestBody hello;
        hello.major = 1;
        hello.minor = 5;
        hello.revision = 3;
        hello.build = 8;
        hello.bourseId = 18;
        hello.loginType = 5; // quote
        NET_PACK p;
        protocol::MakeHelloPack(hello, &p);
        // The hello is sent directly on the connection before the network thread takes it over, so
        // it is the first pack on the link.
        ASSERT_GT(conn->Send(&p), 0);
        thread.reset(CreateNetThread());
        ASSERT_EQ(thread->Start(), 1);
        // The user data and callback are set before the connection is added, since data may arrive
        // from then on and the callback needs the link to deliver it to.
        thread->SetUserData(reinterpret_cast<intptr_t>(&g->QuoteLink()));
        thread->SetCallback(&Global::OnQuoteReceive);
        ASSERT_EQ(thread->AddSync(conn.get()), 1);
        g->QuoteLink().SetConnection(conn.get());
    }

    // Hands n answers the board took to it, as its window would.
    bool Answers(size_t n)
    {
        // Waits for at least n queued messages, so n must match the requests made since the last
        // call. With too small a number the checks could run before the remaining answers are in.
        if (!receiver.WaitForQueuedFor(n))
            return false;
        receiver.Drain([this](INTER_PACK& m) { board->Handle(m); });
        // Messages the board posts while handling, or while running an earlier post, are worked
        // off here before the caller looks at grids and labels.
        while (!host->posted.empty()) {
            const auto p = host->posted.front();
            host->posted.pop_front();
            board->OnMessage(p.msg, p.w, p.l);
        }
        return true;
    }
    // Calls Handle directly, since these two messages come from the test and not through the
    // controller. Whatever the board posts meanwhile waits for the next Answers.
    void Select(const std::string& code)
    {
        IPCS_QUOTA_MARK mark;
        mark.state = MARKET_OPEN;
        WriteFixedText(mark.mark_code, sim.GetMarket().Code());
        board->Handle(mark);
        IPCS_QUOTA_FIGURE_INIT figure;
        figure.marketCode.Assign(sim.GetMarket().Code().data(), sim.GetMarket().Code().size());
        figure.commodityCode.Assign(code.data(), code.size());
        board->Handle(figure);
    }
    std::vector<std::string> Column0(int grid) const
    {
        std::vector<std::string> out;
        for (int r = 0; r < host->grids[grid].GetNumberRows(); ++r)
            out.push_back(host->grids[grid].QuickGetText(0, r));
        return out;
    }
    static std::vector<std::string> Numbers(const std::vector<exsim::IntentEntry>& orders, size_t from, size_t n)
    {
        std::vector<std::string> out;
        // The end is cut to the size of the list: with 30 orders, starting at 24 and asking for 12
        // gives 6 numbers, and a start past the end gives none.
        for (size_t i = from; i < std::min(orders.size(), from + n); ++i)
            out.push_back(orders[i].entrustNo);
        return out;
    }

    struct QueueReceiver : BoardReceiver {
        bool WaitForQueuedFor(size_t n) const
        {
            // Answers cross a socket and other threads, so the queue is polled every 2 ms for up
            // to 5 seconds. The steady clock keeps the limit independent of changes to the system
            // time.
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            while (QueuedCount() < n) {
                if (std::chrono::steady_clock::now() > end)
                    return false;
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
            return true;
        }
    };

    exsim::SimOptions options;
    exsim::ExchangeSim sim;
    std::unique_ptr<Global> g;
    std::unique_ptr<INetTrans> conn;
    std::unique_ptr<INetThread> thread;
    QueueReceiver receiver;
    Receiver orderEntry{{IPC_COMM_SYNC_TRANSFER}};
    std::unique_ptr<Host> host;
    std::unique_ptr<TransferBoardModel> board;
};

} // namespace

TEST_F(TransferExchange, PagesThroughABookAndHandsAnIntentOver)
{
    // The commodity with the deepest buy book.
    std::string code;
    size_t depth = 0;
    for (int i = 0; i < sim.GetMarket().Count(); ++i) {
        const std::string c = sim.GetMarket().Commodity(i).code;
        // The strict comparison keeps the first commodity among equally deep ones.
        if (sim.Intents().Count(c, exsim::kIntentBuy) > depth)
            depth = sim.Intents().Count(c, exsim::kIntentBuy), code = c;
    }
    // More than 24 orders make page 2 full, and keep it full after one of its orders is taken
    // below. The page count rounds up: 25 orders give (25 + 11) / 12 = 3.
    ASSERT_GT(depth, 24u);
    const int pages = static_cast<int>((depth + 11) / 12);

    Select(code); // both books asked for page 1
    ASSERT_TRUE(Answers(2));
    auto orders = sim.Intents().Side(code, exsim::kIntentBuy);
    EXPECT_EQ(Column0(0), Numbers(orders, 0, 12));
    EXPECT_EQ(host->labels[LabelPageBuy], "1/" + std::to_string(pages));
    EXPECT_EQ(Column0(1), Numbers(sim.Intents().Side(code, exsim::kIntentSell), 0, 12));

    board->NextPage(TransferBoardModel::SideBuy);
    // One side was paged, so one answer is due, unlike the two after Select.
    ASSERT_TRUE(Answers(1));
    EXPECT_EQ(Column0(0), Numbers(orders, 12, 12));
    EXPECT_EQ(host->labels[LabelPageBuy], "2/" + std::to_string(pages));

    // A deal takes an order of the shown page; the next poll of the same
    // page echoes the shown numbers and the row goes.
    ASSERT_TRUE(sim.Intents().Take(orders[13].entrustNo, orders[13].num));
    board->OnTimer(TransferBoardModel::TimerBuy);
    ASSERT_TRUE(Answers(1));
    // The book is read again after the deal. Index 13 was the second row of page 2; with it gone,
    // the former index 24 moves up to 23 and fills the last row.
    orders = sim.Intents().Side(code, exsim::kIntentBuy);
    EXPECT_EQ(Column0(0), Numbers(orders, 12, 12));
    EXPECT_EQ(board->Book(1).Total(), static_cast<int>(depth) - 1);
    // Row 0 is still the same order, because the one taken stood behind it.
    EXPECT_EQ(host->grids[0].QuickGetText(1, 0), MaskAccount(orders[12].account));

    // The row button: order entry hears of the intent.
    board->OnMessage(UM_TRANSFER_DEAL_CLICKED, 0, TransferBoardModel::SideBuy);
    // The hand-over travels through the controller to another receiver, so it has to be waited for
    // before it is read.
    ASSERT_TRUE(orderEntry.WaitForQueued(1));
    const auto handed = orderEntry.TakeAll();
    const auto& sync = static_cast<const IPCS_COMM_SYNC_TRANSFER&>(*handed.front());
    EXPECT_EQ(sync.action, 1);
    EXPECT_EQ(sync.side, 1);
    EXPECT_EQ(sync.OrderNo(), orders[12].entrustNo);
    EXPECT_EQ(sync.quantity, orders[12].num / 100);
}

// Receivers: the bounded queue, the window notification, re-entrant drains
// and the trading views' kept login data and market description.
#include "common/FrameMessages.h"
#include "common/PkRgTransView.h"
#include "common/ViewInitData.h"

#include <gtest/gtest.h>

#include <mutex>
#include <vector>

namespace {

// Holds a posted message by value, so a test can check its code and parameters after the call that
// posted it has returned.
struct Posted {
    unsigned msg;
    platform::WPARAM wParam;
    platform::LPARAM lParam;
};

// Stands in for a real window: the constructor registers it and keeps the handle, and what is
// posted to that handle lands in posted. QueueMessage and Count take the same mutex, so a count is
// right even if a post comes from another thread.
class RecordingWindow : public platform::IMessageSink {
public:
    RecordingWindow() : handle(platform::RegisterWindow(this)) {}
    // Runs before the members are destroyed, so the mutex and the list still exist while the
    // registration is being removed.
    ~RecordingWindow() override { platform::UnregisterWindow(handle.load()); }
    void QueueMessage(unsigned msg, platform::WPARAM wParam, platform::LPARAM lParam) override
    {
        std::lock_guard guard(mutex);
        posted.push_back({msg, wParam, lParam});
    }
    size_t Count()
    {
        std::lock_guard guard(mutex);
        return posted.size();
    }
    // Views are given the address of this atomic, not its value, so a change to the handle reaches
    // a view that already exists.
    std::atomic<platform::HWND> handle;
    std::mutex mutex;
    std::vector<Posted> posted;
};

// Takes tree node messages and nothing else. The null test belongs here because this class
// overrides Accept itself.
class TreeView : public IPkRgWnd {
public:
    using IPkRgWnd::IPkRgWnd;
    bool Accept(const INTER_PACK* m) override { return m && m->Code() == IPC_TRANS_TREE_NODE; }
};

// Overrides AcceptPack rather than Accept, which leaves the base's own filtering in place. The
// message is used without a null test; the filter test below expects Accept to answer false for
// null.
class TradeView : public IPkRgTransView {
public:
    using IPkRgTransView::IPkRgTransView;
    bool AcceptPack(const INTER_PACK* m) override { return m->Code() == IPC_NET_CON_STATUS; }
};

IPCS_TRANS_TREE_NODE Node(int n)
{
    IPCS_TRANS_TREE_NODE m;
    m.node = n;
    return m;
}

// The cast to a reference throws std::bad_cast for another message type, so a mix-up fails the
// test instead of reading the wrong fields.
int NodeOf(const INTER_PACK& m) { return dynamic_cast<const IPCS_TRANS_TREE_NODE&>(m).node; }

TEST(PackRegist, QueueHolds257InOrderAndCountsTheDrop)
{
    RecordingWindow window;
    TreeView view(&window.handle);
    // One push more than the queue takes: numbers 0 to 256 fill the 257 places and number 257 is
    // dropped.
    for (int i = 0; i < 258; ++i) {
        auto m = Node(i);
        view.Push(&m);
    }
    EXPECT_EQ(view.QueuedCount(), 257u);
    EXPECT_EQ(view.DroppedCount(), 1u);
    // The window is told about the dropped push too.
    EXPECT_EQ(window.Count(), 258u);
    // Popping 0 to 256 shows that a full queue refuses the newest message and keeps the oldest.
    for (int i = 0; i < 257; ++i) {
        auto m = view.Pop();
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(NodeOf(*m), i);
    }
    EXPECT_EQ(view.Pop(), nullptr);
}

TEST(PackRegist, PushKeepsTheCallersMessageAndIgnoresNull)
{
    TreeView view;
    auto m = Node(3);
    view.Push(&m);
    view.Push(nullptr);
    // Changed after the push: the popped message must still say 3 and live at another address,
    // which proves that Push stores a copy.
    m.node = 4;
    auto popped = view.Pop();
    ASSERT_NE(popped, nullptr);
    EXPECT_NE(popped.get(), &m);
    EXPECT_EQ(NodeOf(*popped), 3);
    // The null push must not have left an entry behind, so the one real message was the whole
    // queue.
    EXPECT_EQ(view.Pop(), nullptr);
}

TEST(PkRgWnd, PostsArrivalOnlyOnceTheWindowExists)
{
    RecordingWindow window;
    std::atomic<platform::HWND> handle{0}; // the window is not created yet
    TreeView view(&handle);
    auto m = Node(1);
    view.Push(&m);
    EXPECT_EQ(view.QueuedCount(), 1u);
    EXPECT_EQ(window.Count(), 0u);

    // The view reads the handle at push time, so the second push is the first to be announced. The
    // earlier message gets no late notice: two are queued but one is posted, and a receiver must
    // drain the queue rather than take one message per notice.
    handle = window.handle.load();
    view.Push(&m);
    ASSERT_EQ(window.Count(), 1u);
    EXPECT_EQ(window.posted[0].msg, 0x403u);
    EXPECT_EQ(window.posted[0].wParam, 0u);
    EXPECT_EQ(window.posted[0].lParam, 0);
    EXPECT_EQ(view.QueuedCount(), 2u);
}

TEST(PackRegist, DrainSurvivesANestedDrainFromAHandler)
{
    // A handler that runs a modal box spins a nested event loop, which
    // handles UM_PACK_ARRIVED and drains the same queue again. The outer
    // message must stay alive until its handler returns.
    TreeView view;
    for (int i = 0; i < 3; ++i) {
        auto m = Node(i);
        view.Push(&m);
    }
    std::vector<int> order;
    int depth = 0;
    // The lambda captures handle by reference so that it can pass itself to the nested Drain. The
    // depth test lets message 0 start one nested drain and no more.
    IPackRegist::Handler handle = [&](INTER_PACK& m) {
        order.push_back(NodeOf(m));
        if (NodeOf(m) == 0 && depth == 0) {
            ++depth;
            auto more = Node(10);
            view.Push(&more);
            EXPECT_EQ(view.Drain(handle), 3); // 1, 2 and 10
            --depth;
            EXPECT_EQ(NodeOf(m), 0); // still ours: ASan reports a freed message here
        }
    };
    // The outer drain counts just the message it handled itself. It took 0, the nested call took
    // 1, 2 and 10, and on return the queue was empty, so the results are 1 and 3.
    EXPECT_EQ(view.Drain(handle), 1);
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 10}));
    EXPECT_EQ(view.Pop(), nullptr);
}

TEST(PackRegist, PostCallbackReceivesOutgoingMessages)
{
    TreeView view;
    auto m = Node(5);
    // With no callback set there is nobody to take the message, and PostPack reports that with
    // false.
    EXPECT_FALSE(view.PostPack(&m));
    int seen = -1;
    view.SetPostCallback([&](const INTER_PACK* p) { seen = NodeOf(*p); });
    EXPECT_TRUE(view.PostPack(&m));
    EXPECT_EQ(seen, 5);
}

TEST(PkRgTransView, FilterTakesLoginMarketAndLoginDataThenAsksTheView)
{
    TradeView view;
    EXPECT_FALSE(view.Accept(nullptr));
    IPCS_LOGIN login;
    IPCS_QUOTA_MARK mark;
    IPCS_VIEW_INIT_DATA init;
    IPCS_NET_CON_STATUS status;
    IPCS_SVR_TYPE other;
    // The first three are taken although AcceptPack names none of them, so the base accepts them
    // itself. The connection status passes through AcceptPack, and the last message is refused by
    // both.
    EXPECT_TRUE(view.Accept(&login));
    EXPECT_TRUE(view.Accept(&mark));
    EXPECT_TRUE(view.Accept(&init));
    EXPECT_TRUE(view.Accept(&status));
    EXPECT_FALSE(view.Accept(&other));
}

TEST(PkRgTransView, LoginDataIsKeptNotQueued)
{
    RecordingWindow window;
    TradeView view(&window.handle);
    IPCS_VIEW_INIT_DATA init;
    init.loginData.AddField("account_content", "A001");
    init.loginData.AddField("password", "s3cret");
    init.loginData.AddField("fund_account", "");
    // Login data is stored in the view during the push, so nothing is queued, no window message is
    // posted and the accessors answer at once.
    view.Push(&init);
    EXPECT_EQ(view.QueuedCount(), 0u);
    EXPECT_EQ(window.Count(), 0u);
    EXPECT_STREQ(view.AccountContent(), "A001");
    EXPECT_STREQ(view.Password(), "s3cret");
    EXPECT_EQ(view.FundAccount(), nullptr); // empty field
    // The empty field still counts as a field, although its accessor returns null.
    EXPECT_EQ(view.LoginData().Count(), 3u);

    // New login data replaces the old: a missing field clears its string.
    IPCS_VIEW_INIT_DATA next;
    next.loginData.AddField("fund_account", "F9");
    view.Push(&next);
    EXPECT_EQ(view.AccountContent(), nullptr);
    EXPECT_EQ(view.Password(), nullptr);
    EXPECT_STREQ(view.FundAccount(), "F9");
}

TEST(PkRgTransView, MarketDescriptionIsKeptAndQueued)
{
    RecordingWindow window;
    TradeView view(&window.handle);
    IPCS_QUOTA_MARK mark;
    WriteFixedText(mark.mark_code, "M1");
    mark.SetCount(2);
    WriteFixedText(mark.entries[1].comm_code, "C2");
    view.Push(&mark);
    EXPECT_EQ(view.QueuedCount(), 1u);
    EXPECT_EQ(window.Count(), 1u);

    mark.SetCount(0); // the sender's own copy is independent
    std::string code;
    int count = -1;
    // The kept record is handed to a callback, so the test copies out the values it needs instead
    // of holding on to the reference.
    view.ReadMarketDescription([&](const IPCS_QUOTA_MARK& kept) {
        code = kept.MarkCode();
        count = kept.Count();
    });
    EXPECT_EQ(code, "M1");
    EXPECT_EQ(count, 2);
    auto queued = view.Pop();
    ASSERT_NE(queued, nullptr);
    EXPECT_EQ(queued->Code(), IPC_QUOTA_MARK);
    // The queued message also still has two entries, so neither it nor the kept record follows the
    // sender's later SetCount(0).
    EXPECT_EQ(dynamic_cast<IPCS_QUOTA_MARK&>(*queued).Count(), 2);
}

} // namespace

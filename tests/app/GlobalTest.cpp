// The controller's hub without sockets: where posted messages end, early
// posts, commands, broadcasts, the quote view switch, the send routing and
// the server error messages.
#include "GlobalTestSupport.h"

#include "app/LogWriter.h"
#include "common/PkRgWnd.h"
#include "platform/TextCodec.h"
#include "protocol/IProtocol.h"
#include "support/ScratchDir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <numeric>
#include <sstream>
#include <string>

namespace {

using namespace globaltest;

// Runs what is in the command list on the background thread, then stops it.
void RunCommands(Global& g)
{
    // A failed ASSERT returns from this helper only, not from the calling test, so the checks
    // after RunCommands still run and report as well.
    ASSERT_TRUE(g.StartBackgroundThread());
    // One whole pass must end before the stop. Messages posted before the start are then already
    // handled, and the callers can look at receivers and links without further waiting.
    ASSERT_TRUE(g.WaitForPasses(1, 5000));
    g.StopBackgroundThread();
}

// Server descriptions and error texts travel as GBK, while the literals in this source are UTF-8,
// so texts are converted before they go into a record or a comparison.
std::string Gbk(const char* utf8) { return platform::Utf8ToGbk(utf8); }

// ---- the process's controller ----

TEST(GlobalInstance, MadeOnceAndNeverRemadeAfterDestruction)
{
    // This holds only if no earlier test in the same process has left a controller behind, which
    // is why the test ends with Destroy.
    EXPECT_EQ(Global::Instance(), nullptr);
    IPCS_SVR_TYPE t;
    Global::PostCallback(&t); // no controller: ignored
    Global* made = Global::Create();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(Global::Instance(), made);
    // While a controller exists, a second Create gives null and not the existing one; callers who
    // want that one must use Instance.
    EXPECT_EQ(Global::Create(), nullptr);
    Global::PostCallback(&t);
    Global::PostCallback(nullptr);
    // Three callbacks were made so far: one before Create, one with a message, one with null. Only
    // the second may be queued, hence 1.
    EXPECT_EQ(made->CommandCount(), 1u);
    Global::Destroy();
    EXPECT_EQ(Global::Instance(), nullptr);
    // Nothing is asserted here: the call must simply return although the controller has been
    // destroyed.
    Global::PostCallback(&t);
    Global::Destroy(); // nothing left to destroy
}

// Records are found by market and commodity together. Even numbers go under ABC and odd ones under
// KBQ, so i = 3 is stored as KBQ/800003 with cur 3.75 and open 3.
TEST(GlobalQuoteRecords, SetQuoteMapCopiesEveryRecordAndFindLeavesMissesAlone)
{
    Global g;
    QuoteMap map;
    for (int i = 0; i < 100; ++i) {
        QuoteRecord r;
        r.marketCode = i % 2 ? "KBQ" : "ABC";
        r.commodityCode = std::to_string(800000 + i);
        // Multiples of 1.25 in this range are exact in binary floating point, so the check below
        // can compare with EXPECT_EQ and needs no tolerance.
        r.cur = 1.25 * i;
        r.open = i;
        map.Set(r.marketCode, r.commodityCode, r);
    }
    g.SetQuoteMap(map);
    map.clear(); // the controller holds its own copies
    for (int i = 0; i < 100; ++i) {
        QuoteRecord out;
        ASSERT_EQ(g.FindQuoteRecord(i % 2 ? "KBQ" : "ABC", std::to_string(800000 + i), &out), 1);
        EXPECT_EQ(out.cur, 1.25 * i);
        EXPECT_EQ(out.open, i);
        EXPECT_EQ(out.commodityCode, std::to_string(800000 + i));
    }
    // The value 7 is a marker: a lookup that misses must return 0 and must not clear or partly
    // fill the caller's record.
    QuoteRecord untouched;
    untouched.cur = 7;
    EXPECT_EQ(g.FindQuoteRecord("KBQ", "800000", &untouched), 0); // 800000 is under ABC
    EXPECT_EQ(untouched.cur, 7);
}

// ---- Post ----

struct PostCase {
    const char* name;
    // A factory and not a ready message, because each case runs twice, with and without a frame,
    // and needs a fresh message for each run.
    std::function<std::unique_ptr<INTER_PACK>()> make;
    bool toFrame; // else the command list
};

// The first five cases are delivered to the frame's window, the last four go to the command list.
// A new message type belongs here with the destination Post gives it.
std::vector<PostCase> PostCases()
{
    return {
        {"switch trade view", [] { auto m = std::make_unique<IPCS_SWITCH_TRANS_VIEW>(); m->viewId = 7; return m; }, true},
        {"switch quote view", [] { return std::make_unique<IPCS_SWITCH_QUOTA_VIEW>(); }, true},
        {"connection lost", [] { return std::make_unique<IPCS_CON_DIS>(); }, true},
        {"screen lock", [] { return std::make_unique<IPCS_PASS_LOCK>(); }, true},
        {"password change", [] { auto m = std::make_unique<IPCS_PASS_CHANGE>(); INTER_PACK::SetString(m->password, "pw"); return m; }, true},
        {"log message", [] { return std::make_unique<IPCS_LOG_MES>(); }, false},
        {"send", [] { auto m = std::make_unique<INTER_PACK_NET_SEND>(); m->SetRequest(18, 566, 0, nullptr, nullptr); return m; }, false},
        {"broadcast", [] { auto m = std::make_unique<IPCS_SVR_TYPE>(); m->serverType = 18; return m; }, false},
        {"figure", [] { return std::make_unique<IPCS_QUOTA_FIGURE_INIT>(); }, false},
    };
}

// Nine cases run with and without a frame. Messages for the frame fail with 0 when there is none
// and are not parked in the command list; the others are queued with 1 either way.
TEST(GlobalPost, EachMessageEndsOnItsThreadOrIsDeleted)
{
    for (bool withFrame : {true, false}) {
        for (const PostCase& c : PostCases()) {
            SCOPED_TRACE(std::string(c.name) + (withFrame ? " with frame" : " without frame"));
            // A new controller for each run keeps CommandCount at 0 or 1, so the count speaks for
            // this one message alone.
            Global g;
            std::unique_ptr<MainFrameScope> frame;
            if (withFrame)
                frame = std::make_unique<MainFrameScope>();
            // The test keeps ownership through this pointer. Post gets only the raw address and
            // must neither delete the message nor hold on to it.
            const auto message = c.make();
            const int result = g.Post(message.get());
            const auto seen = frame ? frame->window.Messages() : std::vector<FrameWindow::Message>{};
            if (c.toFrame) {
                EXPECT_EQ(g.CommandCount(), 0u);
                // Without a frame the message has nowhere to go, and the 0 is the caller's only
                // sign of that.
                EXPECT_EQ(result, withFrame ? 1 : 0);
                if (withFrame) {
                    // ASSERT and not EXPECT, since the next lines index seen[0] and would read
                    // past the end of an empty vector.
                    ASSERT_EQ(seen.size(), 1u);
                    EXPECT_EQ(seen[0].msg, UM_DELIVER_PACK);
                    EXPECT_EQ(seen[0].code, message->Code());
                    // A clone: the caller's message stays its own.
                    EXPECT_NE(seen[0].wParam, reinterpret_cast<platform::WPARAM>(message.get()));
                }
            } else {
                EXPECT_EQ(result, 1);
                EXPECT_EQ(g.CommandCount(), 1u);
                EXPECT_TRUE(seen.empty());
            }
        }
    }
    Global g;
    EXPECT_EQ(g.Post(nullptr), 0);
}

// Post works on a copy in both directions: the password message must keep its text after a failed
// delivery, and the send message must keep its packet after it was queued.
TEST(GlobalPost, CallersMessageUntouchedAndClosedFrameTakesNothing)
{
    Global g;
    IPCS_PASS_CHANGE change;
    INTER_PACK::SetString(change.password, "secret");
    {
        // The inner scope ends the frame before the send message is posted, so the second half
        // runs without a frame.
        MainFrameScope frame;
        frame.window.Close(); // the frame's window went away, its handle is still kept
        EXPECT_EQ(g.Post(&change), 0); // the clone is deleted (checked by the leak sanitizer)
    }
    EXPECT_EQ(change.password.Str(), "secret");
    INTER_PACK_NET_SEND send;
    send.SetRequest(18, 566, 0, nullptr, nullptr);
    g.Post(&send);
    // The packet is held by a pointer in the message. If Post moved it out and did not copy it,
    // this pointer would be empty afterwards.
    ASSERT_TRUE(send.pack);
    EXPECT_EQ(send.pack->command, 566);
}

TEST(GlobalPost, PostsBeforeTheThreadReachReceiversRegisteredLaterInOrder)
{
    Global g;
    for (int i = 0; i < 3; ++i) {
        IPCS_SVR_TYPE t;
        // The sequence number marks the order of posting, and each receiver is checked for 0, 1, 2
        // in that order.
        t.sequence = i;
        g.Post(&t);
    }
    IPCS_QUOTA_FIGURE_INIT figure; // category 4: taken and deleted without effect
    g.Post(&figure);
    Receiver a, b;
    // Receivers join after the posts but before the thread starts. Broadcasting happens when the
    // thread takes a message from the list, not inside Post, so both still get everything.
    g.RegisterReceiver(&a);
    g.RegisterReceiver(&b);
    RunCommands(g);
    EXPECT_EQ(g.CommandCount(), 0u);
    for (Receiver* r : {&a, &b}) {
        const auto got = r->TakeAll();
        // Three and not four: the figure message was posted too, but it must not reach a receiver.
        ASSERT_EQ(got.size(), 3u);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(static_cast<IPCS_SVR_TYPE*>(got[static_cast<size_t>(i)].get())->sequence, i);
    }
}

// ---- commands ----

TEST(GlobalCommand, PasswordChangeKeepsAtMost256BytesAndOffersTheLoginData)
{
    struct Case {
        bool hasPassword;
        size_t length;
    };
    for (const Case c : {Case{true, 300}, Case{true, 8}, Case{false, 12}}) {
        SCOPED_TRACE(c.length);
        Global g;
        NET_PACK_PARSE login;
        login.AddField("fund_account", "8001");
        if (c.hasPassword)
            login.AddField("password", "old");
        login.AddField("password ", "near miss"); // a name with a trailing blank is another field
        g.SetLoginData(login);
        Receiver r({IPC_VIEW_INIT_DATA});
        g.RegisterReceiver(&r);
        IPCS_PASS_CHANGE change;
        const std::string typed(c.length, 'p');
        INTER_PACK::SetString(change.password, typed.c_str());
        // ProcessPack runs the command on the test's own thread. No background thread is started,
        // so the stored data and the receiver can be read straight after the call.
        g.ProcessPack(&change);

        const auto stored = g.LoginData().Find("password");
        if (c.hasPassword) {
            ASSERT_TRUE(stored);
            // substr(0, 256) covers both lengths: it shortens the 300 characters to 256 and
            // returns the 8 characters unchanged.
            EXPECT_EQ(*stored, typed.substr(0, 256));
        } else {
            EXPECT_FALSE(stored);
        }
        EXPECT_EQ(*g.LoginData().Find("password "), "near miss");
        const auto got = r.TakeAll();
        ASSERT_EQ(got.size(), 1u);
        const auto& offered = static_cast<IPCS_VIEW_INIT_DATA&>(*got[0]).loginData;
        // Equal counts show that the complete login data is offered, with the near-miss field, and
        // not just the changed password.
        EXPECT_EQ(offered.Count(), g.LoginData().Count());
        if (c.hasPassword) {
            EXPECT_EQ(*offered.Find("password"), typed.substr(0, 256));
        }
    }
}

// Post only sends a clone to the frame's window; the change itself takes effect in OnDeliverPack.
// The test plays the part of the window procedure between the two.
TEST(GlobalCommand, PasswordChangeRunsWhenTheFrameHandlesItsDelivery)
{
    Global g;
    NET_PACK_PARSE login;
    login.AddField("password", "old");
    g.SetLoginData(login);
    MainFrameScope frame;
    IPCS_PASS_CHANGE change;
    INTER_PACK::SetString(change.password, "new");
    ASSERT_EQ(g.Post(&change), 1);
    EXPECT_EQ(*g.LoginData().Find("password"), "old"); // not before the frame handles it
    auto packs = frame.window.TakePacks();
    ASSERT_EQ(packs.size(), 1u);
    // release() gives up the test's ownership before the pointer goes in as a WPARAM. Passing
    // get() would leave the unique_ptr to delete the same clone again.
    g.OnDeliverPack(reinterpret_cast<platform::WPARAM>(packs[0].release()));
    EXPECT_EQ(*g.LoginData().Find("password"), "new");
}

// Link 1 leads to ID_OFFLINE, link 0 to ID_TRADE_LOGOUT, and an unknown link such as 5 to no
// message at all, so three commands give two window messages.
TEST(GlobalCommand, LostConnectionTellsTheFrameWhichCommandToRun)
{
    Global g;
    MainFrameScope frame;
    for (int link : {1, 0, 5}) {
        IPCS_CON_DIS lost;
        lost.link = link;
        g.HandleCommand(&lost);
    }
    const auto seen = frame.window.Messages();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].msg, WM_COMMAND);
    EXPECT_EQ(seen[0].wParam, static_cast<platform::WPARAM>(ID_OFFLINE));
    EXPECT_EQ(seen[1].wParam, static_cast<platform::WPARAM>(ID_TRADE_LOGOUT));
}

// ---- broadcasts and the kept market description ----

IPCS_QUOTA_MARK Mark(const char* code, std::vector<const char*> commodities)
{
    IPCS_QUOTA_MARK m;
    // strncpy copies at most 8 characters and pads shorter codes with zeros. KBQ12345X therefore
    // becomes KBQ12345, and for codes of 8 or more characters no terminator is written by this
    // call.
    std::strncpy(m.mark_code, code, 8);
    // The count has to be set before the loop, which writes into entries by index. An empty list
    // gives a description with a code but no commodities.
    m.SetCount(static_cast<unsigned>(commodities.size()));
    for (size_t i = 0; i < commodities.size(); ++i)
        std::strncpy(m.entries[i].comm_code, commodities[i], 8);
    return m;
}

// Two descriptions are posted. The later one replaces the kept one, both reach the receivers, but
// only the first causes a request on the quote link.
TEST(GlobalBroadcast, MarketDescriptionIsKeptAndTheAnnouncementAskedOncePerProcess)
{
    Global g;
    g.SetProtocol(std::unique_ptr<IProtocol>(CreateProtocol()));
    FakeTrans quote;
    g.QuoteLink().SetConnection(&quote);
    Receiver all;
    g.RegisterReceiver(&all);
    const IPCS_QUOTA_MARK first = Mark("KBQ12345X", {"800001", "800002"});
    g.Post(&first);
    // The second description has no commodities at all, and it still replaces the kept one: the
    // latest description wins, whether it has entries or not.
    const IPCS_QUOTA_MARK second = Mark("OTHER", {});
    g.Post(&second);
    RunCommands(g);

    EXPECT_EQ(g.KeptMark().MarkCode(), "OTHER");
    EXPECT_EQ(all.TakeAll().size(), 2u); // both offered to the receivers
    const auto sent = quote.SentFrames();
    ASSERT_EQ(sent.size(), 1u); // one request, for the first description only
    EXPECT_EQ(sent[0].command, 325);
    EXPECT_EQ(sent[0].objectId, 2);
    EXPECT_EQ(sent[0].serviceKind, 5);
}

TEST(GlobalBroadcast, AnnouncementRequestBodyCarriesTheFirstMarketCode)
{
    // The request as it would go out: looked at through a receiver-free
    // controller whose quote link records the whole packet.
    class BodyTrans final : public FakeTrans {
    public:
        // Overrides the base class's Send to keep the body bytes and the flag, which the frame
        // checks in the other tests do not look at. The result 1 is positive, so the controller
        // takes the packet as written.
        int Send(const NET_PACK* p) override
        {
            body.assign(reinterpret_cast<const char*>(p->Data()), p->Length());
            flag = p->flag;
            return 1;
        }
        std::string body;
        // Starts at a value the check does not accept, so the test also fails when Send is never
        // called.
        int flag = -1;
    } trans;
    Global g;
    g.QuoteLink().SetConnection(&trans);
    const IPCS_QUOTA_MARK mark = Mark("KBQ12345X", {"800001"});
    g.BroadcastPack(&mark);
    // The checks come after a pass of the background thread, so a request that BroadcastPack
    // merely queues has gone out by then.
    RunCommands(g);
    EXPECT_EQ(trans.flag, 1);
    // The length is given explicitly because the zero bytes would otherwise end the string after
    // its first byte. It adds up as 1 + 4 + 8 = 13, with the nine-character market code cut to
    // eight.
    EXPECT_EQ(trans.body, std::string("\x01\0\0\0\0KBQ12345", 13));
}

// Stands in for the main frame: calls from the controller are recorded in plain fields, and
// messages pushed to the two boards wait in their queues until a test takes them.
class FakeFrame final : public GlobalFrame {
public:
    // The cast only produces a recognisable address for comparison. There is no CMainFrame behind
    // it, so the pointer must not be dereferenced.
    CMainFrame* Frame() override { return reinterpret_cast<CMainFrame*>(this); }
    void CreateInfoDialog() override { ++infoDialogs; }
    void SwitchTradeView(int viewId) override { tradeViews.push_back(viewId); }
    void SetLocked(int l) override { locked = l; }
    platform::HWND LockScreenView() override { return 0; }
    void SetQuoteViewKind(int kind) override { quoteKind = kind; }
    void ShowViews(int mode) override { shownModes.push_back(mode); }
    IPkRgWnd* QuotationBoard() override { return &quotation; }
    IPkRgWnd* TransferBoard() override { return &transfer; }

    // Accepts every message, so an empty board proves that nothing was pushed, not that something
    // was refused.
    class Board final : public IPkRgWnd {
    public:
        bool Accept(const INTER_PACK*) override { return true; }
        std::vector<std::unique_ptr<INTER_PACK>> TakeAll()
        {
            std::vector<std::unique_ptr<INTER_PACK>> out;
            // Pop gives a null pointer once the queue is empty, which ends the loop. A second
            // TakeAll therefore returns only what arrived in between.
            while (auto m = Pop())
                out.push_back(std::move(m));
            return out;
        }
    };
    Board quotation, transfer;
    std::vector<int> tradeViews;
    std::vector<int> shownModes;
    // -1 means never called, as 0 and 1 may be real lock states. In the same way 0 in quoteKind
    // stands for never set, since the tests use no view with that number.
    int locked = -1;
    int quoteKind = 0;
    int infoDialogs = 0;
};

// Creating the frame opens the info dialog, starts the thread and posts nine broadcasts in a fixed
// order. A second call reports false because the thread already runs, yet posts the nine again, so
// eighteen are expected.
TEST(GlobalFrameCreate, StartsTheThreadOnceAndPostsTheStartUpBroadcastsInOrder)
{
    Global g;
    g.SetServerType(18);
    FakeFrame frame;
    g.SetFrame(&frame);
    MainFrameScope window;
    Receiver all;
    g.RegisterReceiver(&all);
    EXPECT_TRUE(g.OnMainFrameCreate());
    EXPECT_EQ(frame.infoDialogs, 1);
    const std::vector<int> order = {IPC_STATUS_SET,   IPC_STATUS_COMM, IPC_SVR_TYPE,           IPC_SVR_TYPE, IPC_QUOTA_FONT,
                                    IPC_QUOTA_COLOR, IPC_LOG_SET,     IPC_QUOTA_REFRESH_TIME, IPC_MAIN_INIT};
    // The broadcasts arrive from the background thread, so the test has to wait for all nine
    // before it calls again or counts.
    ASSERT_TRUE(all.WaitForQueued(order.size()));
    EXPECT_FALSE(g.OnMainFrameCreate()); // the thread already runs; the broadcasts come again
    ASSERT_TRUE(all.WaitForQueued(2 * order.size()));
    g.StopBackgroundThread();
    const auto got = all.TakeAll();
    ASSERT_EQ(got.size(), 2 * order.size());
    // The remainder maps both rounds onto one list: message 9 is compared with entry 0 again,
    // message 17 with entry 8.
    for (size_t i = 0; i < got.size(); ++i)
        EXPECT_EQ(got[i]->Code(), order[i % order.size()]) << i;
    EXPECT_EQ(static_cast<IPCS_SVR_TYPE&>(*got[2]).serverType, 18);
    // Positions 2 and 3 hold the same message code and differ in the sequence number, 0 and then
    // 1.
    EXPECT_EQ(static_cast<IPCS_SVR_TYPE&>(*got[2]).sequence, 0);
    EXPECT_EQ(static_cast<IPCS_SVR_TYPE&>(*got[3]).sequence, 1);
    const auto& refresh = static_cast<IPCS_QUOTA_REFRESH_TIME&>(*got[7]);
    EXPECT_EQ(refresh.period, 5000);
    EXPECT_EQ(refresh.shortPeriod, 1000);
    EXPECT_EQ(refresh.count, 5);
    const auto& init = static_cast<IPCS_MAIN_INIT&>(*got[8]);
    // The window handle comes from MainFrameScope and the frame pointer from FakeFrame. They are
    // independent sources, so a mix-up of the two fields would show.
    EXPECT_EQ(init.mainFrameHandle, window.window.Handle());
    EXPECT_EQ(init.mainFrame, frame.Frame());
}

// If either code is missing, both are taken from the first entry of the kept description: M1
// without a commodity becomes KBQ and 800001, not M1 and 800001. When that description has no
// entries, the message's own codes stay, even an empty one.
TEST(GlobalSwitchQuotaView, CodesFromTheMessageOrTheKeptDescription)
{
    struct Case {
        const char* name;
        int target;
        const char* market;
        const char* commodity;
        bool keptHasEntries;
        // Also selects the branch of checks below: null means that the target is not handled and
        // neither board may receive a figure.
        const char* wantMarket; // of the figure message; null: nothing pushed
        const char* wantCommodity;
    };
    const Case cases[] = {
        {"both given", 1, "M1", "C1", true, "M1", "C1"},
        {"commodity missing", 1, "M1", nullptr, true, "KBQ", "800001"},
        {"market missing", 5, nullptr, "C1", true, "KBQ", "800001"},
        {"kept description empty", 1, "M1", "", false, "M1", ""},
        {"other target", 2, "M1", "C1", true, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Global g;
        FakeFrame frame;
        g.SetFrame(&frame);
        const IPCS_QUOTA_MARK kept = c.keptHasEntries ? Mark("KBQ", {"800001", "800002"}) : Mark("KBQ", {});
        // Broadcast before the receiver is registered, so the description is kept by the
        // controller but does not appear among the messages collected later.
        g.BroadcastPack(&kept);
        Receiver all;
        g.RegisterReceiver(&all);

        IPCS_SWITCH_QUOTA_VIEW view;
        view.targetView = c.target;
        // The source view is expected back in two places: as the mode passed to ShowViews and in
        // the completion message.
        view.sourceView = 3;
        INTER_PACK::SetString(view.marketCode, c.market);
        INTER_PACK::SetString(view.commodityCode, c.commodity);
        g.SwitchQuotaView(&view);

        // Target 5 uses the transfer board and the handled target 1 the quotation board. Target 2
        // also picks the quotation board here, but its branch checks that both are empty.
        auto& board = c.target == 5 ? frame.transfer : frame.quotation;
        auto figures = board.TakeAll();
        if (c.wantMarket) {
            EXPECT_EQ(frame.quoteKind, c.target);
            ASSERT_EQ(figures.size(), 1u);
            const auto& f = static_cast<IPCS_QUOTA_FIGURE_INIT&>(*figures[0]);
            EXPECT_EQ(f.viewId, 0);
            EXPECT_EQ(f.marketCode.Str(), c.wantMarket);
            EXPECT_EQ(f.commodityCode.Str(), c.wantCommodity);
            EXPECT_EQ(frame.shownModes, std::vector<int>{3});
        } else {
            EXPECT_TRUE(figures.empty());
            EXPECT_TRUE(frame.quotation.TakeAll().empty());
            EXPECT_TRUE(frame.transfer.TakeAll().empty());
            EXPECT_EQ(frame.quoteKind, 0);
        }
        // The completion is posted in every case, with the switch it answers.
        RunCommands(g);
        std::vector<std::unique_ptr<INTER_PACK>> got = all.TakeAll();
        // Checked with ASSERT because back() on an empty vector is undefined behaviour.
        ASSERT_FALSE(got.empty());
        const auto& done = static_cast<IPCS_SWITCH_VIEW_COMPLETE&>(*got.back());
        ASSERT_EQ(done.Code(), IPC_SWITCH_VIEW_COMPLETE);
        EXPECT_EQ(done.view.targetView, c.target);
        EXPECT_EQ(done.view.sourceView, 3);
    }
}

// Both outputs start with a marker, so the first half shows that a description without entries
// writes neither of them, not even the market code it does have.
TEST(GlobalSwitchQuotaView, FirstCommodityLeavesOutputsAloneWithoutEntries)
{
    std::string market = "keep", commodity = "keep";
    const IPCS_QUOTA_MARK empty = Mark("KBQ", {});
    Global::FirstCommodityOfMark(&empty, &market, &commodity);
    EXPECT_EQ(market, "keep");
    EXPECT_EQ(commodity, "keep");
    // Both codes use all eight characters that Mark copies, which checks that none is lost at the
    // full length.
    IPCS_QUOTA_MARK full = Mark("ABCDEFGH", {"12345678"});
    Global::FirstCommodityOfMark(&full, &market, &commodity);
    EXPECT_EQ(market, "ABCDEFGH");
    EXPECT_EQ(commodity, "12345678");
}

// ---- SendNetPack ----

TEST(GlobalSend, RoutingByFormKindAndObjectIdWithStamps)
{
    enum Links { None, QuoteOnly, TradeOnly, Both };
    struct Case {
        const char* name;
        int form; // 1 named fields, 0 raw
        int kind;
        int objectId;
        int command;
        Links links;
        // What the fake quote link returns from Send. The trade link always returns 70, so a
        // wanted result of 70 or 40 also tells which link answered.
        int quoteResult;
        int want;            // SendNetPack's result
        // Counts attempts, not successes: the fake records the frame even when it returns 0 or -1.
        int quoteObjectId;   // on the quote wire, 0: nothing sent there
        int tradeObjectId;   // on the trade wire, 0: nothing sent there
        int wireKind;        // service kind of the frame sent
    };
    // The transfer cases turn on the quote link's result. With 0 nothing was written, so the
    // request is tried again on trade and 70 comes back; with -1 the failure is returned as it is
    // and trade sees no frame, which avoids sending a request twice.
    const Case cases[] = {
        {"trade request", 1, 18, 0, 566, Both, 40, 70, 0, 3, 18},
        {"trade request without trade link", 1, 18, 0, 566, QuoteOnly, 40, 0, 0, 0, 0},
        {"transfer request on the quote link", 1, 6, 0, 656, Both, 40, 40, 2, 0, 6},
        {"transfer request falls back when the quote link sent nothing", 1, 6, 0, 656, Both, 0, 70, 2, 3, 6},
        {"transfer request keeps a failed quote send", 1, 6, 0, 656, Both, -1, -1, 2, 0, 6},
        {"transfer request without quote link", 1, 6, 0, 656, TradeOnly, 40, 70, 0, 3, 6},
        {"transfer request without links", 1, 6, 0, 656, None, 40, 0, 0, 0, 0},
        {"named fields of another kind", 1, 5, 0, 566, Both, 40, 0, 0, 0, 0},
        {"request that cannot be encoded", 1, 18, 0, 100, Both, 40, 0, 0, 0, 0},
        {"raw on the trade object", 0, 9, 3, 4, Both, 40, 70, 0, 3, 5},
        {"raw on the quote object", 0, 9, 2, 4, Both, 40, 40, 2, 0, 5},
        {"raw of the transfer kind", 0, 6, 7, 4, Both, 40, 70, 0, 7, 5},
        {"raw of an unknown object", 0, 5, 7, 4, Both, 40, 0, 0, 0, 0},
        {"raw without its link", 0, 5, 2, 4, TradeOnly, 40, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StepClock clock;
        // A clock value other than 0 is needed, because 0 is what a link that was never stamped
        // reports.
        clock.now = 50000;
        Global g(clock.Clock());
        g.SetProtocol(std::unique_ptr<IProtocol>(CreateProtocol()));
        FakeTrans quote(c.quoteResult), trade(70);
        if (c.links == QuoteOnly || c.links == Both)
            g.QuoteLink().SetConnection(&quote);
        if (c.links == TradeOnly || c.links == Both)
            g.TradeLink().SetConnection(&trade);
        INTER_PACK_NET_SEND send;
        if (c.form == 1) {
            const char* names[] = {"fund_account"};
            const char* values[] = {"8001"};
            send.SetRequest(c.kind, c.command, 1, names, values);
        } else {
            // Raw packets are built by hand since SetRequest makes the named-field form. Their
            // service kind only guides the routing; the frame on the wire shows kind 5 whatever
            // was set here.
            send.pack = std::make_unique<NET_PACK>();
            send.pack->serviceKind = c.kind;
            send.pack->objectId = c.objectId;
            send.pack->command = c.command;
        }
        EXPECT_EQ(g.SendNetPack(&send), c.want);

        const auto q = quote.SentFrames();
        const auto t = trade.SentFrames();
        ASSERT_EQ(q.size(), c.quoteObjectId ? 1u : 0u);
        ASSERT_EQ(t.size(), c.tradeObjectId ? 1u : 0u);
        if (c.quoteObjectId) {
            EXPECT_EQ(q[0].objectId, c.quoteObjectId);
            EXPECT_EQ(q[0].serviceKind, c.wireKind);
        }
        if (c.tradeObjectId) {
            EXPECT_EQ(t[0].objectId, c.tradeObjectId);
            EXPECT_EQ(t[0].serviceKind, c.wireKind);
        }
        // Only a link that wrote its frame is stamped.
        EXPECT_EQ(g.QuoteLink().LastSend(), c.quoteObjectId && c.quoteResult > 0 ? 50000u : 0u);
        // The trade fake always reports 70 bytes written, so here an attempted frame and a stamp
        // go together, unlike on the quote link.
        EXPECT_EQ(g.TradeLink().LastSend(), c.tradeObjectId ? 50000u : 0u);
    }
    Global g;
    EXPECT_EQ(g.SendNetPack(nullptr), 0);
    // A message without a packet is a different case from a null message, and both must give 0.
    INTER_PACK_NET_SEND empty;
    EXPECT_EQ(g.SendNetPack(&empty), 0);
}

// ---- server errors ----

std::unique_ptr<INTER_PACK_NET> Record(int command, int objectId, const char* description)
{
    auto item = std::make_unique<INTER_PACK_NET>();
    auto r = std::make_unique<NET_PACK_PARSE>();
    r->command = command;
    r->objectId = objectId;
    // A null description leaves the field out completely, which is not the same as a field with an
    // empty text.
    if (description)
        r->AddField("description", description);
    item->pack = std::move(r);
    return item;
}

// The checks run before the receiver is registered. That works because the errors wait in the
// command list until RunCommands starts the thread and broadcasts them.
std::vector<IPCS_ERROR> ErrorsOf(Global& g, const std::vector<IPCS_RECV_LIST*>& lists)
{
    for (IPCS_RECV_LIST* l : lists)
        g.CheckServerError(l);
    Receiver errors({IPC_ERROR});
    g.RegisterReceiver(&errors);
    RunCommands(g);
    std::vector<IPCS_ERROR> out;
    for (auto& m : errors.TakeAll()) {
        // Each error is copied into an element made in place, since the received messages are
        // deleted when the loop ends.
        out.emplace_back();
        out.back().CopyFrom(*m);
    }
    // The receiver is local and the controller outlives it, so it must be taken out before the
    // function returns.
    g.UnregisterReceiver(&errors);
    return out;
}

int CounterOf(const std::string& gbk, const std::string& prefixUtf8)
{
    const std::string utf8 = platform::GbkToUtf8(gbk);
    // rfind with position 0 can match only at the start, so this is a starts-with test. The -1
    // keeps a wrong prefix apart from a counter that reads 0.
    if (utf8.rfind(prefixUtf8, 0) != 0)
        return -1;
    // atoi stops at the first character that is not a digit, so a text with 12 between the prefix
    // and the colon gives 12.
    return std::atoi(utf8.c_str() + prefixUtf8.size());
}

// Eight lists go in and four errors come out: three notices with command 7 and one failed request.
// The ordinary reply, the item that is no packet, the empty list and the raw packet give none.
TEST(GlobalServerError, NoticesCountOverBothServersAndFailedRequestsAreNamed)
{
    Global g;
    auto list = [](std::unique_ptr<INTER_PACK> first, int count = 1) {
        auto l = std::make_unique<IPCS_RECV_LIST>();
        l->SetCount(count);
        // Only item 0 is filled, whatever the count; with a count of 3 the helper leaves the other
        // two places alone.
        l->SetItem(0, std::move(first));
        return l;
    };
    auto trade = list(Record(7, 18, Gbk("停机").c_str()));
    auto quote = list(Record(7, 5, Gbk("维护").c_str()));
    auto other = list(Record(7, 9, "x"));
    auto failed = list(Record(641, 18, nullptr), 3);
    auto plain = list(Record(566, 18, nullptr));
    auto notPacket = list(std::make_unique<IPCS_SVR_TYPE>());
    IPCS_RECV_LIST empty;
    auto raw = std::make_unique<INTER_PACK_NET>();
    // A plain NET_PACK with the notice's command number but without parsed fields, to show that
    // the command alone does not make a notice.
    raw->pack = std::make_unique<NET_PACK>();
    raw->pack->command = 7;
    auto rawList = list(std::move(raw));

    const auto got = ErrorsOf(g, {trade.get(), quote.get(), other.get(), failed.get(), plain.get(), notPacket.get(),
                                  &empty, rawList.get()});
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[0].errorCode, 7);
    // The counter's starting value is not assumed. It is read from the first notice as n, and the
    // next two must carry n + 1 and n + 2 although they come from different servers.
    const int n = CounterOf(got[0].text.Str(), "交易服务器");
    ASSERT_GE(n, 1);
    EXPECT_EQ(platform::GbkToUtf8(got[0].text.Str()), "交易服务器" + std::to_string(n) + "：停机");
    EXPECT_EQ(platform::GbkToUtf8(got[1].text.Str()), "行情服务器" + std::to_string(n + 1) + "：维护");
    EXPECT_EQ(platform::GbkToUtf8(got[2].text.Str()), "服务器9: " + std::to_string(n + 2) + "x");
    EXPECT_EQ(got[3].errorCode, 641);
    EXPECT_EQ(got[3].text.Str(), Gbk("交易请求执行失败！"));
}

// ---- heartbeats and the idle lock, by the clock alone ----

TEST(GlobalTimers, HeartbeatsAfterThirtyIdleSecondsPerLinkAndNotWhileFailing)
{
    StepClock clock;
    Global g(clock.Clock());
    FakeTrans quote(30), trade(0); // the trade link writes nothing
    g.QuoteLink().SetConnection(&quote);
    g.TradeLink().SetConnection(&trade);
    ASSERT_TRUE(g.StartBackgroundThread()); // stamps both links at 0
    for (uint32_t t = 1000; t <= 95000; t += 1000)
        ASSERT_TRUE(Step(g, clock, t));
    g.StopBackgroundThread();
    // Quote: at 30 s, 60 s, 90 s. Trade: tried at 30 s, 60 s, 90 s although
    // nothing was written, never on every pass.
    const auto q = quote.SentFrames();
    const auto tr = trade.SentFrames();
    ASSERT_EQ(q.size(), 3u);
    ASSERT_EQ(tr.size(), 3u);
    EXPECT_EQ(q[0].objectId, 2);
    EXPECT_EQ(q[0].command, 4);
    EXPECT_EQ(q[0].serviceKind, 5);
    EXPECT_EQ(tr[0].objectId, 3);
    EXPECT_EQ(g.QuoteLink().LastSend(), 90000u);
    // A send that wrote nothing leaves the stamp at its starting 0. The spacing between the trade
    // link's attempts can therefore not rest on this stamp alone.
    EXPECT_EQ(g.TradeLink().LastSend(), 0u);
}

// The lock is posted when more than 300000 have passed since the last input, once only, and it can
// come again only after new input.
TEST(GlobalTimers, IdleLockOncePerIdlePeriod)
{
    StepClock clock;
    Global g(clock.Clock());
    MainFrameScope frame;
    ASSERT_TRUE(g.StartBackgroundThread());
    // Counts over all window messages so far, so the expected numbers are running totals and not
    // the locks since the last look.
    auto locks = [&] {
        int n = 0;
        for (const auto& m : frame.window.Messages())
            n += m.code == IPC_PASS_LOCK;
        return n;
    };
    // Exactly at the limit nothing happens yet; the step to 300001 is the first that locks.
    ASSERT_TRUE(Step(g, clock, 300000));
    EXPECT_EQ(locks(), 0);
    ASSERT_TRUE(Step(g, clock, 300001));
    EXPECT_EQ(locks(), 1);
    ASSERT_TRUE(Step(g, clock, 400000));
    ASSERT_TRUE(Step(g, clock, 900000));
    EXPECT_EQ(locks(), 1); // still the same idle period
    // New input starts a new idle period. The limit is then measured from 900000, so 1200000 is
    // still within it and 1200001 is the first value beyond.
    clock.lastInput = 900000;
    ASSERT_TRUE(Step(g, clock, 1000000));
    ASSERT_TRUE(Step(g, clock, 1200000));
    EXPECT_EQ(locks(), 1);
    ASSERT_TRUE(Step(g, clock, 1200001));
    EXPECT_EQ(locks(), 2);
    g.StopBackgroundThread();
    // TakePacks hands over the delivered clones as owning pointers, so this loop checks their
    // content and also frees them.
    for (const auto& p : frame.window.TakePacks())
        if (p->Code() == IPC_PASS_LOCK) {
            EXPECT_EQ(static_cast<IPCS_PASS_LOCK&>(*p).lock, 1);
        }
}

// ---- drop reports ----

TEST(GlobalDrops, ReceiverQueueDropsAreReportedOnceWhenReceiversLeaveAndReturn)
{
    testsupport::ScratchDir dir("global-drops");
    ASSERT_TRUE(dir.Ok());
    const std::string path = (dir / "run.log").string();
    IPCS_LOG_SET masks;
    masks.moduleMask = 256;
    masks.levelMask = 1;
    ASSERT_TRUE(LogWriter::Instance().Open(path, masks));
    StepClock clock;
    Global g(clock.Clock());
    g.SetModuleMask(256);
    Receiver r({IPC_SVR_TYPE}); // never drained: its queue fills
    g.RegisterReceiver(&r);
    ASSERT_TRUE(g.StartBackgroundThread());
    auto post = [&](int n) {
        for (int i = 0; i < n; ++i) {
            IPCS_SVR_TYPE t;
            g.Post(&t);
        }
    };
    // The first kQueueLimit messages fill the queue and the other three are dropped.
    post(static_cast<int>(IPackRegist::kQueueLimit) + 3);
    // Every post broadcast before the clock moves, so each report sees them all.
    ASSERT_TRUE(WaitUntil([&] { return r.DroppedCount() == 3; }));
    ASSERT_TRUE(Step(g, clock, 1000));
    // The receiver leaves (as the data manager does on every login change)
    // and comes back with the drops it had: nothing new to report.
    g.UnregisterReceiver(&r);
    // With the receiver gone, a total over the registered receivers falls from 3 to 0. An unsigned
    // difference from the last report would wrap to a huge number at this step.
    ASSERT_TRUE(Step(g, clock, 2000));
    g.RegisterReceiver(&r);
    // Now the total rises from 0 back to 3, which must not be taken for three new drops.
    ASSERT_TRUE(Step(g, clock, 3000));
    // The queue is still full, so both messages are dropped and the count goes from 3 to 5.
    post(2);
    ASSERT_TRUE(WaitUntil([&] { return r.DroppedCount() == 5; }));
    ASSERT_TRUE(Step(g, clock, 4000));
    g.StopBackgroundThread();
    // The thread is stopped and the log closed before the file is read, so no report can still be
    // on its way.
    LogWriter::Instance().Close();
    g.UnregisterReceiver(&r);

    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    const std::string log = buffer.str();
    // Each drop is reported exactly once: the counts add up to the five
    // drops, none wrapped or repeated when the receiver left and came back
    // (when the two later drops are reported is up to the thread's timing).
    const std::string tag = "receiver queues full: ";
    std::vector<unsigned long long> counts;
    // The search goes on one character after the last match, and stoull reads the digits behind
    // the tag up to the first other character.
    for (size_t at = log.find(tag); at != std::string::npos; at = log.find(tag, at + 1))
        counts.push_back(std::stoull(log.substr(at + tag.size())));
    ASSERT_FALSE(counts.empty()) << log;
    // The first three drops all happened before the clock moved to 1000, so the first report must
    // hold all of them.
    EXPECT_EQ(counts.front(), 3u) << log;
    // The sum is checked and not the number of reports, as the last two drops may come as one
    // report of 2 or two of 1.
    EXPECT_EQ(std::accumulate(counts.begin(), counts.end(), 0ull), 5u) << log;
}

} // namespace

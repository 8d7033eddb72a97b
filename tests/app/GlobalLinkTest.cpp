// The controller against the test exchange over 127.0.0.1: real connections
// and socket event threads feeding the receive rings, an injected clock
// driving heartbeats and the idle lock.
#include "GlobalTestSupport.h"

#include "ExchangeSim.h"

#include "app/LogWriter.h"
#include "net/INetThread.h"
#include "net/INetTrans.h"
#include "platform/TextCodec.h"
#include "protocol/IProtocol.h"
#include "protocol/SessionParsers.h"
#include "support/ScratchDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace {

using namespace globaltest;
using exsim::Service;

// Gives each test its own exchange and controller, both reading one clock that moves only when the
// test moves it. Links are opened on demand with Connect, and TearDown takes everything apart in
// an order that leaves no thread with a dangling pointer.
class LiveLinks : public ::testing::Test {
protected:
    void SetUp() override
    {
        options.quoteMovesPerSecond = 0;
        // Set before the exchange starts, so its heartbeat stamps are in the controller's time and
        // can be compared exactly.
        options.heartbeatClock = [this] { return static_cast<int64_t>(clock.now.load()); };
        std::string error;
        ASSERT_TRUE(sim.Start(options, &error)) << error;
        g = std::make_unique<Global>(clock.Clock());
        g->SetProtocol(std::unique_ptr<IProtocol>(CreateProtocol()));
    }
    void TearDown() override
    {
        // The background thread goes first, as it works with the links and receivers. The null
        // checks matter because TearDown also runs after a fatal failure in SetUp or halfway
        // through Connect.
        if (g)
            g->StopBackgroundThread();
        for (int k = 0; k < 2; ++k) {
            // The connection leaves its event thread and the link forgets it before it is
            // destroyed, so neither is left pointing at freed memory.
            if (threads[k] && conns[k])
                threads[k]->RemoveSync(conns[k].get());
            if (g)
                g->Link(k).SetConnection(nullptr);
            conns[k].reset();
            threads[k].reset(); // stops its loop: no callback after this
        }
        // Only after both event threads are gone, because their user data are addresses of links
        // inside the controller.
        g.reset();
        sim.Stop();
    }

    // Connects one link as the login service would leave it: registered
    // with its own socket event thread, whose user data is the link.
    void Connect(int link, bool hello)
    {
        // A failed assertion returns from this function only; the test body itself goes on.
        const bool quote = link == ServerLink::Quote;
        conns[link].reset(CreateNetTrans());
        ASSERT_EQ(conns[link]->Connect("127.0.0.1", quote ? sim.QuotePort() : sim.TradePort(), 0, 3000, nullptr), 1);
        // Sent before the event thread takes over the socket, so the exchange's answer is read by
        // that thread and reaches the receivers as one more list message. Tests that count lists
        // have to include it.
        if (hello) {
            protocol::LoginRequestBody body;
            body.major = 1;
            body.minor = 5;
            body.revision = 3;
            body.build = 8;
            body.bourseId = 18;
            body.loginType = quote ? 5 : 6;
            NET_PACK p;
            protocol::MakeHelloPack(body, &p);
            ASSERT_GT(conns[link]->Send(&p), 0);
        }
        threads[link].reset(CreateNetThread());
        ASSERT_EQ(threads[link]->Start(), 1);
        // User data and callback are in place before the connection is added, so the first event
        // already finds its link.
        threads[link]->SetUserData(reinterpret_cast<intptr_t>(&g->Link(link)));
        threads[link]->SetCallback(quote ? &Global::OnQuoteReceive : &Global::OnTradeReceive);
        ASSERT_EQ(threads[link]->AddSync(conns[link].get()), 1);
        // The link gets a plain pointer while the fixture keeps ownership, which is why TearDown
        // clears it before the connection is destroyed.
        g->Link(link).SetConnection(conns[link].get());
    }

    // A receiver registered with the controller; it outlives the background
    // thread, which TearDown stops.
    Receiver& AddReceiver(std::vector<int> codes)
    {
        // Held by pointer, so a reference returned earlier stays valid when the vector grows.
        receivers.push_back(std::make_unique<Receiver>(std::move(codes)));
        g->RegisterReceiver(receivers.back().get());
        return *receivers.back();
    }

    std::vector<std::unique_ptr<Receiver>> receivers;
    // Declared ahead of the exchange and the controller, which both read it, and so destroyed
    // after them.
    StepClock clock;
    exsim::SimOptions options;
    exsim::ExchangeSim sim;
    std::unique_ptr<Global> g;
    std::unique_ptr<INetTrans> conns[2];
    std::unique_ptr<INetThread> threads[2];
};

// The bodies count from 0 to n - 1, so a test can tell which notices arrived and in what order.
std::vector<exsim::Packet> Notices(int n)
{
    std::vector<exsim::Packet> burst;
    for (int i = 0; i < n; ++i) {
        exsim::Packet p;
        p.command = 7;
        p.body = std::to_string(i);
        burst.push_back(p);
    }
    return burst;
}

std::string FirstValue(const INTER_PACK& message, const char* name)
{
    const auto& list = static_cast<const IPCS_RECV_LIST&>(message);
    const auto* item = dynamic_cast<const INTER_PACK_NET*>(list.GetItem(0));
    if (!item || !item->pack || item->pack->Form() != NET_PACK_FORM_FIELDS)
        return "<none>";
    // The cast relies on the form check above, which lets only packs of named fields through.
    return FieldText(*static_cast<const NET_PACK_PARSE*>(item->pack.get()), name, "<missing>");
}

// Plays five minutes in steps of one second and waits for the exchange to confirm each heartbeat,
// so the result does not depend on how fast the machine runs.
TEST_F(LiveLinks, HeartbeatsKeepBothLinksAliveAndTheIdleScreenLocksOnce)
{
    Connect(ServerLink::Quote, false);
    Connect(ServerLink::Trade, false);
    MainFrameScope frame;
    ASSERT_TRUE(g->StartBackgroundThread()); // both links stamped at 0
    size_t seen[2] = {0, 0};
    for (uint32_t t = 1000; t <= 300000; t += 1000) {
        ASSERT_TRUE(Step(*g, clock, t));
        // A heartbeat written at this step reaches the exchange before the
        // clock moves on, so the exchange stamps it with this time.
        for (int k = 0; k < 2; ++k) {
            // A last-send time equal to this step means a heartbeat has just gone out. The counter
            // is raised first, so the one at 30000 waits for a total of 1, the one at 60000 for 2.
            if (g->Link(k).LastSend() == t) {
                ASSERT_TRUE(sim.WaitForHeartbeats(k == 0 ? Service::Quote : Service::Trade, ++seen[k],
                                                  std::chrono::seconds(3)));
            }
        }
    }
    std::map<Service, std::vector<int64_t>> stamps;
    for (const auto& h : sim.Heartbeats())
        stamps[h.service].push_back(h.ms);
    for (Service s : {Service::Quote, Service::Trade}) {
        SCOPED_TRACE(exsim::ServiceName(s));
        const auto& got = stamps[s];
        ASSERT_EQ(got.size(), 10u); // every 30 s over five minutes
        // Both links were stamped at 0, so the first heartbeat is measured from there: the ten
        // stamps must be exactly 30000, 60000 and so on up to 300000.
        int64_t last = 0;
        for (int64_t ms : got) {
            EXPECT_LE(ms - last, 30000);
            EXPECT_GE(ms - last, 30000); // and not more often
            last = ms;
        }
    }
    EXPECT_TRUE(frame.window.Messages().empty()); // no input for exactly 300,000 ms: not yet idle
    // One millisecond past the limit is enough to lock. The step after it is there to show that
    // the lock is not sent a second time.
    ASSERT_TRUE(Step(*g, clock, 300001));
    ASSERT_TRUE(Step(*g, clock, 301000));
    const auto messages = frame.window.Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].code, IPC_PASS_LOCK);
}

// With no background thread running, nothing empties the ring: of 300 notices it keeps 255 and
// drops 45. The survivors must be 0 to 254, so it is the newest arrivals that are lost.
TEST_F(LiveLinks, BurstBeforeTheDrainKeeps255InOrderAndCountsTheDrops)
{
    Connect(ServerLink::Quote, false);
    sim.SendBurst(Service::Quote, Notices(300));
    // Once 45 are dropped, all 300 have arrived, as 255 + 45 = 300. The wait accepts more, and the
    // exact count is checked after the drain.
    ASSERT_TRUE(WaitUntil([&] { return g->QuoteLink().Dropped() >= 45; }));
    Receiver& lists = AddReceiver({IPC_RECV_LIST});
    ASSERT_TRUE(g->StartBackgroundThread());
    ASSERT_TRUE(lists.WaitForQueued(255));
    ASSERT_TRUE(Step(*g, clock, 10)); // anything else would have been drained by now
    EXPECT_EQ(g->QuoteLink().Dropped(), 45u);
    const auto got = lists.TakeAll();
    ASSERT_EQ(got.size(), 255u);
    for (size_t i = 0; i < got.size(); ++i)
        ASSERT_EQ(FirstValue(*got[i], "description"), std::to_string(i));
}

// The notice travels as GBK and is compared as UTF-8. The server's name must stand at the very
// start, the notice text follows a full-width colon, and code 7 must come through unchanged.
TEST_F(LiveLinks, ServerNoticesBecomeErrorsWithTheirServersPrefix)
{
    Connect(ServerLink::Quote, false);
    Receiver& errors = AddReceiver({IPC_ERROR});
    ASSERT_TRUE(g->StartBackgroundThread());
    sim.SendNotice(Service::Quote, 7, platform::Utf8ToGbk("十分钟后停机维护"));
    ASSERT_TRUE(errors.WaitForQueued(1));
    const auto got = errors.TakeAll();
    const auto& e = static_cast<const IPCS_ERROR&>(*got[0]);
    EXPECT_EQ(e.errorCode, 7);
    const std::string text = platform::GbkToUtf8(e.text.Str());
    EXPECT_EQ(text.rfind("行情服务器", 0), 0u) << text;
    EXPECT_NE(text.find("：十分钟后停机维护"), std::string::npos) << text;
}

// A peer close, and a frame whose trailer is spoiled (the stream can no
// longer be trusted), each report the link lost exactly once.
class LostLink : public LiveLinks, public ::testing::WithParamInterface<bool> {};

// Runs once with the exchange closing the quote connection and once with a damaged answer on it.
// The trade link stays up throughout, so a report naming it would be wrong.
TEST_P(LostLink, IsReportedOnce)
{
    const bool spoiled = GetParam();
    Connect(ServerLink::Quote, spoiled); // a spoiled answer needs a served connection
    Connect(ServerLink::Trade, false);
    MainFrameScope frame;
    Receiver& status = AddReceiver({IPC_NET_CON_STATUS});
    ASSERT_TRUE(g->StartBackgroundThread());
    if (spoiled) {
        // The hello's answer first, then the time request's answer spoiled.
        ASSERT_TRUE(sim.WaitFor([](const exsim::ReceivedPacket& p) { return p.command == 1; },
                                std::chrono::seconds(3)));
        // The wait above proves only that the hello arrived, not that its answer has left. The
        // pause lets that answer go out intact, so the damage hits the next one.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        sim.CorruptTrailers(Service::Quote, 1);
        INTER_PACK_NET_SEND time;
        time.pack = std::make_unique<NET_PACK>();
        time.pack->objectId = 2;
        time.pack->command = 5;
        // The bytes not listed are zero, and all 13 are sent.
        const unsigned char head[13] = {1, 7, 0, 0, 0};
        time.pack->SetData(head, sizeof head);
        g->Post(&time);
    } else {
        sim.CloseConnections(Service::Quote);
    }
    ASSERT_TRUE(status.WaitForQueued(1));
    std::this_thread::sleep_for(std::chrono::milliseconds(300)); // a second report would come by now
    const auto got = status.TakeAll();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(static_cast<const IPCS_NET_CON_STATUS&>(*got[0]).connected, 0);
    // Messages number the links differently from the controller: the quote link is index 0 in
    // Link() but 1 here.
    EXPECT_EQ(static_cast<const IPCS_NET_CON_STATUS&>(*got[0]).link, 1);
    int relogin = 0, lost = 0;
    // Each comparison adds 0 or 1, so a repeated relogin command or loss message would show as 2.
    for (const auto& m : frame.window.Messages()) {
        relogin += m.msg == WM_COMMAND && m.wParam == static_cast<platform::WPARAM>(ID_QUOTE_LOGIN);
        lost += m.code == IPC_CON_DIS;
    }
    EXPECT_EQ(relogin, 1);
    EXPECT_EQ(lost, 1);
    for (const auto& p : frame.window.TakePacks())
        if (p->Code() == IPC_CON_DIS) {
            EXPECT_EQ(static_cast<const IPCS_CON_DIS&>(*p).link, 1);
        }
}

// Bool() yields false for the closed connection and true for the spoiled frame.
INSTANTIATE_TEST_SUITE_P(CloseAndSpoiledFrame, LostLink, ::testing::Bool());

// Both links are up and greeted, so the request could leave on either; the exchange's own record
// shows which one carried it.
TEST_F(LiveLinks, TransferRequestGoesOnTheQuoteLinkAndItsAnswerIsBroadcast)
{
    Connect(ServerLink::Quote, true);
    Connect(ServerLink::Trade, true);
    Receiver& lists = AddReceiver({IPC_RECV_LIST});
    ASSERT_TRUE(g->StartBackgroundThread());
    INTER_PACK_NET_SEND request;
    const char* names[] = {"fund_account"};
    const char* values[] = {"8001"};
    request.SetRequest(6, 656, 1, names, values);
    g->Post(&request);
    ASSERT_TRUE(sim.WaitFor([](const exsim::ReceivedPacket& p) { return p.kind == 6; }, std::chrono::seconds(3)));
    for (const auto& p : sim.Received())
        if (p.kind == 6) {
            EXPECT_EQ(p.service, Service::Quote);
            EXPECT_EQ(p.objectId, 2);
        }
    // The hello answers and the transfer answer: the one with an error text.
    ASSERT_TRUE(WaitUntil([&] { return lists.QueuedCount() >= 3; }));
    // Only the transfer's answer is expected to have a negative error_no, which tells it from the
    // two hello answers whatever order the three arrive in.
    bool answered = false;
    for (const auto& m : lists.TakeAll()) {
        const std::string no = FirstValue(*m, "error_no");
        if (no != "<missing>" && no != "<none>" && std::atoi(no.c_str()) < 0) {
            answered = true;
            EXPECT_NE(FirstValue(*m, "error_info"), "<missing>");
        }
    }
    EXPECT_TRUE(answered);
}

// The search resumes one character after each hit, so overlapping hits count: "aa" occurs twice in
// "aaa".
size_t Occurrences(const std::string& text, const std::string& what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// Overfills the quote ring and sends one notice on the trade link, then checks the finished log by
// counting lines, so both a missing and a repeated entry fail.
TEST_F(LiveLinks, LogNamesEachLinkHidesTradeBytesAndReportsDropsOncePerSecond)
{
    testsupport::ScratchDir dir("global-log");
    ASSERT_TRUE(dir.Ok());
    const std::string path = (dir / "run.log").string();
    IPCS_LOG_SET masks;
    masks.moduleMask = 1 | 2 | 16 | 256;
    masks.levelMask = 1 | 2 | 4 | 8;
    // The writer is one instance for the whole process, so the test closes it again before reading
    // the file, and later tests do not write into it.
    ASSERT_TRUE(LogWriter::Instance().Open(path, masks));
    g->SetModuleMask(static_cast<uint32_t>(masks.moduleMask));

    Connect(ServerLink::Quote, false);
    Connect(ServerLink::Trade, false);
    sim.SendBurst(Service::Quote, Notices(300));
    ASSERT_TRUE(WaitUntil([&] { return g->QuoteLink().Dropped() >= 45; }));
    sim.SendNotice(Service::Trade, 7, "trade-secret-notice");
    Receiver& lists = AddReceiver({IPC_RECV_LIST});
    ASSERT_TRUE(g->StartBackgroundThread());
    // 255 quote notices that survived the ring plus the single trade notice make 256.
    ASSERT_TRUE(WaitUntil([&] { return lists.QueuedCount() >= 256; }));
    // Drops are reported once a second at most: one line for the burst,
    // however many passes follow within the second, and none without news.
    for (uint32_t t = 100; t <= 3000; t += 100)
        ASSERT_TRUE(Step(*g, clock, t));
    // Stopped while the log is still open, since the thread's exit line is among the texts looked
    // for below.
    g->StopBackgroundThread();
    LogWriter::Instance().Close();
    g->SetModuleMask(0);

    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    const std::string log = buffer.str();
    EXPECT_EQ(Occurrences(log, "quote receive ring full: 45 message(s) dropped"), 1u) << log.substr(0, 2000);
    // Counts every link's drop line, so this also shows that the trade link reported none.
    EXPECT_EQ(Occurrences(log, "ring full"), 1u);
    // One line for each message taken from the ring; the 45 dropped ones leave none.
    EXPECT_EQ(Occurrences(log, "[quota receive: 2]"), 255u);
    EXPECT_EQ(Occurrences(log, "[trans receive: 4]"), 1u);
    // Only a minimum can be asked for, because TCP may deliver the same bytes in any number of
    // reads.
    EXPECT_GE(Occurrences(log, "[quota raw: 1]"), 1u);
    EXPECT_GE(Occurrences(log, "[trans raw: 1]"), 1u);
    // The trade link's bytes are never shown, received or raw; the decoded
    // notice is a record of named fields, shown like every parsed record.
    EXPECT_EQ(Occurrences(log, "trade-secret-notice"), 1u);
    // Together with the single occurrence above, this proves that the decoded record is the only
    // place where the text appears.
    EXPECT_EQ(Occurrences(log, "\tdescription\n\ttrade-secret-notice\n"), 1u);
    EXPECT_NE(log.find("Inter pack process from list"), std::string::npos);
    EXPECT_NE(log.find("Transaction global background thread exit."), std::string::npos);
}

// Receivers that drain on their own workers while packets and broadcasts
// arrive from every side.
class CountingReceiver final : public IPackRegist {
public:
    explicit CountingReceiver(int code) : code_(code) {}
    // The worker calls Process, which uses the members below, so it has to end before they are
    // destroyed.
    ~CountingReceiver() override { StopWorker(); }
    bool Accept(const INTER_PACK* m) override { return m && m->Code() == code_; }
    void Process(INTER_PACK& m) override
    {
        // Process runs on the worker while the test thread polls the counts, so all of them are
        // read and written under this lock.
        std::lock_guard guard(mutex_);
        // Lists carry "q" or "t" and a number: each link keeps its order.
        int stream = 0, value = -1;
        if (code_ == IPC_RECV_LIST) {
            const std::string d = FirstValue(m, "description");
            // "q7" is stream 0 with value 7, "t12" is stream 1 with value 12. An empty text counts
            // as stream 0 with value 0.
            stream = d.empty() || d[0] == 'q' ? 0 : 1;
            value = std::atoi(d.c_str() + (d.empty() ? 0 : 1));
        } else {
            value = static_cast<IPCS_SVR_TYPE&>(m).sequence;
        }
        // Gaps are allowed, since messages may be dropped: 4 then 7 is in order, while 4 then 4,
        // or 4 then 3, is counted. Starting at -1 lets a first value of 0 pass.
        if (value <= last_[stream])
            ++outOfOrder_;
        last_[stream] = value;
        ++count_;
    }
    int Count() const
    {
        std::lock_guard guard(mutex_);
        return count_;
    }
    int OutOfOrder() const
    {
        std::lock_guard guard(mutex_);
        return outOfOrder_;
    }

private:
    const int code_;
    mutable std::mutex mutex_;
    int count_ = 0;
    int last_[2] = {-1, -1};
    int outOfOrder_ = 0;
};

// Sends 800 notices over both links while a second thread posts 500 broadcasts. Drops are allowed,
// but every message has to turn up either as processed or in a drop counter.
TEST_F(LiveLinks, ThreadWithLiveCallbacksAndBroadcastsLosesNothingSilently)
{
    Connect(ServerLink::Quote, false);
    Connect(ServerLink::Trade, false);
    CountingReceiver lists(IPC_RECV_LIST), types(IPC_SVR_TYPE);
    g->RegisterReceiver(&lists);
    g->RegisterReceiver(&types);
    ASSERT_TRUE(lists.StartWorker(50));
    ASSERT_TRUE(types.StartWorker(50));
    ASSERT_TRUE(g->StartBackgroundThread());

    constexpr int kBursts = 8, kPerBurst = 100, kBroadcasts = 500;
    std::thread poster([&] {
        for (int i = 0; i < kBroadcasts; ++i) {
            IPCS_SVR_TYPE t;
            t.sequence = i;
            Global::PostCallback(&t); // no process controller: ignored
            g->Post(&t);
        }
    });
    int sent = 0;
    for (int b = 0; b < kBursts; ++b) {
        const bool trade = b % 2 != 0;
        std::vector<exsim::Packet> burst;
        for (int i = 0; i < kPerBurst; ++i) {
            exsim::Packet p;
            p.command = 7;
            // One number runs through all bursts: q0 to q99, then t100 to t199, then q200 onwards.
            // Each stream therefore rises, although neither is free of gaps.
            p.body = (trade ? "t" : "q") + std::to_string(sent++);
            burst.push_back(p);
        }
        sim.SendBurst(trade ? Service::Trade : Service::Quote, burst);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // All broadcasts are posted once this returns, so the totals compared below no longer grow.
    poster.join();
    const auto settled = [&] {
        // A notice can be lost in its link's ring or in the receiver's own queue, so all three
        // counters are added. Broadcasts do not come through the rings, so only the receiver's
        // counter applies to them.
        const uint64_t lost = g->QuoteLink().Dropped() + g->TradeLink().Dropped() + lists.DroppedCount();
        return static_cast<uint64_t>(lists.Count()) + lost == static_cast<uint64_t>(sent) &&
               types.Count() + static_cast<int>(types.DroppedCount()) == kBroadcasts;
    };
    ASSERT_TRUE(WaitUntil(settled, std::chrono::seconds(10)))
        << lists.Count() << " lists, " << types.Count() << " broadcasts";
    EXPECT_EQ(types.OutOfOrder(), 0);
    // The two links interleave; each keeps its own order.
    EXPECT_EQ(lists.OutOfOrder(), 0);
    // The receivers are locals and vanish before TearDown runs. The background thread therefore
    // stops delivering first, then the workers end, and the controller forgets both receivers
    // last.
    g->StopBackgroundThread();
    lists.StopWorker();
    types.StopWorker();
    g->UnregisterReceiver(&lists);
    g->UnregisterReceiver(&types);
}

} // namespace

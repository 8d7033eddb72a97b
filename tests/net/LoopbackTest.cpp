// Client and server connections on 127.0.0.1 through real socket event
// threads: framing over TCP, fragments, accept, peer close, registration
// while paused, send failures and connect time-outs.
#include "FrameTestSupport.h"

#include "common/NetPack.h"
#include "net/FragmentSet.h"
#include "net/INetThread.h"
#include "net/NetListener.h"
#include "net/NetTrans.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <ctime>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace nettest;
using namespace std::chrono_literals;

namespace {

struct Seen {
    INetThread* thread;
    INetObj* connection;
    int event;
    intptr_t a;
    intptr_t b;
    int command = 0;
    std::string body;
};

// Callbacks carry no context: the running test is reached through this pointer.
class LoopbackTest;
LoopbackTest* g_test = nullptr;

class LoopbackTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_test = this;
        client.reset(CreateNetThread());
        server.reset(CreateNetThread());
        client->SetCallback(&LoopbackTest::OnEvent);
        server->SetCallback(&LoopbackTest::OnServerEvent);
        ASSERT_EQ(client->Start(), 1);
        ASSERT_EQ(server->Start(), 1);
        listener = std::make_unique<NetListener>(kKey);
        ASSERT_EQ(listener->Listen("127.0.0.1", 0, 8), 1);
        ASSERT_NE(listener->LocalPort(), 0);
        ASSERT_EQ(server->AddSync(listener.get()), 1);
    }

    void TearDown() override
    {
        // Threads first: nothing may call back into connections being freed.
        client.reset();
        server.reset();
        g_test = nullptr;
    }

    static int OnEvent(INetThread* thread, INetObj* connection, int event, intptr_t a, intptr_t b)
    {
        Seen s{thread, connection, event, a, b, 0, {}};
        if (event == NetEvent::Packet) {
            const auto* pack = reinterpret_cast<const NET_PACK*>(a);
            s.command = pack->command;
            s.body.assign(reinterpret_cast<const char*>(pack->Data()), pack->Length());
            s.a = 0;
        }
        std::lock_guard lock(g_test->mutex);
        g_test->seen.push_back(s);
        g_test->cv.notify_all();
        return 0;
    }

    static int OnServerEvent(INetThread* thread, INetObj* connection, int event, intptr_t a, intptr_t b)
    {
        if (event == NetEvent::Accepted && connection == g_test->listener.get()) {
            while (auto accepted = g_test->listener->Accept()) {
                std::lock_guard lock(g_test->mutex);
                EXPECT_EQ(thread->AddAsync(accepted.get()), 1);
                g_test->accepted.push_back(std::move(accepted));
            }
        }
        return OnEvent(thread, connection, event, a, b);
    }

    template <typename Pred>
    bool WaitUntil(Pred pred, std::chrono::milliseconds limit = 5000ms)
    {
        std::unique_lock lock(mutex);
        return cv.wait_for(lock, limit, [&] { return pred(); });
    }

    int CountLocked(INetObj* connection, int event, intptr_t a = -1)
    {
        int n = 0;
        for (const Seen& s : seen)
            if (s.connection == connection && s.event == event && (a == -1 || s.a == a))
                ++n;
        return n;
    }

    int Count(INetObj* connection, int event, intptr_t a = -1)
    {
        std::lock_guard lock(mutex);
        return CountLocked(connection, event, a);
    }

    std::vector<std::string> Bodies(INetObj* connection)
    {
        std::lock_guard lock(mutex);
        std::vector<std::string> out;
        for (const Seen& s : seen)
            if (s.connection == connection && s.event == NetEvent::Packet)
                out.push_back(std::to_string(s.command) + ":" + s.body);
        return out;
    }

    // Connects trans to the listener and waits for the server's side of it.
    NetTrans* ConnectToServer(INetTrans& trans)
    {
        const size_t before = AcceptedCount();
        EXPECT_EQ(trans.Connect("127.0.0.1", listener->LocalPort(), 0, 2000, nullptr), 1);
        EXPECT_TRUE(WaitUntil([&] { return accepted.size() > before; }));
        NetTrans* peer = nullptr;
        {
            std::lock_guard lock(mutex);
            if (accepted.size() > before)
                peer = accepted.back().get();
        }
        // Registered by the server thread's next pass.
        for (int i = 0; peer && peer->GetRegisterResult() != 1 && i < 500; ++i)
            std::this_thread::sleep_for(2ms);
        EXPECT_TRUE(peer && peer->GetRegisterResult() == 1);
        return peer;
    }

    size_t AcceptedCount()
    {
        std::lock_guard lock(mutex);
        return accepted.size();
    }

    std::mutex mutex;
    std::condition_variable cv;
    std::vector<Seen> seen;
    std::vector<std::unique_ptr<NetTrans>> accepted;
    std::unique_ptr<NetListener> listener;
    std::unique_ptr<INetThread> client;
    std::unique_ptr<INetThread> server;
};

std::unique_ptr<NET_PACK> Pack(int command, const std::string& body)
{
    auto p = std::make_unique<NET_PACK>();
    p->command = command;
    p->objectId = 2;
    p->serviceKind = 5;
    p->SetData(body.data(), static_cast<unsigned>(body.size()));
    return p;
}

// A body that takes a fragment set, patterned so a misplaced piece shows.
std::string PatternedBody()
{
    std::string big(100000, 'q');
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<char>('a' + i % 23);
    return big;
}

// The pack's fragment set in 30000-byte fragments, as one run of bytes.
std::vector<unsigned char> FragmentSetBytes(const NetData& sender, const NET_PACK& pack)
{
    std::vector<unsigned char> joined;
    for (const auto& f : EncodeFragmentSet(sender, pack, 30000))
        joined.insert(joined.end(), f.begin(), f.end());
    return joined;
}

double ProcessCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1000.0 + static_cast<double>(ts.tv_nsec) / 1e6;
}

} // namespace

TEST_F(LoopbackTest, PacketsBothWaysSplitWritesFragmentsAndPeerClose)
{
    NetTrans trans(kKey);
    EXPECT_EQ(trans.Send(Pack(1, "early").get()), 0); // no socket yet
    NetTrans* peer = ConnectToServer(trans);
    ASSERT_NE(peer, nullptr);
    EXPECT_STREQ(trans.GetSockObject()->LocalAddressText(), "127.0.0.1");
    EXPECT_NE(trans.GetSockObject()->LocalPort(), 0);
    EXPECT_EQ(trans.Connect("127.0.0.1", listener->LocalPort(), 0, 2000, nullptr), 0); // already connected

    // Registered while paused: served, but nothing is read until resumed.
    client->Pause();
    ASSERT_EQ(client->AddSync(&trans), 1);
    EXPECT_EQ(trans.GetRegisterResult(), 1);
    EXPECT_EQ(client->GetActiveCount(), 1);
    ASSERT_GT(peer->Send(Pack(0x101, "while paused").get()), 0);
    std::this_thread::sleep_for(250ms);
    EXPECT_EQ(Count(&trans, NetEvent::Packet), 0);
    client->Resume();
    ASSERT_TRUE(WaitUntil([&] { return CountLocked(&trans, NetEvent::Packet) == 1; }));

    // Client to server: the whole frame goes, its size is the result; a body
    // too long for one frame sends nothing.
    EXPECT_EQ(trans.Send(Pack(0x5, std::string(65510, 'z')).get()), 0);
    EXPECT_EQ(trans.Send(Pack(0x4, "heartbeat").get()), 32);
    ASSERT_TRUE(WaitUntil([&] { return CountLocked(peer, NetEvent::Packet) == 1; }));
    EXPECT_EQ(Bodies(peer), std::vector<std::string>{"4:heartbeat"});

    // A frame cut across writes, then a fragment set in one go.
    const std::vector<unsigned char> frame = peer->EncodeFrame(Pack(0x102, "split across writes").get());
    ASSERT_TRUE(peer->SendFrameBytes(frame.data(), 7));
    std::this_thread::sleep_for(30ms);
    ASSERT_TRUE(peer->SendFrameBytes(frame.data() + 7, frame.size() - 7));
    const std::string big = PatternedBody();
    std::vector<unsigned char> joined = FragmentSetBytes(*peer, *Pack(0x183, big));
    ASSERT_TRUE(peer->SendFrameBytes(joined.data(), joined.size()));
    ASSERT_TRUE(WaitUntil([&] { return CountLocked(&trans, NetEvent::Packet) == 3; }));
    EXPECT_EQ(Bodies(&trans), (std::vector<std::string>{"257:while paused", "258:split across writes", "387:" + big}));
    EXPECT_EQ(Count(&trans, NetEvent::FragmentError), 0);

    // The writable notice came once, after registering, not on every pass.
    EXPECT_EQ(Count(&trans, NetEvent::ThreadEvent, 1), 1);

    // Peer close: reported once, the flag is set, and the loop goes idle.
    EXPECT_FALSE(trans.IsClosedByPeer());
    peer->Close();
    ASSERT_TRUE(WaitUntil([&] { return CountLocked(&trans, NetEvent::Closed) == 1; }));
    EXPECT_TRUE(trans.IsClosedByPeer());
    const double cpuBefore = ProcessCpuMs();
    std::this_thread::sleep_for(400ms);
    EXPECT_LT(ProcessCpuMs() - cpuBefore, 150.0) << "the closed socket is still being polled";
    EXPECT_EQ(Count(&trans, NetEvent::Closed), 1);

    // The same object connects again (taken off its thread meanwhile, which
    // owns its receive state): the flag clears and events resume.
    ASSERT_EQ(client->RemoveSync(&trans), 1);
    trans.Close();
    NetTrans* peer2 = ConnectToServer(trans);
    ASSERT_NE(peer2, nullptr);
    EXPECT_FALSE(trans.IsClosedByPeer());
    ASSERT_EQ(client->AddSync(&trans), 1);
    ASSERT_GT(peer2->Send(Pack(7, "again").get()), 0);
    ASSERT_TRUE(WaitUntil([&] { return CountLocked(&trans, NetEvent::Packet) == 4; }));
    EXPECT_EQ(client->RemoveSync(&trans), 1);
    EXPECT_EQ(client->RemoveSync(&trans), 0); // not registered any more
    EXPECT_EQ(trans.GetRegisterResult(), -1);
    EXPECT_EQ(Count(&trans, NetEvent::ThreadEvent, 5), 1); // RemoveFailed, passed on
    EXPECT_EQ(client->GetMaxSockets(), 63);
}

TEST_F(LoopbackTest, SendToClosedPeerFailsWithoutSignalAndTimesOutOnFullBuffer)
{
    NetTrans trans(kKey);
    NetTrans* peer = ConnectToServer(trans);
    ASSERT_NE(peer, nullptr);
    // Nobody reads the server side: the send waits for room, then gives up.
    ASSERT_EQ(server->RemoveSync(peer), 1);
    trans.SetSendTimeout(200);
    const auto pack = Pack(9, std::string(65509, 'x'));
    int result = 1;
    for (int i = 0; i < 1000 && result != 0; ++i)
        result = trans.Send(pack.get());
    EXPECT_EQ(result, 0);
    EXPECT_EQ(trans.GetSocketError(), ETIMEDOUT);

    NetTrans other(kKey);
    NetTrans* peer2 = ConnectToServer(other);
    ASSERT_NE(peer2, nullptr);
    ASSERT_EQ(server->RemoveSync(peer2), 1);
    peer2->Close();
    // Writing to a closed peer gives an error, never SIGPIPE.
    const auto small = Pack(4, "ping");
    result = 1;
    for (int i = 0; i < 200 && result != 0; ++i) {
        result = other.Send(small.get());
        std::this_thread::sleep_for(5ms);
    }
    EXPECT_EQ(result, 0);
    EXPECT_NE(other.GetSocketError(), 0);
}

TEST_F(LoopbackTest, ConcurrentSendsOnOneConnectionKeepFramesWhole)
{
    NetTrans trans(kKey);
    NetTrans* peer = ConnectToServer(trans);
    ASSERT_NE(peer, nullptr);
    constexpr int kThreads = 4;
    constexpr int kPerThread = 40;
    std::atomic<int> failed{0};
    std::vector<std::thread> senders;
    for (int t = 0; t < kThreads; ++t) {
        senders.emplace_back([&, t] {
            for (int i = 0; i < kPerThread; ++i) {
                // Large bodies fill the socket buffer, so sends are cut and continued.
                const size_t length = (i % 3 == 0) ? 65509 : static_cast<size_t>(100 + i);
                const auto pack = Pack(t * 1000 + i, std::string(length, static_cast<char>('A' + t)));
                if (trans.Send(pack.get()) != FrameSize(static_cast<int>(length)))
                    ++failed;
            }
        });
    }
    for (auto& th : senders)
        th.join();
    EXPECT_EQ(failed.load(), 0);
    ASSERT_TRUE(WaitUntil([&] { return CountLocked(peer, NetEvent::Packet) == kThreads * kPerThread; }, 10000ms));
    EXPECT_EQ(Count(peer, NetEvent::FrameError), 0);
    // Each sender's packets arrive whole and in its own order.
    std::vector<int> next(kThreads, 0);
    for (const std::string& b : Bodies(peer)) {
        const int command = std::stoi(b.substr(0, b.find(':')));
        const int t = command / 1000;
        const std::string body = b.substr(b.find(':') + 1);
        ASSERT_LT(t, kThreads);
        EXPECT_EQ(command % 1000, next[static_cast<size_t>(t)]++);
        EXPECT_EQ(body, std::string(body.size(), static_cast<char>('A' + t)));
    }
}

namespace {
std::atomic<int> g_accepted{0};
int CountAccepted(INetThread*, INetObj*, int event, intptr_t, intptr_t)
{
    if (event == NetEvent::Accepted)
        ++g_accepted;
    return 0;
}
} // namespace

TEST(NetListen, WaitingConnectionIsReportedOnceUntilAccepted)
{
    g_accepted = 0;
    std::unique_ptr<INetThread> thread(CreateNetThread());
    thread->SetCallback(&CountAccepted);
    ASSERT_EQ(thread->Start(), 1);
    NetListener listener(kKey);
    ASSERT_EQ(listener.Listen("127.0.0.1", 0, 8), 1);
    ASSERT_EQ(thread->AddSync(&listener), 1);
    NetTrans first(kKey);
    NetTrans second(kKey);
    ASSERT_EQ(first.Connect("127.0.0.1", listener.LocalPort(), 0, 2000, nullptr), 1);
    ASSERT_EQ(second.Connect("127.0.0.1", listener.LocalPort(), 0, 2000, nullptr), 1);
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(g_accepted.load(), 1); // not once per pass while nobody accepts
    auto a = listener.Accept();
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(a->IsConnected());
    for (int i = 0; i < 100 && g_accepted.load() < 2; ++i)
        std::this_thread::sleep_for(10ms);
    EXPECT_EQ(g_accepted.load(), 2);
    EXPECT_NE(listener.Accept(), nullptr);
    EXPECT_EQ(listener.Accept(), nullptr); // none left
    thread.reset();
}

TEST(NetConnect, TimesOutOnFullBacklogAndStopsOnRequest)
{
    // A listener that never accepts, with its queue filled.
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)), 0);
    ASSERT_EQ(listen(fd, 0), 0);
    socklen_t len = sizeof(addr);
    ASSERT_EQ(getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len), 0);
    const uint16_t port = ntohs(addr.sin_port);
    std::vector<std::unique_ptr<NetTrans>> fillers;
    for (int i = 0; i < 4; ++i) {
        fillers.push_back(std::make_unique<NetTrans>(kKey));
        fillers.back()->Connect("127.0.0.1", port, 0, 300, nullptr);
    }

    NetTrans trans(kKey);
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(trans.Connect("127.0.0.1", port, 0, 300, nullptr), 0);
    EXPECT_EQ(trans.GetSocketError(), ETIMEDOUT);
    EXPECT_FALSE(trans.IsConnected());
    EXPECT_GE(std::chrono::steady_clock::now() - t0, 250ms);

    // Several addresses share the one limit rather than getting one each.
    const sockaddr_in three[] = {addr, addr, addr};
    TcpClient several;
    const auto t3 = std::chrono::steady_clock::now();
    EXPECT_EQ(several.ConnectFirst(three, 3, nullptr, 300, nullptr), 0);
    EXPECT_EQ(several.LastError(), ETIMEDOUT);
    EXPECT_LT(std::chrono::steady_clock::now() - t3, 600ms);

    // A stop requested before the call: nothing is tried.
    std::atomic<bool> stopped{true};
    NetTrans early(kKey);
    EXPECT_EQ(early.ConnectHost("localhost", port, 0, 5000, &stopped), 0);
    EXPECT_EQ(early.GetSocketError(), ECANCELED);

    // A stop request ends a connect that would wait 30 s.
    std::atomic<bool> stop{false};
    std::thread stopper([&] {
        std::this_thread::sleep_for(100ms);
        stop = true;
    });
    const auto t1 = std::chrono::steady_clock::now();
    // An address text: the resolver (and how the machine names localhost) plays no part.
    EXPECT_EQ(trans.ConnectHost("127.0.0.1", port, 0, 30000, &stop), 0);
    stopper.join();
    EXPECT_LT(std::chrono::steady_clock::now() - t1, 10s);
    EXPECT_EQ(trans.GetSocketError(), ECANCELED);
    ::close(fd);

    // Nothing listens on the port any more: refused at once, not timed out.
    NetTrans refused(kKey);
    const auto t2 = std::chrono::steady_clock::now();
    EXPECT_EQ(refused.Connect("127.0.0.1", port, 0, 5000, nullptr), 0);
    EXPECT_EQ(refused.GetSocketError(), ECONNREFUSED);
    EXPECT_LT(std::chrono::steady_clock::now() - t2, 4s);
    NetTrans numeric(kKey); // an address text given as a host
    EXPECT_EQ(numeric.ConnectHost("127.0.0.1", port, 0, 5000, nullptr), 0);
    EXPECT_EQ(numeric.GetSocketError(), ECONNREFUSED);

    NetTrans unresolved(kKey);
    EXPECT_EQ(unresolved.ConnectHost("no-such-host.invalid", 1, 0, 1000, nullptr), 0);
    EXPECT_EQ(unresolved.Connect("not an address", 1, 0, 1000, nullptr), 0);
}

TEST_F(LoopbackTest, ReconnectStartsFromAnEmptyReceiveState)
{
    NetTrans trans(kKey);
    NetTrans* peer = ConnectToServer(trans);
    ASSERT_NE(peer, nullptr);
    ASSERT_EQ(client->AddSync(&trans), 1);
    // Fragment 1 of 2, then 23 bytes of a 32-byte frame: the old stream ends
    // with an open set and a partial frame.
    const auto fragments = EncodeFragmentSet(*peer, *Pack(5, "ABCD"), 2);
    ASSERT_EQ(fragments.size(), 2u);
    std::vector<unsigned char> tail = fragments[0];
    const std::vector<unsigned char> cut = peer->EncodeFrame(Pack(6, "cut off here").get());
    ASSERT_EQ(cut.size(), 32u);
    tail.insert(tail.end(), cut.begin(), cut.begin() + 23);
    ASSERT_TRUE(peer->SendFrameBytes(tail.data(), tail.size()));
    ASSERT_TRUE(WaitUntil([&] {
        intptr_t raw = 0;
        for (const Seen& e : seen)
            if (e.connection == &trans && e.event == NetEvent::RawData)
                raw += e.b;
        return raw == 32;
    }));
    ASSERT_EQ(client->RemoveSync(&trans), 1);
    EXPECT_EQ(trans.ReceiveLength(), 23);
    EXPECT_EQ(trans.DecryptedCount(), 16);
    EXPECT_EQ(trans.OpenFragmentSlots(), 2);

    trans.Close();
    NetTrans* peer2 = ConnectToServer(trans);
    ASSERT_NE(peer2, nullptr);
    EXPECT_EQ(trans.ReceiveLength(), 0);
    EXPECT_EQ(trans.DecryptedCount(), 0);
    EXPECT_EQ(trans.OpenFragmentSlots(), 0);
    ASSERT_EQ(client->AddSync(&trans), 1);
    // Fragment 2 alone must not complete the old set; the frame behind it
    // must not be read behind the old partial bytes.
    std::vector<unsigned char> fresh = EncodeFragmentSet(*peer2, *Pack(5, "ABCD"), 2)[1];
    const std::vector<unsigned char> frame = peer2->EncodeFrame(Pack(7, "fresh").get());
    fresh.insert(fresh.end(), frame.begin(), frame.end());
    ASSERT_TRUE(peer2->SendFrameBytes(fresh.data(), fresh.size()));
    ASSERT_TRUE(WaitUntil([&] { return CountLocked(&trans, NetEvent::Packet) == 1; }));
    EXPECT_EQ(Bodies(&trans), std::vector<std::string>{"7:fresh"});
    EXPECT_EQ(Count(&trans, NetEvent::FrameError), 0);
    ASSERT_EQ(client->RemoveSync(&trans), 1);
    EXPECT_EQ(trans.OpenFragmentSlots(), 2); // fragment 2 opened a set of its own
}

namespace {

std::atomic<int> g_slowPackets{0};

// A receiver slower than its peer: every packet takes 20 microseconds.
int SlowReceiver(INetThread*, INetObj*, int event, intptr_t, intptr_t)
{
    if (event == NetEvent::Packet) {
        ++g_slowPackets;
        const auto until = std::chrono::steady_clock::now() + 20us;
        while (std::chrono::steady_clock::now() < until) {
        }
    }
    return 0;
}

} // namespace

TEST_F(LoopbackTest, StreamingPeerDoesNotHoldTheThread)
{
    // A local stream pair, written one whole small frame per call, so that
    // every read ends on a frame boundary and the socket never runs dry.
    int fds[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
    ASSERT_EQ(fcntl(fds[0], F_SETFL, fcntl(fds[0], F_GETFL) | O_NONBLOCK), 0);
    const int writer = fds[1];
    std::unique_ptr<NetTrans> trans = NetTrans::FromAccepted(fds[0], kKey);
    client->SetCallback(&SlowReceiver);
    ASSERT_EQ(client->AddSync(trans.get()), 1);
    std::atomic<bool> stop{false};
    std::atomic<bool> senderDone{false};
    const std::vector<unsigned char> frame = trans->EncodeFrame(Pack(3, "tick").get());
    ASSERT_EQ(frame.size(), 16u);
    std::thread sender([&] {
        const auto until = std::chrono::steady_clock::now() + 5s;
        while (!stop.load() && std::chrono::steady_clock::now() < until)
            if (send(writer, frame.data(), frame.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(frame.size()))
                break;
        senderDone = true;
    });
    for (int i = 0; i < 2500 && g_slowPackets.load() == 0; ++i)
        std::this_thread::sleep_for(2ms);
    EXPECT_GT(g_slowPackets.load(), 0);
    // Served while the peer still streams, not only once it stops.
    EXPECT_EQ(client->RemoveSync(trans.get()), 1);
    EXPECT_FALSE(senderDone.load());
    stop = true;
    trans->Close(); // ends a send that waits for room
    sender.join();
    ::close(writer);
}

namespace {

// A registered socket that is not a connection: nothing keeps its bytes.
class BareSocket final : public INetObj {
public:
    BareSocket()
    {
        int fds[2];
        if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, fds) == 0) {
            sock_.Adopt(fds[0]);
            other = fds[1];
        }
        sock_.SetOwner(this);
    }
    ~BareSocket() override
    {
        if (other >= 0)
            ::close(other);
    }
    int GetKind() const override { return 1; }
    intptr_t GetUserData() const override { return 0; }
    void SetUserData(intptr_t) override {}
    bool IsConnected() const override { return sock_.Handle() >= 0; }
    int GetRegisterResult() const override { return sock_.RegisterResult(); }
    int GetSocketError() const override { return sock_.LastError(); }
    int Close() override { return sock_.Close(); }
    SockObject* GetSockObject() override { return &sock_; }

    int other = -1;

private:
    TcpClient sock_;
};

} // namespace

TEST_F(LoopbackTest, BytesOfASocketWithoutReceiveStateAreDropped)
{
    // Left unread they would keep the socket readable and the thread spinning.
    BareSocket bare;
    ASSERT_GE(bare.other, 0);
    ASSERT_EQ(client->AddSync(&bare), 1);
    const std::string junk(5000, 'j');
    ASSERT_EQ(::write(bare.other, junk.data(), junk.size()), static_cast<ssize_t>(junk.size()));
    int pending = 1;
    for (int i = 0; i < 2500 && pending != 0; ++i) {
        std::this_thread::sleep_for(2ms);
        pending = bare.GetSockObject()->GetPendingBytes();
    }
    EXPECT_EQ(pending, 0);
    EXPECT_EQ(Count(&bare, NetEvent::Packet), 0);
    EXPECT_EQ(client->RemoveSync(&bare), 1);
}

TEST(NetTransDeathTest, ConnectUnderARunningThreadFromAnotherThreadIsCaught)
{
    // The thread owns the receive state that a connect starts afresh.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    std::unique_ptr<INetThread> thread(CreateNetThread());
    ASSERT_EQ(thread->Start(), 1);
    NetListener listener(kKey);
    ASSERT_EQ(listener.Listen("127.0.0.1", 0, 8), 1);
    NetTrans trans(kKey);
    ASSERT_EQ(trans.Connect("127.0.0.1", listener.LocalPort(), 0, 2000, nullptr), 1);
    ASSERT_EQ(thread->AddSync(&trans), 1);
    trans.Close();
    EXPECT_DEBUG_DEATH(trans.Connect("127.0.0.1", listener.LocalPort(), 0, 2000, nullptr), "OnLoopThread");
    ASSERT_EQ(thread->RemoveSync(&trans), 1);
    trans.Close();
    EXPECT_EQ(trans.Connect("127.0.0.1", listener.LocalPort(), 0, 2000, nullptr), 1); // off the thread: fine
    thread.reset();
}

TEST_F(LoopbackTest, WithoutRawDataListenerPacketsStillArriveWhole)
{
    client->SetRawDataWanted(false);
    NetTrans trans(kKey);
    NetTrans* peer = ConnectToServer(trans);
    ASSERT_NE(peer, nullptr);
    ASSERT_EQ(client->AddSync(&trans), 1);
    const std::vector<unsigned char> frame = peer->EncodeFrame(Pack(0x102, "split across writes").get());
    ASSERT_TRUE(peer->SendFrameBytes(frame.data(), 21));
    std::this_thread::sleep_for(30ms);
    ASSERT_TRUE(peer->SendFrameBytes(frame.data() + 21, frame.size() - 21));
    const std::string big = PatternedBody();
    std::vector<unsigned char> joined = FragmentSetBytes(*peer, *Pack(0x183, big));
    const std::string single(60000, 's');
    const std::vector<unsigned char> large = peer->EncodeFrame(Pack(0x123, single).get());
    joined.insert(joined.end(), large.begin(), large.end());
    ASSERT_TRUE(peer->SendFrameBytes(joined.data(), joined.size()));
    ASSERT_TRUE(WaitUntil([&] { return CountLocked(&trans, NetEvent::Packet) == 3; }));
    EXPECT_EQ(Bodies(&trans), (std::vector<std::string>{"258:split across writes", "387:" + big, "291:" + single}));
    EXPECT_EQ(Count(&trans, NetEvent::RawData), 0);
    EXPECT_EQ(Count(&trans, NetEvent::FragmentError) + Count(&trans, NetEvent::FrameError), 0);
    ASSERT_EQ(client->RemoveSync(&trans), 1);
}

TEST_F(LoopbackTest, ClientConnectionsSendWithoutDelay)
{
    // A small request must not wait for the acknowledgement of the one before.
    NetTrans byAddress(kKey);
    ASSERT_NE(ConnectToServer(byAddress), nullptr);
    NetTrans byName(kKey);
    ASSERT_EQ(byName.ConnectHost("localhost", listener->LocalPort(), 0, 5000, nullptr), 1);
    for (NetTrans* trans : {&byAddress, &byName}) {
        int on = 0;
        socklen_t len = sizeof on;
        ASSERT_EQ(getsockopt(trans->GetSockObject()->Handle(), IPPROTO_TCP, TCP_NODELAY, &on, &len), 0);
        EXPECT_NE(on, 0);
    }
}

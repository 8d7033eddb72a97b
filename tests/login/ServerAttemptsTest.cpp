// Server attempts, hello checks and the trade login against the test exchange.
#include "LoginTestSupport.h"
#include "TradeText.h"

#include "login/AgreementWorker.h"
#include "login/LoginConfig.h"
#include "net/INetTrans.h"
#include "platform/TextCodec.h"
#include "protocol/IProtocol.h"

#include <algorithm>

using namespace logintest;
using exsim::HelloMode;
using exsim::Service;

namespace {

class ServerAttempts : public ::testing::Test {
protected:
    void SetUp() override
    {
        first = StartSim();
        second = StartSim();
    }
    std::unique_ptr<RecordingAttempts> MakeAttempts()
    {
        auto a = std::make_unique<RecordingAttempts>(protocol.get(), threads.quote.get(), threads.trade.get());
        a->SetAnswerWait(ShortWait(20));
        return a;
    }
    uint16_t PortOf(exsim::ExchangeSim& sim, int trade) { return trade ? sim.TradePort() : sim.QuotePort(); }
    static Service ServiceOf(int trade) { return trade ? Service::Trade : Service::Quote; }
    bool Contains(const std::vector<std::string>& v, const std::string& s)
    {
        return std::find(v.begin(), v.end(), s) != v.end();
    }

    std::unique_ptr<IProtocol> protocol{CreateProtocol()};
    NetThreads threads;
    std::unique_ptr<exsim::ExchangeSim> first;
    std::unique_ptr<exsim::ExchangeSim> second;
};

TEST_F(ServerAttempts, QuoteAndTradeHandshakesAreAccepted)
{
    for (int trade : {0, 1}) {
        SCOPED_TRACE(trade);
        auto a = MakeAttempts();
        a->SetCredentials("10000001", exsim::kDemoPassword);
        ASSERT_EQ(a->TryServers(trade, {Server(PortOf(*first, trade))}), 1);
        EXPECT_EQ(a->Refused(), 0);
        EXPECT_EQ(a->GetBourseId(), 18);
        EXPECT_STREQ(trade ? a->TradeHost() : a->QuoteHost(), "127.0.0.1");
        EXPECT_EQ(trade ? a->TradePort() : a->QuotePort(), PortOf(*first, trade));
        INetTrans* connection = trade ? a->TradeConnection() : a->QuoteConnection();
        ASSERT_NE(connection, nullptr);
        EXPECT_TRUE(connection->IsConnected());
        // The hello carries the client version, bourse 18 and the service's login type.
        std::vector<exsim::ReceivedPacket> received;
        for (const auto& p : first->Received())
            if (p.service == ServiceOf(trade))
                received.push_back(p);
        ASSERT_FALSE(received.empty());
        EXPECT_EQ(received[0].command, 1);
        EXPECT_EQ(received[0].objectId, 1);
        EXPECT_EQ(received[0].kind, 5);
        EXPECT_EQ(received[0].flag, 1);
        EXPECT_EQ(received[0].body, std::string("\x02\x01\x05\x03\x08\x00\x12", 7) + std::string(1, trade ? 6 : 5)
                                        + std::string(4, '\0'));
    }
}

// A refusing first server ends the attempts: the second is never tried.
TEST_F(ServerAttempts, RefusedHelloStopsWithItsTextAndTriesNoFurtherServer)
{
    struct Case {
        HelloMode mode;
        int errorNo;
        std::string info;
        std::string status;
        int updatePrompts;
    };
    const std::vector<Case> cases = {
        {HelloMode::RefuseZero, 0, "", "连接被服务器拒绝", 0},
        {HelloMode::WrongBourse, 0, "", "服务器类型错误", 0},
        {HelloMode::RefuseError, 7, "账户已冻结", "账户已冻结", 0},
        {HelloMode::RefuseError, 2, "版本过旧", "版本过旧", 1},
    };
    for (int trade : {0, 1}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.status + (trade ? " trade" : " quote"));
            first->SetHelloMode(ServiceOf(trade), c.mode, c.errorNo, platform::Utf8ToGbk(c.info));
            auto a = MakeAttempts();
            const int before = second->ConnectionCount(ServiceOf(trade));
            EXPECT_EQ(a->TryServers(trade, {Server(PortOf(*first, trade)), Server(PortOf(*second, trade))}), 0);
            EXPECT_EQ(a->Refused(), 1);
            EXPECT_EQ(a->LastStatus(), c.status);
            EXPECT_EQ(a->UpdatePrompts(), c.updatePrompts);
            EXPECT_EQ(trade ? a->TradeConnection() : a->QuoteConnection(), nullptr);
            EXPECT_EQ(second->ConnectionCount(ServiceOf(trade)), before);
            EXPECT_TRUE(second->Received().empty());
        }
    }
}

// An unreachable first server, or one that never answers (after its ten
// waits), falls through to the second, whose host and port are kept.
TEST_F(ServerAttempts, FallsThroughToTheSecondServer)
{
    for (bool silent : {false, true}) {
        SCOPED_TRACE(silent ? "silent" : "unreachable");
        first->SetHelloMode(Service::Quote, HelloMode::Silent);
        const uint16_t firstPort = silent ? first->QuotePort() : ClosedPort();
        int waits = 0;
        auto a = MakeAttempts();
        a->SetAnswerWait([&waits](platform::AutoResetEvent& e, unsigned ms) {
            EXPECT_EQ(ms, 1000u);
            ++waits;
            return e.Wait(20);
        });
        ASSERT_EQ(a->TryServers(0, {Server(firstPort), Server(second->QuotePort())}), 1);
        EXPECT_EQ(a->QuotePort(), second->QuotePort());
        const auto statuses = a->Statuses();
        if (silent) {
            EXPECT_GE(waits, 11); // ten on the first server, then the answer
            EXPECT_EQ(statuses, (std::vector<std::string>{"开始行情握手", "开始行情握手"}));
        } else {
            EXPECT_EQ(statuses, (std::vector<std::string>{"开始行情握手", "登录行情服务器失败", "开始行情握手"}));
        }
    }
}

// The first server's answer comes just after its last wait ran out: it must
// neither wake the next server's attempt nor stop it with a late refusal,
// nor leave an update prompt behind for it.
TEST_F(ServerAttempts, LateAnswerDoesNotCountForTheNextServer)
{
    struct Case {
        HelloMode firstMode;
        int firstErrorNo;
        HelloMode secondMode;
        int expected;
    };
    // Accepted late by the first, silent second: no login (the old event would have woken it).
    // Refused late by the first, accepting second: the second's login passes.
    const std::vector<Case> cases = {{HelloMode::Accept, 0, HelloMode::Silent, 0},
                                     {HelloMode::RefuseZero, 0, HelloMode::Accept, 1},
                                     {HelloMode::RefuseError, 2, HelloMode::Accept, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.firstMode));
        first->SetHelloMode(Service::Quote, c.firstMode, c.firstErrorNo, platform::Utf8ToGbk("请升级"));
        second->SetHelloMode(Service::Quote, c.secondMode);
        auto a = MakeAttempts();
        int calls = 0;
        a->SetAnswerWait([&calls](platform::AutoResetEvent& e, unsigned) {
            if (++calls > LoginAttempts::kAnswerWaits)
                return e.Wait(20);
            // The first server's attempt: its answer is handled, yet the
            // wait reports a time-out, as when it arrives a moment too late.
            if (e.Wait(calls == 1 ? 3000 : 0))
                e.Set();
            return false;
        });
        EXPECT_EQ(a->TryServers(0, {Server(first->QuotePort()), Server(second->QuotePort())}), c.expected);
        EXPECT_EQ(a->Refused(), 0);
        EXPECT_EQ(a->UpdatePrompts(), 0);
        EXPECT_TRUE(second->WaitFor([](const exsim::ReceivedPacket& p) { return p.command == 1; },
                                    std::chrono::milliseconds(2000)));
    }
}

TEST_F(ServerAttempts, TradeLoginAcceptsAndRefuses)
{
    struct Case {
        std::string account;
        std::string password;
        int expected;
        int agreementRight;
        std::string status;
    };
    const std::vector<Case> cases = {
        {"10000001", exsim::kDemoPassword, 1, 1, "开始登录交易帐户"},
        {"10000002", exsim::kDemoPassword, 1, 0, "开始登录交易帐户"},
        {"10000001", "123456", 0, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.account + " " + c.password);
        auto a = MakeAttempts();
        a->SetCredentials(c.account, c.password);
        // The second server is only for a refused login: it must not be tried.
        EXPECT_EQ(a->TryServers(1, {Server(first->TradePort()), Server(second->TradePort())}), c.expected);
        EXPECT_EQ(a->HasAgreementRight(), c.agreementRight);
        EXPECT_EQ(second->ConnectionCount(Service::Trade), 0);
        std::string fund;
        if (c.expected) {
            EXPECT_EQ(a->LastStatus(), c.status);
            EXPECT_EQ(a->GetAccountInfo().account_content, c.account);
            EXPECT_EQ(a->GetFundAccount(&fund), 1);
            EXPECT_EQ(fund, c.account);
            // The pack keeps the typed password for later requests, at its end.
            const NET_PACK_PARSE& pack = a->LoginPack();
            ASSERT_GE(pack.Count(), 2u);
            EXPECT_EQ(pack.Name(pack.Count() - 2), "password");
            EXPECT_EQ(pack.Value(pack.Count() - 2), c.password);
        } else {
            EXPECT_EQ(a->Refused(), 1);
            EXPECT_NE(a->LastStatus(), "开始登录交易帐户"); // the server's reason
            EXPECT_FALSE(a->LastStatus().empty());
            EXPECT_TRUE(a->GetAccountInfo().account_content.empty());
            EXPECT_EQ(a->TradeConnection(), nullptr);
        }
    }
}

// The worker as the dialog runs it: quote, then trade, then the posted end.
TEST_F(ServerAttempts, WorkerLogsInToBothServicesOrReportsTheFailure)
{
    const testsupport::ScratchDir scratch("login");
    const std::string dir = scratch.Str();
    WriteBase1(dir + "/base1.dat", 0, "", {Server(ClosedPort(), 1), Server(first->QuotePort(), 2)},
               {Server(first->TradePort())});
    LoginConfig config;
    config.SetPath(dir + "/base1.dat");
    ASSERT_EQ(config.Load(), 1);

    struct Case {
        std::string password;
        int dones;
        int captchas;
        std::string status;
    };
    for (const Case& c : {Case{exsim::kDemoPassword, 1, 0, "连接到交易服务器成功"}, Case{"000000", 0, 1, ""}}) {
        auto a = MakeAttempts();
        a->SetConfig(&config);
        a->SetLoginType(kLoginQuote | kLoginTrade);
        a->SetCredentials("10000001", c.password);
        ASSERT_EQ(a->StartLoginThread(), 1);
        ASSERT_TRUE(a->WaitWorkerEnd(std::chrono::seconds(10)));
        EXPECT_EQ(a->LoginDones(), c.dones);
        EXPECT_EQ(a->NewCaptchas(), c.captchas);
        const auto statuses = a->Statuses();
        EXPECT_TRUE(Contains(statuses, "登录行情服务器失败"));
        EXPECT_TRUE(Contains(statuses, "连接到行情服务器成功"));
        if (!c.status.empty()) {
            EXPECT_EQ(a->LastStatus(), c.status);
        }
        EXPECT_NE(a->QuoteConnection(), nullptr);
        EXPECT_EQ(a->TradeConnection() != nullptr, c.dones == 1);
        EXPECT_EQ(a->StopLoginThread(), 1);
    }
}

// The stop request ends the waits on a silent server at once and the worker
// can be started again afterwards.
TEST_F(ServerAttempts, StopEndsTheWorkerDuringItsWaits)
{
    const testsupport::ScratchDir scratch("login");
    const std::string dir = scratch.Str();
    first->SetHelloMode(Service::Quote, HelloMode::Silent);
    WriteBase1(dir + "/base1.dat", 0, "", {Server(first->QuotePort()), Server(second->QuotePort())}, {});
    LoginConfig config;
    config.SetPath(dir + "/base1.dat");
    ASSERT_EQ(config.Load(), 1);
    auto a = MakeAttempts();
    a->SetAnswerWait(ShortWait(100));
    a->SetConfig(&config);
    a->SetLoginType(kLoginQuote);
    ASSERT_EQ(a->StartLoginThread(), 1);
    EXPECT_EQ(a->StartLoginThread(), 0); // one worker at a time
    ASSERT_TRUE(first->WaitFor([](const exsim::ReceivedPacket& p) { return p.command == 1; },
                               std::chrono::milliseconds(3000)));
    EXPECT_EQ(a->StopLoginThread(), 1);
    EXPECT_EQ(a->Statuses().back(), "连接到行情服务器失败");
    EXPECT_TRUE(Contains(a->Statuses(), "登录行情服务器取消"));
    EXPECT_EQ(a->QuoteConnection(), nullptr);
    EXPECT_EQ(second->ConnectionCount(Service::Quote), 0);
    EXPECT_EQ(a->LoginDones(), 0);
}

// An account without the agreement right signs it on the login's connection.
TEST_F(ServerAttempts, AgreementOnTheLoginConnection)
{
    auto a = MakeAttempts();
    a->SetCredentials("10000002", exsim::kDemoPassword);
    ASSERT_EQ(a->TryServers(1, {Server(first->TradePort())}), 1);
    ASSERT_EQ(a->HasAgreementRight(), 0);
    std::string fund;
    ASSERT_EQ(a->GetFundAccount(&fund), 1);
    INetTrans* connection = a->TakeTradeConnection();

    struct Signer : AgreementWorker {
        using AgreementWorker::AgreementWorker;
        ~Signer() override { EndWorker(); }
        void PostSignResult(int r) override { result = r; }
        // As a press of 同意 runs it: a worker, then its posted result.
        int Press()
        {
            result = -1;
            if (!StartSignThread())
                return -1;
            for (int i = 0; i < 1000 && result.load() < 0; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            return result.load();
        }
        std::atomic<int> result{-1};
    };
    // The server refuses the first request of each signer that asks it to.
    auto refusals = std::make_shared<std::atomic<int>>(0);
    first->SetAnswerFilter(Service::Trade, [refusals](const exsim::ReceivedPacket&, const exsim::Packet& answer) {
        if (answer.command != 234 || refusals->fetch_sub(1) <= 0)
            return std::vector<exsim::Packet>{answer};
        exsim::Packet refused = answer;
        refused.body = exsim::TradeErrorAnswer(12, platform::Utf8ToGbk("系统忙"));
        return std::vector<exsim::Packet>{refused};
    });
    const auto agreementsSent = [&] {
        int n = 0;
        for (const auto& p : first->Received())
            n += p.body.find("234") != std::string::npos ? 1 : 0;
        return n;
    };

    Signer signer(protocol.get(), &connection, threads.trade.get());
    signer.SetCredentials(fund, exsim::kDemoPassword);
    // Refused: the connection stays, and a second press signs on it.
    refusals->store(1);
    EXPECT_EQ(signer.Press(), kSignRefusedByServer);
    EXPECT_EQ(signer.ErrorNumber(), 12);
    ASSERT_NE(connection, nullptr);
    EXPECT_TRUE(connection->IsConnected());
    EXPECT_EQ(signer.Press(), kSignAccepted);
    ASSERT_NE(connection, nullptr); // kept for the session
    EXPECT_EQ(agreementsSent(), 2);
    EXPECT_EQ(first->ConnectionCount(Service::Trade), 1);

    // A server that stays silent: the tenth wait gives "no answer", and the
    // connection is released with the service's reference cleared.
    first->Stall(Service::Trade, true);
    signer.SetAnswerWait(ShortWait(10));
    EXPECT_EQ(signer.SignThreadProc(), kSignNoAnswer);
    EXPECT_EQ(connection, nullptr);
    EXPECT_EQ(signer.SignThreadProc(), kSignNotSent);
    first->Stall(Service::Trade, false);

    // A refusal nobody tries again: the connection goes with the dialog.
    ASSERT_EQ(a->TryServers(1, {Server(first->TradePort())}), 1);
    connection = a->TakeTradeConnection();
    {
        Signer refused(protocol.get(), &connection, threads.trade.get());
        refused.SetCredentials(fund, exsim::kDemoPassword);
        refusals->store(1);
        EXPECT_EQ(refused.Press(), kSignRefusedByServer);
        EXPECT_NE(connection, nullptr);
    }
    EXPECT_EQ(connection, nullptr);
    first->SetAnswerFilter(Service::Trade, nullptr);
}

} // namespace

namespace {

// A loopback listener whose accept queue is full: a further connect hangs
// in the handshake until its time-out.
class FullListener {
public:
    FullListener()
    {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(fd_, 0);
        socklen_t len = sizeof a;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        for (int i = 0; i < 4; ++i) {
            const int c = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            ::connect(c, reinterpret_cast<sockaddr*>(&a), sizeof a);
            fillers_.push_back(c);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ~FullListener()
    {
        for (int c : fillers_)
            ::close(c);
        ::close(fd_);
    }
    uint16_t Port() const { return port_; }

private:
    int fd_ = -1;
    uint16_t port_ = 0;
    std::vector<int> fillers_;
};

// A connect that hangs is ended by the stop request: the dialog can always
// stop its worker within the second it waits.
TEST_F(ServerAttempts, StopInterruptsAHangingConnect)
{
    FullListener listener;
    const testsupport::ScratchDir scratch("login");
    const std::string dir = scratch.Str();
    WriteBase1(dir + "/base1.dat", 0, "", {Server(listener.Port()), Server(second->QuotePort())}, {});
    LoginConfig config;
    config.SetPath(dir + "/base1.dat");
    ASSERT_EQ(config.Load(), 1);
    auto a = MakeAttempts();
    a->SetConfig(&config);
    a->SetLoginType(kLoginQuote);
    ASSERT_EQ(a->StartLoginThread(), 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_TRUE(a->WorkerRunning()) << "the connect did not hang";
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(a->StopLoginThread(), 1);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1000));
    EXPECT_TRUE(Contains(a->Statuses(), "登录行情服务器失败"));
    EXPECT_TRUE(Contains(a->Statuses(), "登录行情服务器取消"));
    EXPECT_EQ(second->ConnectionCount(Service::Quote), 0);
}

// A dialog that ends without handing its connection over closes it.
TEST_F(ServerAttempts, ConnectionsNotTakenOverAreClosedAtTheEnd)
{
    {
        auto a = MakeAttempts();
        ASSERT_EQ(a->TryServers(0, {Server(first->QuotePort())}), 1);
        ASSERT_EQ(first->ConnectionCount(Service::Quote), 1);
    }
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (first->ConnectionCount(Service::Quote) != 0 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(first->ConnectionCount(Service::Quote), 0);
    EXPECT_EQ(threads.quote->GetActiveCount(), 0);
}

} // namespace

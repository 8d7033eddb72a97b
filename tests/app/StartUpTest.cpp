// The program's start-up, offscreen, as run.sh starts it: a program directory
// with the bank's two libraries, the demo certificates and the settings the
// demo setup writes, against the test exchange and its bank service.
#include "app/Global.h"
#include "app/StartUp.h"
#include "app/TradeSignOn.h"

#include "Accounts.h"
#include "BankAuthService.h"
#include "DemoSetup.h"
#include "ExchangeSim.h"
#include "banksafe/BankLibraryApi.h"
#include "common/Messages.h"
#include "common/NetPack.h"
#include "common/PackRegist.h"
#include "login/CDlgLogin.h"
#include "login/CDlgSign.h"
#include "login/ILogin.h"
#include "net/INetTrans.h"
#include "platform/MessageBox.h"
#include "platform/ProgramDirectory.h"
#include "support/ScratchDir.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

bool Until(const std::function<bool()>& done, int ms = 10000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > ms)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// What the test exchange sends as every account's id_no.
constexpr const char* kSimIdNo = "110101199001010000";

class StartUpTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        exsim::SimOptions options;
        options.quoteMovesPerSecond = 0;
        std::string error;
        ASSERT_TRUE(sim.Start(options, &error)) << error;
    }

    void TearDown() override
    {
        bank.Stop();
        platform::SetProgramDirectoryOverride("");
        dirs.clear();
    }

    // A complete demo directory; the bank service is started on its
    // certificates the first time, refusing the given identity numbers.
    fs::path MakeProgramDir(std::set<std::string> refused = {})
    {
        dirs.push_back(std::make_unique<testsupport::ScratchDir>("startup"));
        EXPECT_TRUE(dirs.back()->Ok());
        const fs::path dir = dirs.back()->Path();
        const std::string script = std::string("bash '") + DEMO_CERT_SCRIPT + "' '" + dir.string() + "' >/dev/null";
        EXPECT_EQ(std::system(script.c_str()), 0);
        fs::copy_file(BANKSAFE_LIBRARY, dir / BANKSAFE_LIBRARY_FILE);
        fs::copy_file(HTTPDLL_LIBRARY, dir / HTTPDLL_LIBRARY_FILE);
        std::string error;
        if (bank.Port() == 0) {
            exchange::BankAuthConfig config = exchange::BankAuthConfigFromCertDir(dir.string());
            config.refusedIdentities = std::move(refused);
            EXPECT_TRUE(bank.Start(config, &error)) << error;
        } else {
            // Later directories trust the first one's certificates.
            for (const char* file : {"ca.crt", "user.crt", "user.key", "bank.crt"})
                fs::copy_file(dirs.front()->Path() / file, dir / file, fs::copy_options::overwrite_existing);
        }
        demosetup::DemoSetupOptions setup;
        setup.dir = dir.string();
        setup.quotePort = sim.QuotePort();
        setup.tradePort = sim.TradePort();
        setup.bankPort = bank.Port();
        EXPECT_TRUE(demosetup::WriteDemoSettings(setup, &error)) << error;
        return dir;
    }

    // Types the account, the password and the captcha, and logs in; the
    // dialogs after the first `logins` are given up.
    void DriveLogin(StartUp& startUp, const char* account, int logins = 1)
    {
        startUp.SetLoginDialogHook([this, account, logins](CDlgLogin& d) {
            if (++loginDialogs > logins) {
                QTimer::singleShot(0, &d, [&d] { d.done(QDialog::Rejected); });
                return;
            }
            QTimer::singleShot(0, &d, [&d, account] {
                d.AccountEdit()->setText(QString::fromLatin1(account));
                d.PasswordEdit()->setText(QString::fromLatin1(exsim::kDemoPassword));
                d.CaptchaEdit()->setText(d.CaptchaText());
                d.OnLogin();
            });
            QTimer::singleShot(15000, &d, [&d] { d.done(QDialog::Rejected); });
        });
        startUp.SetSignDialogHook([this](CDlgSign& s) {
            ++signDialogs;
            QTimer::singleShot(0, &s, [&s] {
                s.AcceptBox()->setChecked(true);
                s.AgreeButton()->click();
            });
            QTimer::singleShot(15000, &s, [&s] { s.done(QDialog::Rejected); });
        });
    }

    bool ConnectionsClosed()
    {
        return Until([this] {
            return sim.ConnectionCount(exsim::Service::Quote) == 0 && sim.ConnectionCount(exsim::Service::Trade) == 0;
        });
    }

    exsim::ExchangeSim sim;
    exchange::BankAuthService bank;
    std::vector<std::unique_ptr<testsupport::ScratchDir>> dirs;
    int loginDialogs = 0, signDialogs = 0;
    std::vector<platform::MessageBoxRequest> boxes;
    platform::ScopedMessageBoxHook hook{[this](const platform::MessageBoxRequest& r) {
        boxes.push_back(r);
        return platform::IDOK;
    }};
};

// The account without the agreement right goes through the agreement, the
// bank step passes, and the login service hands over both connections, the
// login pack and the account record; the end releases both connections.
TEST_F(StartUpTest, ReachesTheLoggedInResultAndReleasesEverything)
{
    StartUp startUp({MakeProgramDir().string()});
    DriveLogin(startUp, "10000002");
    bool handedOver = false;
    startUp.SetLoggedInHook([&](ILogin& login) {
        handedOver = true;
        EXPECT_EQ(login.GetMode(), 3);
        ASSERT_NE(login.GetQuoteConnection(), nullptr);
        ASSERT_NE(login.GetTradeConnection(), nullptr);
        EXPECT_TRUE(login.GetQuoteConnection()->IsConnected());
        EXPECT_TRUE(login.GetTradeConnection()->IsConnected());
        std::string fund;
        EXPECT_TRUE(GetString(login.GetLoginPack(), "fund_account", &fund));
        EXPECT_EQ(fund, "10000002");
        EXPECT_TRUE(boxes.empty()); // no error on the way
    });
    // The controller holds both links: what it sends reaches the exchange on
    // the right one, and what the exchange sends is broadcast.
    class Lists final : public IPackRegist {
    public:
        bool Accept(const INTER_PACK* m) override { return m && m->Code() == IPC_RECV_LIST; }
    } lists;
    bool controllerRan = false;
    startUp.SetHandedOverHook([&](Global& global) {
        controllerRan = true;
        EXPECT_EQ(Global::Instance(), &global);
        EXPECT_TRUE(global.HasBackgroundThread());
        EXPECT_TRUE(global.QuoteLink().HasConnection());
        EXPECT_TRUE(global.TradeLink().HasConnection());
        EXPECT_EQ(global.ServerType(), 18);
        std::string fund;
        EXPECT_TRUE(GetString(&global.LoginData(), "fund_account", &fund));
        EXPECT_EQ(fund, "10000002");
        global.RegisterReceiver(&lists);
        for (int objectId : {2, 3}) {
            INTER_PACK_NET_SEND heartbeat;
            heartbeat.pack = std::make_unique<NET_PACK>();
            heartbeat.pack->objectId = objectId;
            heartbeat.pack->command = 4;
            global.Post(&heartbeat);
        }
        EXPECT_TRUE(sim.WaitForHeartbeats(exsim::Service::Quote, 1, std::chrono::seconds(5)));
        EXPECT_TRUE(sim.WaitForHeartbeats(exsim::Service::Trade, 1, std::chrono::seconds(5)));
        sim.SendNotice(exsim::Service::Trade, 7, "notice");
        EXPECT_TRUE(Until([&] { return lists.QueuedCount() >= 1; }, 5000));
        global.UnregisterReceiver(&lists);
    });

    EXPECT_EQ(startUp.Run(), 0);
    EXPECT_EQ(startUp.GetOutcome(), StartUp::Outcome::LoggedIn);
    EXPECT_TRUE(handedOver);
    EXPECT_TRUE(controllerRan);
    EXPECT_EQ(Global::Instance(), nullptr); // destroyed by the end of the start-up
    EXPECT_EQ(loginDialogs, 1);
    EXPECT_EQ(signDialogs, 1);
    EXPECT_EQ(bank.AcceptedCount(), 1);
    EXPECT_EQ(startUp.Account().fund_account, "10000002");
    EXPECT_EQ(startUp.Account().id_no, kSimIdNo);
    EXPECT_GT(startUp.Account().svr_date, 20000000);

    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].type & 0xF0, platform::MB_ICONINFORMATION);
    EXPECT_TRUE(boxes[0].text.contains(QStringLiteral("10000002"))) << boxes[0].text.toStdString();
    EXPECT_TRUE(boxes[0].text.contains(QStringLiteral("主窗口尚未包含")));
    EXPECT_TRUE(ConnectionsClosed());
}

// A refused single sign-on shows its error and the login dialog again;
// giving that one up ends the start-up without a logged-in result.
TEST_F(StartUpTest, RefusedSignOnShowsTheLoginAgain)
{
    StartUp startUp({MakeProgramDir({kSimIdNo}).string()});
    DriveLogin(startUp, "10000001", 1);

    EXPECT_EQ(startUp.Run(), 1);
    EXPECT_EQ(startUp.GetOutcome(), StartUp::Outcome::LoginGivenUp);
    EXPECT_EQ(loginDialogs, 2);
    EXPECT_EQ(bank.RefusedCount(), 1);
    EXPECT_TRUE(startUp.Account().fund_account.empty());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].text.startsWith(QStringLiteral("证书校验失败，请重试。\nError: [")))
        << boxes[0].text.toStdString();
    EXPECT_TRUE(boxes[0].text.endsWith(QStringLiteral("],")));
    EXPECT_EQ(boxes[0].type & 0xF0, platform::MB_ICONERROR);
    EXPECT_TRUE(ConnectionsClosed());
}

// What stops the program before any login dialog, with its one error box.
TEST_F(StartUpTest, StartRefusalsShowTheirMessageAndEnd)
{
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> spoil;
        StartUp::Outcome outcome;
        QString message;
    };
    const std::vector<Case> cases = {
        {"no banksafecfg.ini", [](const fs::path& d) { fs::remove(d / "banksafecfg.ini"); },
         StartUp::Outcome::BankClientRefused, QStringLiteral("无法启动签名认证模块。")},
        {"no HTTP library", [](const fs::path& d) { fs::remove(d / HTTPDLL_LIBRARY_FILE); },
         StartUp::Outcome::BankClientRefused, QStringLiteral("无法启动签名认证模块。")},
        {"malformed time zone",
         [](const fs::path& d) { std::ofstream(d / "client.ini", std::ios::app) << "time_zone = CST 8\n"; },
         StartUp::Outcome::TimeZoneRefused, QStringLiteral("client.ini: time_zone must be a POSIX TZ text")},
        {"malformed frame key",
         [](const fs::path& d) { std::ofstream(d / "client.ini", std::ios::app) << "frame_key = 0011\n"; },
         StartUp::Outcome::FrameKeyRefused, QStringLiteral("client.ini: frame_key must be exactly 32 hexadecimal digits")},
        {"no such program directory", [](const fs::path& d) { fs::remove_all(d); },
         StartUp::Outcome::NoProgramDirectory, QStringLiteral("程序目录不存在：")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path dir = MakeProgramDir();
        c.spoil(dir);
        boxes.clear();
        loginDialogs = 0;
        StartUp startUp({dir.string()});
        DriveLogin(startUp, "10000001");
        EXPECT_EQ(startUp.Run(), 1);
        EXPECT_EQ(startUp.GetOutcome(), c.outcome);
        EXPECT_EQ(loginDialogs, 0);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_TRUE(boxes[0].text.startsWith(c.message)) << boxes[0].text.toStdString();
        EXPECT_EQ(boxes[0].type & 0xF0, platform::MB_ICONERROR);
        platform::SetProgramDirectoryOverride("");
    }
    EXPECT_EQ(sim.ConnectionCount(exsim::Service::Quote), 0);
    EXPECT_TRUE(sim.Received().empty());
}

TEST(TradeSignOnText, IdentityCodesAndServerTime)
{
    const std::vector<std::pair<int, std::string>> codes = {{0, "P01"}, {1, ""}, {2, "C01"}, {3, ""}, {80, "C09"}};
    for (const auto& [type, code] : codes)
        EXPECT_EQ(IdentityTypeCode(type), code) << type;
    EXPECT_EQ(SsoServerTime(20120305, 93005), "20120305093005");
    EXPECT_EQ(SsoServerTime(20120305, 0), "20120305000000");
}

TEST(StartUpArgs, ProgramDirectoryOptionOnly)
{
    StartUpOptions options;
    std::string error;
    EXPECT_TRUE(ParseStartUpArgs({"--program-dir", "build/demo"}, &options, &error));
    EXPECT_EQ(options.programDirectory, "build/demo");
    for (const std::vector<std::string>& bad :
         {std::vector<std::string>{"--program-dir"}, {"--program-dir", ""}, {"--verbose"}}) {
        StartUpOptions o;
        EXPECT_FALSE(ParseStartUpArgs(bad, &o, &error));
        EXPECT_FALSE(error.empty());
    }
}

} // namespace

// The program's start-up and exit, offscreen, as run.sh starts it: a program directory
// with the bank's two libraries, the demo certificates and the settings the
// demo setup writes, against the test exchange and its bank service.
#include "app/Global.h"
#include "app/CMainFrame.h"
#include "app/CSplitterSwitchWnd.h"
#include "app/CTransStatusBar.h"
#include "app/CTransactionApp.h"
#include "app/MainFrameModel.h"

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
#include "support/ImageChecks.h"
#include "support/ScratchDir.h"

#include <QApplication>
#include <QDir>
#include <QToolBar>
#include <QTreeWidget>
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

// The threads of this process, without Qt's shared pool (its idle threads
// end on their own time).
size_t ThreadCount()
{
    size_t n = 0;
    for (const auto& entry : fs::directory_iterator("/proc/self/task")) {
        std::ifstream comm(entry.path() / "comm");
        std::string name;
        std::getline(comm, name);
        n += name == "Thread (pooled)" ? 0 : 1;
    }
    return n;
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
    // dialogs after the first `logins` are given up, or handed to `later`
    // (with their number, from 1) when it is set.
    void DriveLogin(CTransactionApp& app, const char* account, int logins = 1,
                    std::function<void(CDlgLogin&, int)> later = {})
    {
        app.SetLoginDialogHook([this, account, logins, later](CDlgLogin& d) {
            if (++loginDialogs > logins) {
                if (later)
                    later(d, loginDialogs);
                else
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
        app.SetSignDialogHook([this](CDlgSign& s) {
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

    // A started client with its main window, after one login of account.
    std::unique_ptr<CTransactionApp> Start(const char* account, std::function<void(CDlgLogin&, int)> later = {},
                                           fs::path dir = {})
    {
        if (dir.empty())
            dir = MakeProgramDir();
        auto app = std::make_unique<CTransactionApp>(StartUpOptions{dir.string()});
        app->SetLockDirectory(lockDir.Str());
        DriveLogin(*app, account, 1, std::move(later));
        EXPECT_TRUE(app->InitInstance());
        EXPECT_EQ(app->GetOutcome(), CTransactionApp::Outcome::Running);
        if (CMainFrame* frame = app->MainFrame())
            frame->SetCloseHandler([this] { ++frameCloses; });
        return app;
    }

    testsupport::ScratchDir lockDir{"startup-locks"};
    int frameCloses = 0;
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
// bank step passes, and the main window comes up with the controller
// holding both links; closing it ends everything in order.
TEST_F(StartUpTest, LogsInShowsTheMainWindowAndClosesCleanly)
{
    const fs::path dir = MakeProgramDir(); // starts the bank service's thread
    {
        // A settings file (the title "T", no second text) that ends after the
        // module mask keeps the mask as read (start and exit lines, list
        // traces), so the log opens.
        std::ofstream base2(dir / "base2.dat", std::ios::binary);
        const unsigned char bytes[] = {1, 0, 'T', 0, 0, 3, 0, 0, 0};
        base2.write(reinterpret_cast<const char*>(bytes), sizeof bytes);
    }
    const size_t threadsBefore = ThreadCount();
    auto app = Start("10000002", {}, dir);
    CMainFrame* frame = app->MainFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->isVisible());
    EXPECT_EQ(loginDialogs, 1);
    EXPECT_EQ(signDialogs, 1);
    EXPECT_EQ(bank.AcceptedCount(), 1);
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(fs::is_directory(fs::path(app->ProgramDirectory()) / "base3"));
    // The caption is the settings' title ("T"), whatever else is set.
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("T"));
    frame->setWindowTitle(QStringLiteral("other"));
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("T"));

    Global* global = Global::Instance();
    ASSERT_NE(global, nullptr);
    EXPECT_EQ(global->LoginMode(), 3);
    EXPECT_EQ(global->ServerType(), 18);
    EXPECT_TRUE(global->HasBackgroundThread());
    EXPECT_TRUE(global->QuoteLink().HasConnection());
    EXPECT_TRUE(global->TradeLink().HasConnection());
    std::string fund;
    EXPECT_TRUE(GetString(&global->LoginData(), "fund_account", &fund));
    EXPECT_EQ(fund, "10000002");
    EXPECT_EQ(global->Account().id_no, kSimIdNo);

    // Both parts stacked, the tree beside order entry, both links online.
    EXPECT_TRUE(frame->StackSplitter()->isVisible());
    EXPECT_EQ(frame->TradeSplitter()->PaneViewId(0, 0), mainframe::kViewFuncTree);
    // Every item of the tree has its picture (the children's come from the
    // frame's image table by position).
    auto* tree = dynamic_cast<QTreeWidget*>(frame->View(mainframe::kViewFuncTree));
    ASSERT_NE(tree, nullptr);
    ASSERT_EQ(tree->topLevelItemCount(), 3);
    int pictures = 0;
    for (int r = 0; r < 3; ++r) {
        pictures += tree->topLevelItem(r)->icon(0).isNull() ? 0 : 1;
        for (int c = 0; c < tree->topLevelItem(r)->childCount(); ++c)
            pictures += tree->topLevelItem(r)->child(c)->icon(0).isNull() ? 0 : 1;
    }
    EXPECT_EQ(pictures, 13);
    EXPECT_EQ(frame->ToolButton(3)->text(), QStringLiteral("交易退出"));
    EXPECT_TRUE(frame->TransStatusBar()->Model().QuoteOnline());
    EXPECT_TRUE(frame->TransStatusBar()->Model().TradeOnline());

    // The controller sends on both links: heartbeats reach the exchange.
    for (int objectId : {2, 3}) {
        INTER_PACK_NET_SEND heartbeat;
        heartbeat.pack = std::make_unique<NET_PACK>();
        heartbeat.pack->objectId = objectId;
        heartbeat.pack->command = 4;
        global->Post(&heartbeat);
    }
    EXPECT_TRUE(sim.WaitForHeartbeats(exsim::Service::Quote, 1, std::chrono::seconds(5)));
    EXPECT_TRUE(sim.WaitForHeartbeats(exsim::Service::Trade, 1, std::chrono::seconds(5)));

    // The toolbar's pair switches the quote part between the two boards.
    frame->ToolButton(1)->trigger();
    EXPECT_TRUE(Until([&] { return frame->View(mainframe::kViewTransfer)->isVisible(); }));
    EXPECT_FALSE(frame->View(mainframe::kViewQuotation)->isVisible());
    frame->ToolButton(0)->trigger();
    EXPECT_TRUE(Until([&] { return frame->View(mainframe::kViewQuotation)->isVisible(); }));

    frame->close();
    EXPECT_TRUE(frame->IsClosed());
    EXPECT_EQ(frameCloses, 1);
    EXPECT_FALSE(global->HasBackgroundThread());
    EXPECT_TRUE(ConnectionsClosed());
    app->ExitInstance();
    EXPECT_EQ(Global::Instance(), nullptr);
    EXPECT_EQ(app->MainFrame(), nullptr);
    // The background thread, the socket threads and the sign-on worker are
    // gone with it.
    EXPECT_LE(ThreadCount(), threadsBefore);
    app->ExitInstance();
    EXPECT_TRUE(boxes.empty());

    // The log holds the release and the controller's end, in that order.
    std::vector<fs::path> logs;
    for (const auto& e : fs::directory_iterator(dir / "base2"))
        logs.push_back(e.path());
    ASSERT_EQ(logs.size(), 1u);
    std::ifstream in(logs[0]);
    const std::string log((std::istreambuf_iterator<char>(in)), {});
    size_t at = 0;
    for (const char* line :
         {"Protocol dll handle: ", "Login dll handle: ", "In Function: ReleaseBeforeExitMainFrame()",
          "Transaction global background thread exit.",
          "Transaction global background thread stopped, return value: 1.", "Data Manager relesed.",
          "Quota connect deleted.", "Trans connect deleted.", "Un protocol net packages deleted.",
          "Exit Function: ~ReleaseBeforeExitMainFrame(), return value: 1.", "Login dll released.",
          "DataMgr dll released.", "Protocol dll released.", "In Function: ~Global()",
          "Exit Function: ~Global()."}) {
        const size_t found = log.find(line, at);
        EXPECT_NE(found, std::string::npos) << line;
        if (found != std::string::npos)
            at = found;
    }
    EXPECT_NE(log.find("Inter pack add to list"), std::string::npos);
}

// What a person sees after the demo login, kept in the build's artifacts.
TEST_F(StartUpTest, MainWindowScreenshotAfterTheDemoLogin)
{
    auto app = Start("10000001");
    CMainFrame* frame = app->MainFrame();
    ASSERT_NE(frame, nullptr);
    // The clock runs (its first tick replaces the width sample).
    ASSERT_TRUE(Until([&] {
        return frame->TransStatusBar()->PaneText(TransStatusModel::kClockPane) !=
               QString::fromUtf8(TransStatusModel::ClockPaneSample());
    }));
    QApplication::processEvents();
    const QImage shot = frame->grab().toImage();
    const QString dir = QStringLiteral(VELMORA_ARTIFACTS_DIR);
    ASSERT_TRUE(QDir().mkpath(dir));
    ASSERT_TRUE(shot.save(dir + QStringLiteral("/main-window.png")));

    auto dark = [](QColor c) { return c.lightness() < 110; };
    auto area = [&](QWidget* w) { return QRect(w->mapTo(frame, QPoint(0, 0)), w->size()); };
    // The toolbar's pictures and captions, the tree's items, the status
    // bar's texts: each area holds drawn pixels, not an empty face.
    EXPECT_GT(CountPixels(shot, area(frame->ToolBar()), dark), 100);
    EXPECT_GT(CountPixels(shot, area(frame->View(mainframe::kViewFuncTree)), dark), 100);
    EXPECT_GT(CountPixels(shot, area(frame->TransStatusBar()), dark), 100);
    // The tree column is 130 pixels wide beside the trading view, and the
    // trade row 340 high under the quote part.
    EXPECT_EQ(frame->View(mainframe::kViewFuncTree)->width(), 130);
    EXPECT_NEAR(frame->StackSplitter()->sizes().value(1), 340, frame->StackSplitter()->handleWidth());
    app->ExitInstance();
}

// The toolbar's trade button logs the trade side out and in again: the
// second login runs the bank step again and the trade link is the new one.
TEST_F(StartUpTest, TradeLogoutAndLoginAgainFromTheToolbar)
{
    auto app = Start("10000001", [](CDlgLogin& d, int) {
        QTimer::singleShot(0, &d, [&d] {
            d.AccountEdit()->setText(QStringLiteral("10000001"));
            d.PasswordEdit()->setText(QString::fromLatin1(exsim::kDemoPassword));
            d.CaptchaEdit()->setText(d.CaptchaText());
            d.OnLogin();
        });
        QTimer::singleShot(15000, &d, [&d] { d.done(QDialog::Rejected); });
    });
    CMainFrame* frame = app->MainFrame();
    ASSERT_NE(frame, nullptr);
    Global* global = Global::Instance();
    frame->ToolButton(3)->trigger();
    EXPECT_EQ(global->LoginMode(), 1);
    EXPECT_FALSE(global->TradeLink().HasConnection());
    EXPECT_TRUE(Until([&] { return sim.ConnectionCount(exsim::Service::Trade) == 0; }));
    EXPECT_TRUE(Until([&] { return frame->ToolButton(3)->text() == QStringLiteral("登录"); }));

    frame->ToolButton(3)->trigger();
    EXPECT_EQ(loginDialogs, 2);
    EXPECT_EQ(global->LoginMode(), 3);
    EXPECT_EQ(bank.AcceptedCount(), 2);
    EXPECT_TRUE(global->TradeLink().HasConnection());
    EXPECT_TRUE(global->QuoteLink().HasConnection());
    EXPECT_TRUE(Until([&] { return frame->ToolButton(3)->text() == QStringLiteral("交易退出"); }));
    EXPECT_TRUE(frame->StackSplitter()->isVisible());
    // The new trade link carries the controller's sends.
    const size_t before = sim.Heartbeats().size();
    INTER_PACK_NET_SEND heartbeat;
    heartbeat.pack = std::make_unique<NET_PACK>();
    heartbeat.pack->objectId = 3;
    heartbeat.pack->command = 4;
    global->Post(&heartbeat);
    EXPECT_TRUE(Until([&] { return sim.Heartbeats().size() > before; }));
    EXPECT_TRUE(boxes.empty());
    app->ExitInstance();
    EXPECT_TRUE(ConnectionsClosed());
}

// A lost quote link opens the quote login again; while that dialog is up
// the quote part goes offline, and giving it up keeps it offline.
TEST_F(StartUpTest, LostQuoteLinkReopensTheLoginAndGoesOffline)
{
    bool sawOffline = false;
    auto app = Start("10000001", [&](CDlgLogin& d, int) {
        auto* poll = new QTimer(&d);
        QObject::connect(poll, &QTimer::timeout, &d, [&d, &sawOffline] {
            Global* global = Global::Instance();
            if (global && (global->LoginMode() & mainframe::kModeOffline)) {
                sawOffline = true;
                d.done(QDialog::Rejected);
            }
        });
        poll->start(10);
        QTimer::singleShot(10000, &d, [&d] { d.done(QDialog::Rejected); });
    });
    CMainFrame* frame = app->MainFrame();
    ASSERT_NE(frame, nullptr);
    sim.CloseConnections(exsim::Service::Quote);
    ASSERT_TRUE(Until([&] { return loginDialogs == 2 && !Global::Instance()->LoggingIn(); }));
    EXPECT_TRUE(sawOffline);
    Global* global = Global::Instance();
    EXPECT_EQ(global->LoginMode(), 6);
    EXPECT_FALSE(global->QuoteLink().HasConnection());
    EXPECT_TRUE(global->TradeLink().HasConnection());
    EXPECT_TRUE(frame->View(mainframe::kViewQuotation)->isVisible());
    EXPECT_TRUE(frame->StackSplitter()->isVisible());
    EXPECT_TRUE(Until([&] { return !frame->TransStatusBar()->Model().QuoteOnline(); }));
    EXPECT_EQ(frameCloses, 0);
    app->ExitInstance();
    EXPECT_TRUE(ConnectionsClosed());
}

// A lost trade link with the quote part up logs the trade side out; the
// trade button then offers the login.
TEST_F(StartUpTest, LostTradeLinkInModeThreeLogsTheTradeSideOut)
{
    auto app = Start("10000001");
    CMainFrame* frame = app->MainFrame();
    ASSERT_NE(frame, nullptr);
    sim.CloseConnections(exsim::Service::Trade);
    ASSERT_TRUE(Until([&] { return Global::Instance()->LoginMode() == 1; }));
    EXPECT_TRUE(Until([&] { return frame->ToolButton(3)->text() == QStringLiteral("登录"); }));
    EXPECT_FALSE(frame->TradeSplitter()->isVisible());
    EXPECT_TRUE(frame->View(mainframe::kViewQuotation)->isVisible());
    EXPECT_EQ(Global::Instance()->LoginData().Count(), 0u);
    EXPECT_EQ(frameCloses, 0);
    EXPECT_TRUE(boxes.empty());
    app->ExitInstance();
    EXPECT_TRUE(ConnectionsClosed());
}

// Trade as the only mode: a lost trade link ends the program, and while a
// modal box is open the close waits for it to end instead of pulling the
// windows from under it.
TEST_F(StartUpTest, LostTradeLinkInModeTwoClosesAfterTheOpenBox)
{
    auto app = Start("10000001");
    CMainFrame* frame = app->MainFrame();
    ASSERT_NE(frame, nullptr);
    // The login dialog offers no trade-only choice: the session is made one.
    Global::Instance()->SetLoginMode(2);
    frame->ShowViews(2);
    bool boxEnded = false;
    QTimer::singleShot(0, frame, [&] {
        QDialog box(frame);
        QTimer::singleShot(8000, &box, [&box] { box.done(2); });
        QTimer::singleShot(0, frame, [&] { sim.CloseConnections(exsim::Service::Trade); });
        box.exec();
        EXPECT_FALSE(frame->IsClosed());
        boxEnded = true;
    });
    ASSERT_TRUE(Until([&] { return frame->IsClosed(); }));
    EXPECT_TRUE(boxEnded);
    EXPECT_EQ(frameCloses, 1);
    EXPECT_FALSE(Global::Instance()->HasBackgroundThread());
    app->ExitInstance();
    EXPECT_EQ(Global::Instance(), nullptr);
    EXPECT_TRUE(ConnectionsClosed());
}

// A refused single sign-on shows its error and the login dialog again;
// giving that one up ends the program without a main window.
TEST_F(StartUpTest, RefusedSignOnShowsTheLoginAgainAndGivingUpEnds)
{
    CTransactionApp app({MakeProgramDir({kSimIdNo}).string()});
    app.SetLockDirectory(lockDir.Str());
    DriveLogin(app, "10000001", 1);

    testing::internal::CaptureStderr();
    EXPECT_EQ(app.Run(), kExitLoginCancelled);
    const std::string err = testing::internal::GetCapturedStderr();
    // Each box's text is also a line on standard error, and so is the end.
    EXPECT_NE(err.find("velmora: 证书校验失败，请重试。 Error: ["), std::string::npos) << err;
    EXPECT_NE(err.find("velmora: the login was cancelled"), std::string::npos) << err;
    EXPECT_EQ(app.GetOutcome(), CTransactionApp::Outcome::LoginGivenUp);
    EXPECT_EQ(app.MainFrame(), nullptr);
    EXPECT_EQ(Global::Instance(), nullptr);
    EXPECT_EQ(loginDialogs, 2);
    EXPECT_EQ(bank.RefusedCount(), 1);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].text.startsWith(QStringLiteral("证书校验失败，请重试。\nError: [")))
        << boxes[0].text.toStdString();
    EXPECT_TRUE(boxes[0].text.endsWith(QStringLiteral("],")));
    EXPECT_EQ(boxes[0].caption, QStringLiteral("Quillmere"));
    EXPECT_EQ(boxes[0].type & 0xF0, platform::MB_ICONERROR);
    EXPECT_TRUE(ConnectionsClosed());
}

// What stops the program before any login dialog, with its one error box.
TEST_F(StartUpTest, StartRefusalsShowTheirMessageAndEnd)
{
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> spoil;
        CTransactionApp::Outcome outcome;
        QString message;
    };
    SingleInstanceLock running;
    const std::vector<Case> cases = {
        {"no banksafecfg.ini", [](const fs::path& d) { fs::remove(d / "banksafecfg.ini"); },
         CTransactionApp::Outcome::BankClientRefused, QStringLiteral("无法启动签名认证模块。")},
        {"no HTTP library", [](const fs::path& d) { fs::remove(d / HTTPDLL_LIBRARY_FILE); },
         CTransactionApp::Outcome::BankClientRefused, QStringLiteral("无法启动签名认证模块。")},
        {"malformed time zone",
         [](const fs::path& d) { std::ofstream(d / "client.ini", std::ios::app) << "time_zone = CST 8\n"; },
         CTransactionApp::Outcome::TimeZoneRefused, QStringLiteral("client.ini: time_zone must be a POSIX TZ text")},
        {"malformed frame key",
         [](const fs::path& d) { std::ofstream(d / "client.ini", std::ios::app) << "frame_key = 0011\n"; },
         CTransactionApp::Outcome::FrameKeyRefused,
         QStringLiteral("client.ini: frame_key must be exactly 32 hexadecimal digits")},
        {"malformed history key",
         [](const fs::path& d) { std::ofstream(d / "client.ini", std::ios::app) << "history_key = 00\n"; },
         CTransactionApp::Outcome::HistoryKeyRefused, QStringLiteral("client.ini: history_key")},
        {"mistyped frame key name",
         [](const fs::path& d) { std::ofstream(d / "client.ini", std::ios::app) << "frame_kye = 00\n"; },
         CTransactionApp::Outcome::SettingsRefused, QStringLiteral("client.ini: unknown key \"frame_kye\"")},
        {"no such program directory", [](const fs::path& d) { fs::remove_all(d); },
         CTransactionApp::Outcome::NoProgramDirectory, QStringLiteral("程序目录不存在：")},
        {"the same installation already runs",
         [&](const fs::path& d) {
             ASSERT_EQ(running.Acquire(fs::canonical(d).string(), lockDir.Str()),
                       SingleInstanceLock::Result::Acquired);
         },
         CTransactionApp::Outcome::AlreadyRunning, QStringLiteral("当前程序已经在内存中运行。")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path dir = MakeProgramDir();
        c.spoil(dir);
        boxes.clear();
        loginDialogs = 0;
        CTransactionApp app({dir.string()});
        app.SetLockDirectory(lockDir.Str());
        DriveLogin(app, "10000001");
        testing::internal::CaptureStderr();
        EXPECT_EQ(app.Run(), 1);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find("velmora: " + c.message.toStdString()), std::string::npos) << err;
        EXPECT_EQ(app.GetOutcome(), c.outcome);
        EXPECT_EQ(loginDialogs, 0);
        EXPECT_EQ(Global::Instance(), nullptr);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_TRUE(boxes[0].text.startsWith(c.message)) << boxes[0].text.toStdString();
        EXPECT_EQ(boxes[0].type & 0xF0, platform::MB_ICONERROR);
        platform::SetProgramDirectoryOverride("");
    }
    EXPECT_EQ(sim.ConnectionCount(exsim::Service::Quote), 0);
    EXPECT_TRUE(sim.Received().empty());

    // Another installation runs beside the one holding its lock.
    auto other = Start("10000001");
    EXPECT_NE(other->MainFrame(), nullptr);
    other->ExitInstance();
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

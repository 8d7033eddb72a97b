// The login dialog, the agreement dialog and the login service, offscreen,
// against the test exchange.
#include "LoginTestSupport.h"

#include "login/CDlgLogin.h"
#include "login/CDlgSign.h"
#include "login/LoginImpl.h"
#include "net/INetTrans.h"
#include "platform/MessageBox.h"
#include "platform/ProgramDirectory.h"
#include "protocol/IProtocol.h"

#include "controls/DialogTemplate.h"
#include "platform/Fonts.h"

#include <QApplication>
#include <QDir>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest/QTest>

#include <set>

using namespace logintest;

namespace {

// Runs the event loop until the condition holds or the time is up.
bool Until(const std::function<bool()>& done, int ms = 10000)
{
    // Posted worker results reach a dialog only while this thread runs its event loop, so waiting
    // means pumping events rather than sleeping. A condition that already holds returns true
    // without processing anything.
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        // The clock is read only after the condition has failed, so a condition met during the
        // last pump still counts, even if that pump ran past the limit.
        if (timer.elapsed() > ms)
            return false;
        // The 20 ms cap bounds one round of event handling, so a steady stream of events cannot
        // keep the deadline from being checked.
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// Gives each test its own exchange, scratch directory, loaded configuration and pair of paused
// socket threads. Members are destroyed in reverse order, so the threads go before the protocol,
// the configuration and the exchange. Tests build their dialogs as locals, which therefore end
// before all of these.
class LoginDialogs : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The exchange has to run first: its ports are ephemeral and go into the server records of
        // base1.dat below.
        sim = StartSim();
        dir = scratch.Str();
        // The remember flag of 1 and this account are what later tests compare against, both as
        // the prefilled account field and as values that must stay unchanged.
        WriteBase1(dir + "/base1.dat", 1, "10000001", {Server(sim->QuotePort())}, {Server(sim->TradePort())});
        config.SetPath(dir + "/base1.dat");
        ASSERT_EQ(config.Load(), 1);
    }
    // Declared before the hook that fills it, so it is still alive for as long as the hook can be
    // called.
    std::vector<platform::MessageBoxRequest> boxes;
    // Answers every message box with OK and records it, so no test stops at a modal box and a
    // question such as the update prompt counts as agreed to.
    platform::ScopedMessageBoxHook hook{[this](const platform::MessageBoxRequest& r) {
        boxes.push_back(r);
        return platform::IDOK;
    }};
    std::unique_ptr<exsim::ExchangeSim> sim;
    // Declared before config, because a LoginConfig marked as changed writes its file on
    // destruction and needs the directory to be there still.
    testsupport::ScratchDir scratch{"login"};
    std::string dir;
    LoginConfig config;
    std::unique_ptr<IProtocol> protocol{CreateProtocol()};
    NetThreads threads;
};

// Missing or wrong input is refused before anything is sent, and a wrong
// captcha keeps its image.
TEST_F(LoginDialogs, InputChecksComeBeforeAnySending)
{
    CDlgLogin d(&config, protocol.get(), threads.quote.get(), threads.trade.get(), kLoginQuote | kLoginTrade, dir,
                "");
    EXPECT_EQ(d.AccountEdit()->text(), QStringLiteral("10000001")); // remembered
    EXPECT_TRUE(d.RememberBox()->isChecked());
    // With both login kinds requested the quote button is hidden and the login button shown; a
    // quote-only dialog has it the other way round.
    EXPECT_FALSE(d.QuoteButton()->isVisibleTo(&d));
    EXPECT_TRUE(d.LoginButton()->isVisibleTo(&d));
    EXPECT_EQ(d.CaptchaEdit()->maxLength(), 4);
    ASSERT_FALSE(d.CaptchaImage()->pixmap().isNull());
    EXPECT_EQ(d.CaptchaImage()->pixmap().size(), QSize(80, 25));
    const QString captcha = d.CaptchaText();
    ASSERT_EQ(captcha.size(), 4);
    // Only the first character is altered, and to one that must differ: A7KQ becomes B7KQ, while
    // X7KQ becomes A7KQ. The length stays at four, so the refusal comes from the comparison.
    QString wrong = captcha;
    wrong[0] = captcha[0] == QLatin1Char('A') ? QLatin1Char('B') : QLatin1Char('A');

    struct Case {
        QString account, password, captcha, message;
    };
    // Each row has exactly one bad input and is otherwise acceptable, so the message shows which
    // check refused it.
    const std::vector<Case> cases = {
        {"", "888888", captcha, "请输入您的交易账号."},
        {"10000001", "", captcha, "请输入您的交易密码."},
        {"10000001", "888888", "", "请输入验证码."},
        {"10000001", "888888", wrong, "验证码输入错误,请重新输入."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        boxes.clear();
        d.AccountEdit()->setText(c.account);
        d.PasswordEdit()->setText(c.password);
        d.CaptchaEdit()->setText(c.captcha);
        // The input checks run inside this call, so the box is already recorded when it returns
        // and no waiting is needed.
        d.OnLogin();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, c.message);
        EXPECT_EQ(boxes[0].caption, QStringLiteral("提示"));
        EXPECT_FALSE(d.WorkerRunning());
        // The unchanged text also keeps the later rows valid, as they reuse the captcha read
        // before the loop.
        EXPECT_EQ(d.CaptchaText(), captcha);
    }
    // Lets anything still queued run first, so that the empty exchange log below means nothing was
    // sent rather than not sent yet.
    QApplication::processEvents();
    EXPECT_TRUE(sim->Received().empty());
    EXPECT_EQ(sim->ConnectionCount(exsim::Service::Quote), 0);

    // A click on the image draws a new captcha and empties the field.
    d.CaptchaEdit()->setText(wrong);
    // Copied before the click, because the label's pixmap is replaced by it.
    const QImage before = d.CaptchaImage()->pixmap().toImage();
    QTest::mouseClick(d.CaptchaImage(), Qt::LeftButton);
    EXPECT_NE(d.CaptchaImage()->pixmap().toImage(), before);
    EXPECT_TRUE(d.CaptchaEdit()->text().isEmpty());
    EXPECT_EQ(d.CaptchaText().size(), 4);
}

TEST_F(LoginDialogs, CaptchasDifferWithinOneSecondAndUseTheAlphabet)
{
    std::set<QString> texts;
    for (int i = 0; i < 20; ++i) {
        // The first pass asks for length 0 and must still get four characters; the others ask for
        // four outright.
        const QString t = CDlgLogin::MakeCaptchaText(i == 0 ? 0 : 4);
        ASSERT_EQ(t.size(), 4);
        for (QChar ch : t)
            EXPECT_TRUE(QStringLiteral("23456789ABCDEFGHJKLMNPQRSTUVWXYZ").contains(ch)) << static_cast<int>(ch.unicode());
        texts.insert(t);
    }
    // Four characters out of 32 give 1,048,576 texts, so 20 draws hardly ever repeat. A generator
    // reseeded from the clock's seconds would give only one or two different texts here. The
    // margin tolerates a few chance repeats.
    EXPECT_GT(texts.size(), 15u);
}

// The worker reports through posted messages; a quote-only dialog logs in with 行情.
TEST_F(LoginDialogs, QuoteOnlyDialogLogsInAndShowsItsStatus)
{
    CDlgLogin d(&config, protocol.get(), threads.quote.get(), threads.trade.get(), kLoginQuote, dir, "");
    EXPECT_TRUE(d.QuoteButton()->isVisibleTo(&d));
    EXPECT_FALSE(d.LoginButton()->isVisibleTo(&d));
    EXPECT_FALSE(d.AccountEdit()->isVisibleTo(&d));
    int result = 0;
    // A zero timer fires once DoModal runs its event loop, so the click reaches a dialog that is
    // already open.
    QTimer::singleShot(0, &d, [&] { d.QuoteButton()->click(); });
    // Ends a login that never finishes: the dialog is then rejected and the IDOK check fails
    // instead of the test hanging. With the dialog as context object, the timer is dropped when
    // the dialog is destroyed.
    QTimer::singleShot(10000, &d, [&] { d.done(QDialog::Rejected); });
    result = d.DoModal();
    EXPECT_EQ(result, platform::IDOK);
    EXPECT_EQ(d.StatusText(), QStringLiteral("连接到行情服务器成功"));
    EXPECT_NE(d.QuoteConnection(), nullptr);
    EXPECT_EQ(d.TradeConnection(), nullptr);
}

// The login service against the exchange: both accounts reach the login pack,
// the one without the agreement right through the agreement dialog.
TEST_F(LoginDialogs, FullLoginReachesTheLoginPack)
{
    // The service looks for base1.dat in the program directory, so that is pointed at the scratch
    // directory for this test.
    platform::SetProgramDirectoryOverride(dir);
    for (const char* account : {"10000001", "10000002"}) {
        SCOPED_TRACE(account);
        std::unique_ptr<ILogin> login(CreateLogin());
        ASSERT_NE(login, nullptr);
        // The dialog hooks are reached through LoginImpl rather than ILogin; the cast relies on
        // CreateLogin returning a LoginImpl.
        auto* impl = static_cast<LoginImpl*>(login.get());
        login->SetVersion(1, 5, 3, 8);
        login->SetProtocol(protocol.get());
        int dialogs = 0, signs = 0;
        impl->SetLoginDialogHook([&](CDlgLogin& d) {
            ++dialogs;
            // The hook has returned by the time this runs, so the account is captured by value;
            // the dialog is the timer's context and is alive whenever it fires.
            QTimer::singleShot(0, &d, [&d, account] {
                d.AccountEdit()->setText(QString::fromLatin1(account));
                d.PasswordEdit()->setText(QString::fromLatin1(exsim::kDemoPassword));
                d.CaptchaEdit()->setText(d.CaptchaText().toLower()); // any letter case
                d.OnLogin();
            });
            QTimer::singleShot(15000, &d, [&d] { d.done(QDialog::Rejected); });
        });
        impl->SetSignDialogHook([&](CDlgSign& s) {
            ++signs;
            QTimer::singleShot(0, &s, [&s] {
                EXPECT_FALSE(s.AgreeButton()->isEnabled());
                s.AcceptBox()->setChecked(true);
                EXPECT_TRUE(s.AgreeButton()->isEnabled());
                s.AgreeButton()->click();
            });
            QTimer::singleShot(15000, &s, [&s] { s.done(QDialog::Rejected); });
        });
        // Blocks through the login dialog and, if needed, the agreement dialog. The timers set by
        // the hooks are what operate them meanwhile.
        ASSERT_EQ(login->Login(kLoginQuote | kLoginTrade), 1);
        EXPECT_EQ(dialogs, 1);
        EXPECT_EQ(signs, std::string(account) == "10000002" ? 1 : 0);
        EXPECT_EQ(login->GetMode(), 3);
        EXPECT_EQ(login->GetBourseId(), 18);
        EXPECT_EQ(login->GetQuotePort(), sim->QuotePort());
        EXPECT_EQ(login->GetTradePort(), sim->TradePort());
        ASSERT_NE(login->GetQuoteConnection(), nullptr);
        ASSERT_NE(login->GetTradeConnection(), nullptr);
        EXPECT_TRUE(login->GetTradeConnection()->IsConnected());
        std::string fund;
        ASSERT_TRUE(GetString(login->GetLoginPack(), "fund_account", &fund));
        EXPECT_EQ(fund, account);
        EXPECT_EQ(login->GetAccountInfo()->fund_account, account);
        EXPECT_TRUE(boxes.empty());
        // The dialog gave its connections away; closing them pauses the threads.
        EXPECT_EQ(impl->LastLoginDialog()->TradeConnection(), nullptr);
        EXPECT_EQ(login->CloseTradeConnection(), 1);
        EXPECT_EQ(login->GetTradeConnection(), nullptr);
        // Closing again with no connection left also reports 1.
        EXPECT_EQ(login->CloseTradeConnection(), 1);
    }
    platform::SetProgramDirectoryOverride("");
}

TEST_F(LoginDialogs, MissingConfigurationRefusesEveryLogin)
{
    const testsupport::ScratchDir emptyDir("login-empty");
    const std::string empty = emptyDir.Str();
    platform::SetProgramDirectoryOverride(empty);
    std::unique_ptr<ILogin> login(CreateLogin());
    // The second round shows that a failed start is reported on every call, not only on the first.
    for (int i = 0; i < 2; ++i) {
        boxes.clear();
        EXPECT_EQ(login->Login(kLoginQuote), 0);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, QStringLiteral("登录启动失败！"));
        EXPECT_EQ(boxes[0].caption, QStringLiteral("错误"));
    }
    platform::SetProgramDirectoryOverride("");
}

// A socket event thread that cannot be made fails every login with the
// start-up message, and the service's other calls do nothing.
TEST_F(LoginDialogs, MissingNetThreadRefusesEveryLogin)
{
    platform::SetProgramDirectoryOverride(dir); // a readable base1.dat
    // Static, because the factory below is converted to a plain function pointer and so cannot
    // capture locals.
    static int made = 0;
    for (int failing : {1, 2}) {
        SCOPED_TRACE(failing);
        made = 0;
        // Assigned separately from its definition, since a static's initialiser runs only once and
        // the value changes with each pass.
        static int fail = 0;
        fail = failing;
        // Returns null on the chosen call only. With failing 2, the first call counts to 1 and
        // makes a real thread, and the second counts to 2 and gives null.
        LoginImpl login(+[]() -> INetThread* { return ++made == fail ? nullptr : CreateNetThread(); });
        login.SetProtocol(protocol.get());
        boxes.clear();
        EXPECT_EQ(login.Login(kLoginQuote | kLoginTrade), 0);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, QStringLiteral("登录启动失败！"));
        login.SetQuoteCallback(nullptr);
        login.SetTradeCallback(nullptr);
        login.PauseQuoteThread();
        login.ResumeQuoteThread();
        login.PauseTradeThread();
        login.ResumeTradeThread();
        EXPECT_EQ(login.CloseQuoteConnection(), 1);
        EXPECT_EQ(login.CloseTradeConnection(), 1);
        login.StopNetThreads();
    }
    platform::SetProgramDirectoryOverride("");
}

// Results of the worker that arrive once the dialog has ended change
// nothing, and an update prompt of an attempt that is not current is dropped.
TEST_F(LoginDialogs, ResultsAfterTheDialogEndedChangeNothing)
{
    CDlgLogin d(&config, protocol.get(), threads.quote.get(), threads.trade.get(), kLoginQuote | kLoginTrade, dir,
                "");
    d.PostMessage(CDlgLogin::UM_LOGIN_UPDATE_PROMPT, 12345);
    QApplication::processEvents();
    EXPECT_TRUE(boxes.empty());

    QTimer::singleShot(0, &d, [&d] { d.OnExit(); });
    EXPECT_EQ(d.DoModal(), platform::IDCANCEL);
    // The form is changed after the dialog has ended so that a late result storing it would show:
    // remember would turn from 1 to 0 and the account from 10000001 to 10000009.
    d.RememberBox()->setChecked(false);
    d.AccountEdit()->setText(QStringLiteral("10000009"));
    const QString captcha = d.CaptchaText();
    for (unsigned msg : {CDlgLogin::UM_LOGIN_DONE, CDlgLogin::UM_NEW_CAPTCHA, CDlgLogin::UM_LOGIN_UPDATE_PROMPT})
        d.PostMessage(msg);
    QApplication::processEvents();
    EXPECT_EQ(d.result(), QDialog::Rejected);
    EXPECT_EQ(config.remember, 1);
    EXPECT_EQ(config.account, "10000001");
    // A nonzero value here would also make the configuration rewrite base1.dat when it is
    // destroyed.
    EXPECT_EQ(config.changed, 0);
    EXPECT_EQ(d.CaptchaText(), captcha);
    EXPECT_TRUE(boxes.empty());
}

// After a failure the agreement dialog names the server's error number and
// text, and both of its buttons work again.
TEST_F(LoginDialogs, AgreementFailureShowsTheReasonAndFreesTheButtons)
{
    // There is no trade connection to sign over, which is what brings about the failure. The
    // dialog gets the pointer's address, so the variable is declared before it.
    INetTrans* none = nullptr;
    CDlgSign s(protocol.get(), &none, threads.trade.get());
    s.AcceptBox()->setChecked(true);
    s.OnAgree();
    ASSERT_TRUE(Until([&] { return !boxes.empty(); }));
    EXPECT_EQ(boxes[0].text, QStringLiteral("签约失败,原因:无法连接到服务器."));
    EXPECT_TRUE(s.AgreeButton()->isEnabled());
    EXPECT_TRUE(s.RefuseButton()->isEnabled());

    // The server's text is shown as it is, markers and all.
    for (const char* info : {"协议版本不符", "%1 %2"}) {
        // The text with markers catches a message built by chained QString::arg calls. Putting "%1
        // %2" into "%1 [%2]" gives "%1 %2 [%2]", and the next call would then put 12 in place of
        // the server's own %1.
        NET_PACK_PARSE refusal;
        refusal.command = kAgreementCommand;
        refusal.AddField("error_no", "12");
        // Server text arrives in GBK, so the UTF-8 literal is converted here and the expected
        // message below uses the original.
        refusal.AddField("error_info", platform::Utf8ToGbk(info));
        EXPECT_EQ(s.OnSignAnswer(&refusal, 1), 1);
        EXPECT_EQ(s.ResultText(kSignRefusedByServer),
                  QStringLiteral("签约失败,原因:") + QString::fromUtf8(info) + QStringLiteral(" [12]"));
    }
    NET_PACK_PARSE answer;
    answer.command = 566; // not the agreement's answer: ignored
    answer.AddField("error_no", "12");
    EXPECT_EQ(s.OnSignAnswer(&answer, 1), 0);

    // Without this the wait below would end at once on the box left from the first attempt.
    boxes.clear();
    s.OnAgree(); // a second attempt can be made
    ASSERT_TRUE(Until([&] { return !boxes.empty(); }));
    EXPECT_TRUE(s.AgreeButton()->isEnabled());
}

} // namespace

namespace {

// The dialogs as a person sees them, saved beside the build; the checks make
// sure every visible control lies inside the window and none covers another.
TEST_F(LoginDialogs, ScreenshotsShowEveryControlInside)
{
    platform::InstallFontSubstitutions();
    const QString out = QStringLiteral(VELMORA_ARTIFACTS_DIR);
    ASSERT_TRUE(QDir().mkpath(out));
    INetTrans* none = nullptr;
    CDlgLogin login(&config, protocol.get(), threads.quote.get(), threads.trade.get(), kLoginQuote | kLoginTrade,
                    dir, "");
    CDlgSign sign(protocol.get(), &none, threads.trade.get());
    EXPECT_EQ(login.size(), QSize(400, 300)); // the background picture's size
    for (QWidget* window : std::initializer_list<QWidget*>{&login, &sign}) {
        window->show();
        // Lets the show events be handled before visibility and geometry are read.
        QApplication::processEvents();
        // Holds the controls checked so far; comparing each new one with all of them covers every
        // pair once.
        QList<QRect> placed;
        // Only direct children have a geometry in the window's own coordinates, which both the
        // containment and the overlap checks depend on.
        for (QWidget* w : window->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
            if (!w->isVisible())
                continue;
            SCOPED_TRACE(controls::GetDlgCtrlID(w));
            EXPECT_TRUE(window->rect().contains(w->geometry()));
            for (const QRect& other : placed)
                EXPECT_FALSE(other.intersects(w->geometry()));
            placed.push_back(w->geometry());
        }
        // Keeps the checks above from passing merely because few or no controls were visible.
        EXPECT_GE(placed.size(), window == &login ? 13 : 4);
    }
    EXPECT_TRUE(login.grab().save(out + QStringLiteral("/login-dialog.png")));
    EXPECT_TRUE(sign.grab().save(out + QStringLiteral("/agreement-dialog.png")));
}

} // namespace

namespace {

// What the server says ends up in the dialog: an update request closes it
// after the question, a refused trade login leaves the reason and a new captcha.
TEST_F(LoginDialogs, ServerRefusalsReachTheDialog)
{
    {
        sim->SetHelloMode(exsim::Service::Quote, exsim::HelloMode::RefuseError, 2, platform::Utf8ToGbk("请升级"));
        CDlgLogin d(&config, protocol.get(), threads.quote.get(), threads.trade.get(), kLoginQuote, dir, "");
        QTimer::singleShot(0, &d, [&] { d.OnQuoteOnly(); });
        // The fallback accepts here, unlike in the other tests: the expected outcome is IDCANCEL,
        // so a rejecting timeout would look like a pass.
        QTimer::singleShot(10000, &d, [&] { d.done(QDialog::Accepted); });
        EXPECT_EQ(d.DoModal(), platform::IDCANCEL);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, QStringLiteral("客户端需要更新后才能登录。是否更新？"));
        EXPECT_EQ(boxes[0].type, platform::MB_OKCANCEL | platform::MB_ICONINFORMATION);
        EXPECT_EQ(d.StatusText(), QStringLiteral("请升级"));
        // The second half uses the same exchange and needs its quote service to accept again.
        sim->SetHelloMode(exsim::Service::Quote, exsim::HelloMode::Accept);
    }
    boxes.clear();
    sim->RefuseLogins(5, platform::Utf8ToGbk("密码错误"));
    CDlgLogin d(&config, protocol.get(), threads.quote.get(), threads.trade.get(), kLoginQuote | kLoginTrade, dir,
                "");
    const QString captcha = d.CaptchaText();
    d.PasswordEdit()->setText(QStringLiteral("888888"));
    d.CaptchaEdit()->setText(captcha);
    // This dialog is never run modally; the worker's messages are handled by the event pumping in
    // Until.
    d.OnLogin();
    ASSERT_TRUE(Until([&] { return d.CaptchaText() != captcha; }));
    EXPECT_TRUE(d.CaptchaEdit()->text().isEmpty()) << "the old captcha's input goes with it";
    // Waited for separately, so the test does not depend on whether the status or the new captcha
    // arrives first.
    EXPECT_TRUE(Until([&] { return d.StatusText() == QStringLiteral("密码错误"); }));
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(d.TradeConnection(), nullptr);
    sim->RefuseLogins(0, "");
}

// A refused agreement shows a fresh login dialog, with the refused login's
// trade connection already closed; accepting it the second time logs in.
TEST_F(LoginDialogs, RefusedAgreementLogsInAgain)
{
    platform::SetProgramDirectoryOverride(dir);
    std::unique_ptr<ILogin> login(CreateLogin());
    auto* impl = static_cast<LoginImpl*>(login.get());
    login->SetProtocol(protocol.get());
    int dialogs = 0, signs = 0;
    impl->SetLoginDialogHook([&](CDlgLogin& d) {
        if (++dialogs == 2) {
            EXPECT_EQ(login->GetTradeConnection(), nullptr);
        }
        QTimer::singleShot(0, &d, [&d] {
            d.AccountEdit()->setText(QStringLiteral("10000002"));
            d.PasswordEdit()->setText(QStringLiteral("888888"));
            d.CaptchaEdit()->setText(d.CaptchaText());
            d.OnLogin();
        });
        QTimer::singleShot(15000, &d, [&d] { d.done(QDialog::Rejected); });
    });
    impl->SetSignDialogHook([&](CDlgSign& s) {
        // Decided while the hook runs and captured by value: the first agreement dialog is
        // refused, the second accepted.
        const bool refuse = ++signs == 1;
        QTimer::singleShot(0, &s, [&s, refuse] {
            if (refuse) {
                s.RefuseButton()->click();
                return;
            }
            s.AcceptBox()->setChecked(true);
            s.AgreeButton()->click();
        });
        QTimer::singleShot(15000, &s, [&s] { s.done(QDialog::Rejected); });
    });
    // A single call covers both rounds, since the refusal leads back to the login dialog inside
    // it.
    EXPECT_EQ(login->Login(kLoginQuote | kLoginTrade), 1);
    EXPECT_EQ(dialogs, 2);
    EXPECT_EQ(signs, 2);
    EXPECT_NE(login->GetTradeConnection(), nullptr);
    // A later quote-only login shows no agreement and keeps the trade side.
    INetTrans* trade = login->GetTradeConnection();
    // Replaces the earlier hook, which would fill in a trade login; the dialog count therefore
    // stays at 2 from here on.
    impl->SetLoginDialogHook([](CDlgLogin& d) {
        QTimer::singleShot(0, &d, [&d] { d.QuoteButton()->click(); });
        QTimer::singleShot(15000, &d, [&d] { d.done(QDialog::Rejected); });
    });
    EXPECT_EQ(login->Login(kLoginQuote), 1);
    EXPECT_EQ(signs, 2);
    EXPECT_EQ(login->GetTradeConnection(), trade);
    // The mode follows the latest login, even though the trade connection of the earlier one is
    // still held.
    EXPECT_EQ(login->GetMode(), kLoginQuote);
    platform::SetProgramDirectoryOverride("");
}

} // namespace

#include "app/StartUp.h"

#include "app/Global.h"
#include "app/LogWriter.h"
#include "app/TradeSignOn.h"
#include "common/NetPack.h"
#include "login/BankSignClient.h"
#include "login/ILogin.h"
#include "login/LoginImpl.h"
#include "net/FrameKey.h"
#include "platform/Fonts.h"
#include "platform/InputIdle.h"
#include "platform/MessageBox.h"
#include "platform/ProgramDirectory.h"
#include "platform/TickCount.h"
#include "platform/TextCodec.h"
#include "platform/TimeZoneSetting.h"
#include "protocol/IProtocol.h"

#include <QApplication>

#include <filesystem>
#include <iostream>
#include <memory>

const char kApplicationTitle[] = "Quillmere";

namespace {

// The version the handshake sends.
constexpr uint8_t kVersionMajor = 1, kVersionMinor = 5, kVersionRevision = 3;
constexpr uint16_t kVersionBuild = 8;
// The first login takes the quote and the trade service.
constexpr int kQuoteAndTrade = 1 | 2;
constexpr int kTradeBit = 2;
// The server type the start-up broadcasts after a successful login.
constexpr int kServerType = 18;

void ShowError(const QString& text)
{
    platform::MessageBox(nullptr, text, QString::fromUtf8(kApplicationTitle), platform::MB_ICONERROR);
}

// Closes the login service's connections and its threads' work after a
// login that was given up: threads paused first, then the quote and the
// trade connection.
void ReleaseConnections(ILogin& login)
{
    login.PauseQuoteThread();
    login.PauseTradeThread();
    login.CloseQuoteConnection();
    login.CloseTradeConnection();
}

// The process's controller for the start-up's scope: made once the
// application object exists, destroyed (and its log closed) before it.
struct ControllerScope {
    Global* global = nullptr;
    ControllerScope()
    {
        GlobalClock clock;
        clock.now = &platform::TickCount32;
        clock.lastInput = [](uint32_t* tick) {
            *tick = platform::LastInputTick();
            return true;
        };
        global = Global::Create(std::move(clock));
    }
    ~ControllerScope()
    {
        if (global)
            Global::Destroy();
        LogWriter::Instance().Close();
    }
    ControllerScope(const ControllerScope&) = delete;
    ControllerScope& operator=(const ControllerScope&) = delete;
};

} // namespace

std::string StartUpUsage() { return "usage: velmora [--program-dir DIR]\n"; }

bool ParseStartUpArgs(const std::vector<std::string>& args, StartUpOptions* out, std::string* error)
{
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] != "--program-dir") {
            *error = "unknown argument " + args[i];
            return false;
        }
        if (i + 1 >= args.size() || args[i + 1].empty()) {
            *error = "--program-dir needs a directory";
            return false;
        }
        out->programDirectory = args[++i];
    }
    return true;
}

int StartUp::Fail(Outcome outcome)
{
    m_outcome = outcome;
    return 1;
}

int StartUp::Run()
{
    m_account.Reset();
    platform::InstallFontSubstitutions();
    platform::InstallInputIdleTracker(QApplication::instance());

    // The libraries are loaded by absolute path from here, so the override
    // is made absolute before anything asks for it.
    if (!m_options.programDirectory.empty()) {
        std::error_code ec;
        const auto dir = std::filesystem::canonical(m_options.programDirectory, ec);
        if (ec || !std::filesystem::is_directory(dir, ec)) {
            ShowError(QStringLiteral("程序目录不存在：") + QString::fromStdString(m_options.programDirectory));
            return Fail(Outcome::NoProgramDirectory);
        }
        platform::SetProgramDirectoryOverride(dir.string());
    }
    if (!platform::ProgramDirectory()) {
        ShowError(QStringLiteral("无法确定程序目录。"));
        return Fail(Outcome::NoProgramDirectory);
    }

    // Local times are the exchange's; the zone is set before any thread of
    // ours exists.
    std::string error;
    const std::optional<std::string> zone = platform::LoadTimeZone(&error);
    if (!zone) {
        ShowError(QString::fromStdString(error));
        return Fail(Outcome::TimeZoneRefused);
    }
    platform::ApplyTimeZone(*zone);

    // Every connection uses the key, so it is settled before any exists.
    const std::optional<FrameKey> key = LoadFrameKey(&error);
    if (!key) {
        ShowError(QString::fromStdString(error));
        return Fail(Outcome::FrameKeyRefused);
    }
    SetFrameKey(*key);

    ControllerScope controller;
    if (!controller.global)
        return Fail(Outcome::NoLoginService);
    Global& global = *controller.global;
    // Read once, before any thread of the controller exists; the log opens
    // only when the file asks for it.
    const std::string programDir = *platform::ProgramDirectory();
    global.LoadSettings(programDir + "base2.dat");
    if (global.Settings().logSet.moduleMask != 0)
        LogWriter::Instance().OpenInProgramDirectory(programDir, global.Settings().logSet, std::time(nullptr));

    // The controller owns both services and releases the login service
    // before the protocol it points at.
    global.SetProtocol(std::unique_ptr<IProtocol>(CreateProtocol()));
    global.SetLogin(std::unique_ptr<ILogin>(CreateLogin()));
    IProtocol* protocol = global.Protocol();
    ILogin* login = global.Login();
    if (!protocol || !login)
        return Fail(Outcome::NoLoginService);
    login->SetVersion(kVersionMajor, kVersionMinor, kVersionRevision, kVersionBuild);
    login->SetProtocol(protocol);
    if (auto* impl = dynamic_cast<LoginImpl*>(login)) {
        if (m_loginHook)
            impl->SetLoginDialogHook(m_loginHook);
        if (m_signHook)
            impl->SetSignDialogHook(m_signHook);
    }

    BankSignClient bank;
    const std::string bankError = StartBankSignClient(bank);
    if (!bankError.empty()) {
        ShowError(QString::fromStdString(bankError));
        return Fail(Outcome::BankClientRefused);
    }

    // The login, and after each trade login the bank step; a failed bank step
    // shows the login dialog again for the services that had logged in.
    int bits = kQuoteAndTrade;
    for (;;) {
        if (login->Login(bits) == 0) {
            ReleaseConnections(*login);
            return Fail(Outcome::LoginGivenUp);
        }
        bits = login->GetMode();
        if (!(bits & kTradeBit))
            break;
        m_account.Assign(*login->GetAccountInfo());
        if (SignOnTradeSide(nullptr, bank, m_account))
            break;
        m_account.Reset();
    }
    m_outcome = Outcome::LoggedIn;
    if (m_loggedInHook)
        m_loggedInHook(*login);

    // The controller takes the connections over: its receive callbacks on
    // the socket threads, its background thread decoding, broadcasting and
    // keeping both links alive with heartbeats until the release.
    global.SetServerType(kServerType);
    global.SetLoginMode(bits);
    global.TakeOverConnections(bits);
    global.OnMainFrameCreate();
    if (m_handedOverHook)
        m_handedOverHook(global);

    std::cout << "velmora: logged in, fund account " << m_account.fund_account
              << "; the main window is not part of this build yet: the connections stay up until the notice is closed."
              << std::endl;
    const QString account = QString::fromStdString(platform::GbkToUtf8(m_account.fund_account));
    const QString name = QString::fromStdString(platform::GbkToUtf8(m_account.client_name));
    QString text = QStringLiteral("登录成功：资金账号 %1").arg(account);
    if (!name.isEmpty())
        text += QStringLiteral("（%1）").arg(name);
    text += QStringLiteral("。\n\n主窗口尚未包含在此版本中：关闭此提示后程序将断开连接并退出。");
    platform::MessageBox(nullptr, text, QString::fromUtf8(kApplicationTitle), platform::MB_ICONINFORMATION);

    // The release as the main frame's close will run it: socket threads
    // paused, background thread stopped, connections closed through their
    // links. The controller then goes (login service before protocol), and
    // the bank client last.
    global.ReleaseConnections();
    Global::Destroy();
    controller.global = nullptr;
    bank.Release();
    return 0;
}

#include "app/StartUp.h"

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
#include "platform/TextCodec.h"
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

// The box, and the same text on standard error for a terminal or a log.
void ShowError(const QString& text)
{
    std::cerr << "velmora: " << text.toStdString() << std::endl;
    platform::MessageBox(nullptr, text, QString::fromUtf8(kApplicationTitle), platform::MB_ICONERROR);
}

// Closes the login service's connections and its threads' work, as the main
// frame's release step will once it exists: threads paused first, then the
// quote and the trade connection.
void ReleaseConnections(ILogin& login)
{
    login.PauseQuoteThread();
    login.PauseTradeThread();
    login.CloseQuoteConnection();
    login.CloseTradeConnection();
}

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

    // Every connection uses the key, so it is settled before any exists.
    std::string error;
    const std::optional<FrameKey> key = LoadFrameKey(&error);
    if (!key) {
        ShowError(QString::fromStdString(error));
        return Fail(Outcome::FrameKeyRefused);
    }
    SetFrameKey(*key);

    std::unique_ptr<IProtocol> protocol(CreateProtocol());
    std::unique_ptr<ILogin> login(CreateLogin());
    if (!protocol || !login)
        return Fail(Outcome::NoLoginService);
    login->SetVersion(kVersionMajor, kVersionMinor, kVersionRevision, kVersionBuild);
    login->SetProtocol(protocol.get());
    if (auto* impl = dynamic_cast<LoginImpl*>(login.get())) {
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
            std::cerr << "velmora: the login was cancelled; the program ends." << std::endl;
            m_outcome = Outcome::LoginGivenUp;
            return kExitLoginCancelled;
        }
        bits = login->GetMode();
        if (!(bits & kTradeBit))
            break;
        m_account.Assign(*login->GetAccountInfo());
        if (SignOnTradeSide(nullptr, bank, m_account))
            break;
        m_account.Reset();
    }
    // No receiver of the connections exists yet (that is the controller's),
    // so their socket threads stay paused until the release below.
    m_outcome = Outcome::LoggedIn;
    if (m_loggedInHook)
        m_loggedInHook(*login);

    std::cout << "velmora: logged in, fund account " << m_account.fund_account
              << "; the main window is not part of this build yet, so the program releases the connections and ends."
              << std::endl;
    const QString account = QString::fromStdString(platform::GbkToUtf8(m_account.fund_account));
    const QString name = QString::fromStdString(platform::GbkToUtf8(m_account.client_name));
    QString text = QStringLiteral("登录成功：资金账号 %1").arg(account);
    if (!name.isEmpty())
        text += QStringLiteral("（%1）").arg(name);
    text += QStringLiteral("。\n\n主窗口尚未包含在此版本中：程序将断开连接并退出。");
    platform::MessageBox(nullptr, text, QString::fromUtf8(kApplicationTitle), platform::MB_ICONINFORMATION);

    // Connections first, then the login service before the protocol: the
    // service keeps a pointer to the protocol and must not outlive it. The
    // bank client goes last.
    ReleaseConnections(*login);
    login.reset();
    protocol.reset();
    bank.Release();
    return 0;
}

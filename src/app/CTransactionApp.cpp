#include "app/CTransactionApp.h"

#include "app/CMainFrame.h"
#include "app/Global.h"
#include "app/GlobalConnect.h"
#include "app/LogWriter.h"
#include "app/TradeSignOn.h"
#include "datamgr/DataClock.h"
#include "datamgr/DataMgr.h"
#include "login/BankSignClient.h"
#include "login/ILogin.h"
#include "login/LoginImpl.h"
#include "net/FrameKey.h"
#include "platform/Fonts.h"
#include "datamgr/HistoryKey.h"
#include "platform/IniFile.h"
#include "platform/InputIdle.h"
#include "platform/MessageBox.h"
#include "platform/ProgramDirectory.h"
#include "platform/TickCount.h"
#include "platform/TimeZoneSetting.h"
#include "protocol/IProtocol.h"

#include <QApplication>

#include <ctime>
#include <iostream>
#include <filesystem>

const char kApplicationTitle[] = "Quillmere";

namespace {

// The version the handshake sends.
constexpr uint8_t kVersionMajor = 1, kVersionMinor = 5, kVersionRevision = 3;
constexpr uint16_t kVersionBuild = 8;
constexpr int kServerType = 18;

// The box, and the same text on standard error for a terminal or a log.
void ShowError(const QString& text)
{
    std::cerr << "velmora: " << text.toStdString() << std::endl;
    platform::MessageBox(nullptr, text, QString::fromUtf8(kApplicationTitle), platform::MB_ICONERROR);
}

// The quote data manager with the clock it runs on, owned together (the
// clock outlives the manager).
class AppDataMgr final : public DataMgrHandle {
public:
    explicit AppDataMgr(const std::string& programDirectory)
        : mgr_(clock_, programDirectory, &Global::PostCallback,
               [](std::string_view line) { LogWriter::Instance().WriteLine(line); })
    {
    }
    IPackRegist* Receiver() override { return &mgr_; }
    int Start(int online) override { return mgr_.Start(online); }
    void Release() override { mgr_.Release(); }

private:
    DataClock clock_;
    DataMgr mgr_;
};

void LogHandle(const char* what)
{
    // The services are linked in, not loaded: their handle reads as null.
    LogWriter::Instance().WriteLine(std::string(what) + " dll handle: 00000000");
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

CTransactionApp::CTransactionApp(StartUpOptions options) : m_options(std::move(options)) {}

CTransactionApp::~CTransactionApp() { ExitInstance(); }

bool CTransactionApp::Fail(Outcome outcome)
{
    m_outcome = outcome;
    return false;
}

bool CTransactionApp::InitInstance()
{
    platform::InstallFontSubstitutions();
    platform::InstallInputIdleTracker(QApplication::instance());
    QApplication::setApplicationName(QString::fromUtf8(kApplicationTitle));
    QApplication::setOrganizationName(QStringLiteral("Velmora"));

    // The libraries are loaded by absolute path from here, so the override
    // is made canonical before anything asks for it.
    if (!m_options.programDirectory.empty()) {
        std::error_code ec;
        const auto dir = std::filesystem::canonical(m_options.programDirectory, ec);
        if (ec || !std::filesystem::is_directory(dir, ec)) {
            ShowError(QStringLiteral("程序目录不存在：") + QString::fromStdString(m_options.programDirectory));
            return Fail(Outcome::NoProgramDirectory);
        }
        platform::SetProgramDirectoryOverride(dir.string());
    }
    const std::optional<std::string> programDir = platform::ProgramDirectory();
    if (!programDir) {
        ShowError(QStringLiteral("无法确定程序目录。"));
        return Fail(Outcome::NoProgramDirectory);
    }
    // With its trailing slash, as every file name is made from it.
    m_programDirectory = platform::JoinPath(*programDir, "");

    // One copy per installation.
    if (m_instance.Acquire(*programDir, m_lockDirectory) == SingleInstanceLock::Result::AlreadyRunning) {
        ShowError(QStringLiteral("当前程序已经在内存中运行。"));
        return Fail(Outcome::AlreadyRunning);
    }

    // client.ini is read once; a file that cannot be taken whole (unknown or
    // repeated keys, too large) stops the start before any setting is used.
    std::string error;
    const std::optional<platform::IniFile> settings = platform::LoadClientSettings(&error);
    if (!settings) {
        ShowError(QString::fromStdString("client.ini: " + error));
        return Fail(Outcome::SettingsRefused);
    }

    // Local times are the exchange's; the zone is set before any thread of
    // ours exists.
    const std::optional<std::string> zone = platform::ReadTimeZone(*settings, &error);
    if (!zone) {
        ShowError(QString::fromStdString(error));
        return Fail(Outcome::TimeZoneRefused);
    }
    platform::ApplyTimeZone(*zone);
    // Every connection uses the key, so it is settled before any exists.
    const std::optional<FrameKey> key = ReadFrameKey(*settings, &error);
    if (!key) {
        ShowError(QString::fromStdString(error));
        return Fail(Outcome::FrameKeyRefused);
    }
    SetFrameKey(*key);
    // The history files' key, before the data manager opens any of them.
    const std::optional<HistoryKey> historyKey = ReadHistoryKey(*settings, &error);
    if (!historyKey) {
        ShowError(QString::fromStdString(error));
        return Fail(Outcome::HistoryKeyRefused);
    }
    SetHistoryKey(*historyKey);
    const std::string webAddress = settings->Get("web_address").value_or("");

    GlobalClock clock;
    clock.now = &platform::TickCount32;
    clock.lastInput = [](uint32_t* tick) {
        *tick = platform::LastInputTick();
        return true;
    };
    Global* global = Global::Create(std::move(clock));
    if (!global)
        return Fail(Outcome::NoController);

    global->SetProgramDirectory(m_programDirectory);
    std::error_code ec;
    std::filesystem::create_directories(m_programDirectory + "base3", ec);
    // Read once, before any thread of the controller exists.
    global->LoadSettings(m_programDirectory + "base2.dat");
    if (global->Settings().logSet.moduleMask != 0)
        LogWriter::Instance().OpenInProgramDirectory(m_programDirectory, global->Settings().logSet,
                                                     std::time(nullptr));

    global->SetProtocol(std::unique_ptr<IProtocol>(CreateProtocol()));
    LogHandle("Protocol");
    global->SetDataMgr(std::make_unique<AppDataMgr>(m_programDirectory));
    LogHandle("Data manager");
    global->SetLogin(std::unique_ptr<ILogin>(CreateLogin()));
    ILogin* login = global->Login();
    if (!global->Protocol() || !login)
        return Fail(Outcome::NoController);
    login->SetVersion(kVersionMajor, kVersionMinor, kVersionRevision, kVersionBuild);
    login->SetProtocol(global->Protocol());
    LogHandle("Login");
    if (auto* impl = dynamic_cast<LoginImpl*>(login)) {
        if (m_loginHook)
            impl->SetLoginDialogHook(m_loginHook);
        if (m_signHook)
            impl->SetSignDialogHook(m_signHook);
    }

    auto hooks = std::make_unique<BankConnectHooks>();
    const std::string bankError = StartBankSignClient(hooks->Bank());
    if (!bankError.empty()) {
        ShowError(QString::fromStdString(bankError));
        return Fail(Outcome::BankClientRefused);
    }
    BankSignClient* signer = &hooks->Bank();
    global->SetConnectHooks(std::move(hooks));

    if (global->Connect(global->LoginMode(), true) == 0) {
        std::cerr << "velmora: the login was cancelled; the program ends." << std::endl;
        return Fail(Outcome::LoginGivenUp);
    }
    global->SetServerType(kServerType);
    // Trade without an online quote part: the manager serves the local files.
    const int mode = global->LoginMode();
    if (mode == 2 || mode == 6)
        global->RegisterDataMgr(false, false);

    m_frame = std::make_unique<CMainFrame>(*global, m_programDirectory);
    m_frame->SetWebAddress(webAddress);
    m_frame->SetBankSignClient(signer);
    if (!m_frame->Create())
        return Fail(Outcome::FrameFailed);
    m_outcome = Outcome::Running;
    return true;
}

int CTransactionApp::ExitInstance()
{
    if (m_exited)
        return 0;
    m_exited = true;
    // The window's close runs the release step while the windows exist.
    if (m_frame && !m_frame->IsClosed()) {
        m_frame->SetCloseHandler({});
        m_frame->OnClose();
    }
    m_frame.reset();
    if (Global* global = Global::Instance()) {
        // Also when no window was made (the login was given up): threads
        // paused and stopped, connections closed, then the subsystems.
        global->ReleaseBeforeExitMainFrame();
        global->ReleaseSubsystems();
        Global::Destroy();
    }
    LogWriter::Instance().Close();
    platform::SetProgramDirectoryOverride("");
    m_instance.Release();
    return 0;
}

int CTransactionApp::Run()
{
    if (!InitInstance()) {
        ExitInstance();
        return m_outcome == Outcome::LoginGivenUp ? kExitLoginCancelled : 1;
    }
    const int code = QApplication::exec();
    ExitInstance();
    return code;
}

#pragma once
// The application object: its start-up prepares the libraries, refuses a
// second copy of the same installation, makes the controller and its
// subsystems, starts the bank signing client, runs the login and only then
// creates the main window; its exit releases everything in reverse order.
// Construct after the QApplication and destroy before it. UI thread only.
#include "app/SingleInstanceLock.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class CDlgLogin;
class CDlgSign;
class CMainFrame;
class Global;

// The caption of the boxes the program shows in its own name.
extern const char kApplicationTitle[];

// Exit statuses besides 0 (the main window was closed) and 1 (start-up refused).
constexpr int kExitBadArguments = 2;
constexpr int kExitLoginCancelled = 3;

struct StartUpOptions {
    std::string programDirectory; // empty: the executable's directory
};

// Parses the program's arguments (Qt's own already taken out). False with
// *error for an unknown or incomplete argument.
bool ParseStartUpArgs(const std::vector<std::string>& args, StartUpOptions* out, std::string* error);
std::string StartUpUsage();

class CTransactionApp {
public:
    enum class Outcome {
        NotRun,
        NoProgramDirectory,
        AlreadyRunning,
        SettingsRefused,
        TimeZoneRefused,
        FrameKeyRefused,
        HistoryKeyRefused,
        NoController,
        BankClientRefused,
        LoginGivenUp,
        FrameFailed,
        Running, // the main window is up
    };

    explicit CTransactionApp(StartUpOptions options);
    ~CTransactionApp(); // runs ExitInstance when it has not run
    CTransactionApp(const CTransactionApp&) = delete;
    CTransactionApp& operator=(const CTransactionApp&) = delete;

    // The start-up; false ends the program (after ExitInstance).
    bool InitInstance();
    // The exit: the main window's release when it has not run, then the
    // controller and its subsystems, then the log. Idempotent.
    int ExitInstance();
    // InitInstance, the event loop while the main window lives, ExitInstance:
    // the program's exit code.
    int Run();

    Outcome GetOutcome() const { return m_outcome; }
    CMainFrame* MainFrame() const { return m_frame.get(); }
    const std::string& ProgramDirectory() const { return m_programDirectory; }

    // Test seams, passed on to the login service before the login.
    void SetLoginDialogHook(std::function<void(CDlgLogin&)> hook) { m_loginHook = std::move(hook); }
    void SetSignDialogHook(std::function<void(CDlgSign&)> hook) { m_signHook = std::move(hook); }
    // Where the single-instance lock file lives (empty: the runtime directory).
    void SetLockDirectory(std::string dir) { m_lockDirectory = std::move(dir); }

private:
    bool Fail(Outcome outcome);

    StartUpOptions m_options;
    std::string m_programDirectory;
    std::string m_lockDirectory;
    Outcome m_outcome = Outcome::NotRun;
    SingleInstanceLock m_instance;
    std::unique_ptr<CMainFrame> m_frame;
    bool m_exited = false;
    std::function<void(CDlgLogin&)> m_loginHook;
    std::function<void(CDlgSign&)> m_signHook;
};

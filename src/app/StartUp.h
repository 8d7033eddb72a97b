#pragma once
// The program's start-up as far as the client reaches today: the program
// directory, the time zone, the frame key, the controller with its settings
// and log, the protocol and login services, the bank signing client, the
// login with its bank step; then the controller takes the connections over
// (receiving, broadcasting, heartbeats) while an honest notice is shown, and
// releases them in order once it is closed. The main window is not part of
// the build yet. UI thread only; a QApplication must exist.
#include "common/AccountInfo.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

class CDlgLogin;
class Global;
class CDlgSign;
class ILogin;

// The caption of the program's own boxes.
extern const char kApplicationTitle[];

struct StartUpOptions {
    std::string programDirectory; // empty: the executable's directory
};

// Parses the program's arguments (Qt's own already taken out). False with
// *error for an unknown or incomplete argument.
bool ParseStartUpArgs(const std::vector<std::string>& args, StartUpOptions* out, std::string* error);
std::string StartUpUsage();

class StartUp {
public:
    enum class Outcome {
        NotRun,
        NoProgramDirectory,
        TimeZoneRefused,
        FrameKeyRefused,
        NoLoginService,
        BankClientRefused,
        LoginGivenUp,
        LoggedIn,
    };

    explicit StartUp(StartUpOptions options) : m_options(std::move(options)) {}

    // Runs the whole start-up and release; the program's exit code.
    int Run();

    Outcome GetOutcome() const { return m_outcome; }
    // The account record the login service handed over (empty unless logged in).
    const AccountInfo& Account() const { return m_account; }

    // Test seams, passed on to the login service before the login.
    void SetLoginDialogHook(std::function<void(CDlgLogin&)> hook) { m_loginHook = std::move(hook); }
    void SetSignDialogHook(std::function<void(CDlgSign&)> hook) { m_signHook = std::move(hook); }
    // Called once logged in, before anything is released.
    void SetLoggedInHook(std::function<void(ILogin&)> hook) { m_loggedInHook = std::move(hook); }
    // Called once the controller has taken the connections over and its
    // background thread runs.
    void SetHandedOverHook(std::function<void(Global&)> hook) { m_handedOverHook = std::move(hook); }

private:
    int Fail(Outcome outcome);

    StartUpOptions m_options;
    Outcome m_outcome = Outcome::NotRun;
    AccountInfo m_account;
    std::function<void(CDlgLogin&)> m_loginHook;
    std::function<void(CDlgSign&)> m_signHook;
    std::function<void(ILogin&)> m_loggedInHook;
    std::function<void(Global&)> m_handedOverHook;
};

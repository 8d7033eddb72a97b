// exchange-sim: the test exchange as a program. Serves until SIGINT or SIGTERM.
#include "CommandLine.h"
#include "ExchangeSim.h"
#include "bank/BankAuthService.h"

#include "net/FrameKey.h"
#include "platform/IniFile.h"
#include "platform/TextCodec.h"
#include "platform/TimeZoneSetting.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <iostream>
#include <mutex>
#include <pthread.h>

namespace {

// LogLine is handed to both the exchange and the bank service, which serves from threads of its
// own, so one lock is shared to keep lines from mixing on stderr.
std::mutex g_logMutex;

void LogLine(const std::string& line)
{
    const auto now = std::chrono::system_clock::now();
    const time_t t = std::chrono::system_clock::to_time_t(now);
    // The remainder keeps only the part below a second: 1700000000123 ms since the epoch gives
    // 123, printed as ".123".
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm tm{};
    // The _r form fills the caller's own tm; localtime's shared static buffer could be overwritten
    // by another logging thread, as the lock is taken only for the output. Two lines may therefore
    // appear slightly out of stamp order.
    localtime_r(&t, &tm);
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%02d:%02d:%02d.%03d", tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(ms));
    std::lock_guard lock(g_logMutex);
    std::cerr << stamp << ' ' << line << '\n';
}

} // namespace

int main(int argc, char** argv)
{
    exsim::ProgramOptions options;
    std::string error;
    // Exit status 2 means bad arguments or settings, 1 means a service failed to start.
    if (!exsim::ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc), &options, &error)) {
        std::cerr << "exchange-sim: " << error << "\n" << exsim::CommandLineHelp();
        return 2;
    }
    if (options.help) {
        std::cout << exsim::CommandLineHelp();
        return 0;
    }

    // The frame key and the time zone of the client's settings: the same
    // file and option, the same defaults. The zone is set before any thread.
    std::optional<platform::IniFile> ini;
    if (options.settingsFile.empty()) {
        if (!(ini = platform::LoadClientSettings(&error)))
            error = "client.ini: " + error;
    } else if (!(ini = platform::IniFile::LoadStrict(options.settingsFile, platform::kClientSettingsKeys, &error))) {
        error = options.settingsFile + ": " + error;
    }
    std::optional<FrameKey> key;
    std::optional<std::string> zone;
    // Each step runs only if the one before it succeeded, so error still holds the first failure.
    // An empty zone then stands for any of the three failing, and a set zone guarantees that key
    // is set too, which the dereferences below rely on.
    if (ini && (key = ReadFrameKey(*ini, &error)))
        zone = platform::ReadTimeZone(*ini, &error);
    if (!zone) {
        std::cerr << "exchange-sim: " << error << "\n";
        return 2;
    }
    platform::ApplyTimeZone(*zone);
    options.sim.frameKey = *key;
    if (!options.quiet)
        options.sim.log = LogLine;

    // Signals are taken by sigwait below; the server thread inherits the mask.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    // This must precede sim.Start: a thread created earlier would leave the signals unblocked, and
    // their default action would end the process without the orderly stop at the end.
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    exsim::ExchangeSim sim;
    // Orders and cancels are signed with the demo user's certificate.
    if (!options.bankCertDir.empty())
        options.sim.signerCertFiles = {options.bankCertDir + "/user.crt"};
    if (!sim.Start(options.sim, &error)) {
        std::cerr << "exchange-sim: " << error << "\n";
        return 1;
    }
    // These settings need a started sim but are made before the ports are printed, so a client
    // that waits for that line meets them already in force. A zero option leaves the sim's own
    // default.
    for (auto s : {exsim::Service::Quote, exsim::Service::Trade}) {
        if (options.answerDelayMs > 0)
            sim.SetAnswerDelay(s, std::chrono::milliseconds(options.answerDelayMs));
        if (options.splitWrites > 0)
            sim.SplitWrites(s, options.splitWrites);
        if (options.fragmentSize > 0)
            sim.SetMaxFragmentBody(s, options.fragmentSize);
        if (options.refuseHello)
            sim.SetHelloMode(s, options.helloMode, 1, platform::Utf8ToGbk("服务器拒绝连接"));
    }
    if (options.refuseLogin)
        sim.RefuseLogins(exsim::kErrLoginRefused, platform::Utf8ToGbk("登录被拒绝"));
    exchange::BankAuthService bank;
    if (!options.bankCertDir.empty()) {
        exchange::BankAuthConfig config = exchange::BankAuthConfigFromCertDir(options.bankCertDir);
        // Port 0 asks for an ephemeral port, so the address printed later comes from the running
        // service and not from the options.
        config.port = static_cast<uint16_t>(options.bankPort);
        if (!options.quiet)
            config.log = LogLine;
        if (!bank.Start(config, &error)) {
            std::cerr << "exchange-sim: bank service: " << error << "\n";
            // The exchange is already running here and is stopped before leaving.
            sim.Stop();
            return 1;
        }
    }

    // std::endl flushes, so a script reading the ports through a pipe gets them at once, although
    // the program then blocks.
    std::cout << "exchange-sim ports quote=" << sim.QuotePort() << " trade=" << sim.TradePort() << std::endl;
    if (!options.bankCertDir.empty())
        std::cout << "bank service https://" << bank.HostAndPort() << "/AuthServlet/AuthServlet" << std::endl;
    std::cout << "market " << sim.GetMarket().Code() << " with " << sim.GetMarket().Count()
              << " commodities, seed " << options.sim.market.seed << std::endl;
    if (options.demoAccounts) {
        for (const auto& a : options.sim.accounts)
            std::cout << "demo account " << a.account << " password " << a.password
                      << ((a.rights & exsim::kAgreementRight) ? "" : " (user agreement not yet signed)") << std::endl;
    } else {
        std::cout << options.sim.accounts.size() << " trading accounts" << std::endl;
    }

    int received = 0;
    // A signal that arrived during startup stayed pending because it was blocked; sigwait then
    // returns immediately.
    sigwait(&signals, &received);
    std::cout << "exchange-sim stopping" << std::endl;
    // This runs even without a certificate directory, so Stop has to accept a service that was
    // never started.
    bank.Stop();
    sim.Stop();
    return 0;
}

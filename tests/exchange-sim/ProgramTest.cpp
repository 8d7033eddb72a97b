// The exchange-sim program: prints its ports on one line, serves under the
// frame key of the given client settings, and stops cleanly on a signal.
#include "SimClient.h"
#include "support/ScratchDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <cstdio>
#include <fstream>
#include <spawn.h>
#include <sys/wait.h>

// POSIX leaves it to the program to declare environ. Start passes it to posix_spawn, so the child
// gets this process's environment.
extern char** environ;

namespace {

// Owns one child process and the read end of its standard output. A positive pid means a child not
// yet reaped, so code that waits for it must set pid back to -1, or the destructor would signal
// and wait for a number that may by then belong to another process.
struct Program {
    pid_t pid = -1;
    FILE* out = nullptr;
    ~Program()
    {
        // The check matters beyond tidiness: kill with -1 signals every process the user may
        // signal. SIGKILL cannot be caught, so the wait after it ends even when the program hangs.
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        if (out)
            fclose(out);
    }
    // Takes args by value because it puts the program name in front and lends out pointers into
    // the strings. True means only that the child was spawned: a program that rejects its
    // arguments still returns true here and shows the refusal by its exit status.
    bool Start(std::vector<std::string> args)
    {
        int fds[2];
        if (pipe(fds) != 0)
            return false;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The child's standard output becomes the write end of the pipe. Its standard error is
        // left alone, so messages there never reach Line.
        posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        args.insert(args.begin(), EXCHANGE_SIM_PROGRAM);
        std::vector<char*> argv;
        // argv points into the strings of args, so the program name has to be inserted before this
        // loop and args must not change after it.
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        const int rc = posix_spawn(&pid, EXCHANGE_SIM_PROGRAM, &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        // The parent must drop its copy of the write end. While any writer is open the pipe has no
        // end of file, and Line would wait forever on a program that exits without printing.
        close(fds[1]);
        out = fdopen(fds[0], "r");
        return rc == 0;
    }
    // Blocks until a line or the end of the output. The newline is kept, so a blank line comes
    // back as "\n" and an empty string means end of file (or a read error). A line longer than 511
    // characters arrives in pieces.
    std::string Line()
    {
        char buf[512];
        return fgets(buf, sizeof buf, out) ? std::string(buf) : std::string();
    }
    // The exit status after the signal, or -1.
    int Stop(int signal)
    {
        kill(pid, signal);
        int status = 0;
        waitpid(pid, &status, 0);
        pid = -1;
        // A child killed by the signal itself did not exit, so it yields -1. A result of 0
        // therefore shows that the program caught the signal and ended on its own.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

// The same sixteen bytes that the first test writes as hex text under frame_key, so that its
// client and the program use one key.
const FrameKey kKey = {0xa0, 0xa1, 0xa2, 0xa3, 0xa4, 0xa5, 0xa6, 0xa7, 0xa8, 0xa9, 0xaa, 0xab, 0xac, 0xad, 0xae, 0xaf};

std::string WriteSettings(const std::string& name, const std::string& text)
{
    const std::string path = ::testing::TempDir() + name;
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before a program is started on it.
    std::ofstream(path) << text;
    return path;
}

TEST(Program, PrintsPortsServesUnderTheSettingsKeyAndStopsOnSignals)
{
    const std::string settings = WriteSettings("sim-client.ini", "frame_key = a0a1a2a3a4a5a6a7a8a9aaabacadaeaf\n");
    for (int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        Program p;
        ASSERT_TRUE(p.Start({"--quiet", "--always-open", "--settings", settings})); // as the demo starts it
        const std::string ports = p.Line();
        unsigned quote = 0, trade = 0;
        // The ports line has to be the first output. sscanf returns 2 only when the fixed text
        // matched and both numbers were read.
        ASSERT_EQ(std::sscanf(ports.c_str(), "exchange-sim ports quote=%u trade=%u", &quote, &trade), 2) << ports;
        std::string rest;
        // Stops at the line naming the second account, because asking a running program for one
        // more line could block. That last line is not added to rest, and end of file ends the
        // loop too.
        for (std::string l = p.Line(); !l.empty() && l.find("10000002") == std::string::npos; l = p.Line())
            rest += l;
        EXPECT_NE(rest.find("demo account 10000001 password 888888"), std::string::npos) << rest;

        for (unsigned port : {quote, trade}) {
            simtest::SimClient c(kKey);
            ASSERT_TRUE(c.Connect(static_cast<uint16_t>(port)));
            // Both ports get login type 5 here. Only the command of the reply is checked, not
            // whether the login type suits the port.
            ASSERT_TRUE(c.SendHello(5));
            const auto reply = c.Next();
            ASSERT_TRUE(reply);
            EXPECT_EQ(reply->command, 1);
        }
        EXPECT_EQ(p.Stop(signal), 0);
    }
}

TEST(Program, RefusesAMalformedFrameKeyOrTimeZoneAndABadFlag)
{
    const std::string settings = WriteSettings("sim-bad.ini", "frame_key = 1234\n");
    const std::string zone = WriteSettings("sim-bad-zone.ini", "time_zone =\n");
    for (const auto& args : {std::vector<std::string>{"--settings", settings},
                             std::vector<std::string>{"--settings", zone},
                             std::vector<std::string>{"--commodities", "0"}}) {
        Program p;
        ASSERT_TRUE(p.Start(args));
        EXPECT_EQ(p.Line(), "");
        int status = 0;
        // Waits without sending a signal, unlike Stop, since the program has to end by itself for
        // its own exit status to be seen.
        waitpid(p.pid, &status, 0);
        p.pid = -1;
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 2);
    }
}

TEST(Program, ServesTheBankServiceWithAGeneratedCertificateSet)
{
    const testsupport::ScratchDir scratch("sim-bank-certs"); // parallel runs never share one
    ASSERT_TRUE(scratch.Ok());
    const std::string dir = (scratch / "certs").string();
    const std::string make = std::string("bash ") + MAKE_DEMO_CERTS + " " + dir + " >/dev/null 2>&1";
    ASSERT_EQ(std::system(make.c_str()), 0);
    Program p;
    ASSERT_TRUE(p.Start({"--quiet", "--bank-certs", dir}));
    ASSERT_NE(p.Line().find("exchange-sim ports"), std::string::npos);
    unsigned port = 0;
    // The bank line follows the ports line, so the order of these two reads matters.
    const std::string bank = p.Line();
    ASSERT_EQ(std::sscanf(bank.c_str(), "bank service https://127.0.0.1:%u/AuthServlet/AuthServlet", &port), 1) << bank;
    simtest::SimClient c(kKey);
    // Only the TCP connection is tried. No TLS handshake takes place and no frame is sent, so the
    // key plays no part.
    EXPECT_TRUE(c.Connect(static_cast<uint16_t>(port))); // listening on loopback
    EXPECT_EQ(p.Stop(SIGTERM), 0);
}

TEST(Program, RefusesAMissingBankCertificateSet)
{
    Program p;
    ASSERT_TRUE(p.Start({"--quiet", "--bank-certs", ::testing::TempDir() + "no-such-cert-dir"}));
    EXPECT_EQ(p.Line(), ""); // no ports line: it never served
    int status = 0;
    waitpid(p.pid, &status, 0);
    p.pid = -1;
    ASSERT_TRUE(WIFEXITED(status));
    // A missing certificate directory ends with 1, while the bad settings and flags of the earlier
    // test end with 2.
    EXPECT_EQ(WEXITSTATUS(status), 1);
}

} // namespace

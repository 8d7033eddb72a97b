// The demo setup's files as the client reads them back.
#include "DemoSetup.h"

#include "login/BankSignSettings.h"
#include "login/LoginConfig.h"
#include "platform/IniFile.h"
#include "support/ScratchDir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <unistd.h>

namespace {

// Writes the settings once and reads both files back through the client's own readers, so a name
// or format changed on one side alone fails here.
TEST(DemoSetup, WritesWhatTheLoginAndTheBankClientRead)
{
    const testsupport::ScratchDir scratch("demo-setup");
    ASSERT_TRUE(scratch.Ok());
    const std::string dir = scratch.Str();

    demosetup::DemoSetupOptions options;
    std::string error;
    ASSERT_TRUE(demosetup::ParseDemoSetupArgs(
        {"--dir", dir, "--quote-port", "4001", "--trade-port", "4002", "--bank-port", "4443", "--account", "10000001"},
        &options, &error))
        << error;
    ASSERT_TRUE(demosetup::WriteDemoSettings(options, &error)) << error;

    LoginConfig config;
    config.SetPath(dir + "/base1.dat");
    ASSERT_EQ(config.Load(), 1);
    EXPECT_EQ(config.remember, 1);
    EXPECT_EQ(config.account, "10000001");
    // The sizes are asserted before the first entries are read, since indexing an empty list would
    // be undefined.
    const auto quote = config.GetQuoteServers();
    const auto trade = config.GetTradeServers();
    ASSERT_EQ(quote.size(), 1u);
    ASSERT_EQ(trade.size(), 1u);
    EXPECT_STREQ(quote[0].host, "127.0.0.1");
    EXPECT_EQ(quote[0].port, 4001);
    EXPECT_EQ(trade[0].port, 4002);

    const auto ini = platform::IniFile::Load(dir + "/client.ini", &error);
    ASSERT_TRUE(ini) << error;
    // The directory is handed over as well, because the certificate path expected below lies
    // inside it.
    const auto bank = BankSignSettingsFrom(*ini, dir, &error);
    ASSERT_TRUE(bank) << error;
    EXPECT_EQ(bank->authServletUrl, "https://127.0.0.1:4443/AuthServlet/AuthServlet");
    EXPECT_EQ(bank->http.caFile, dir + "/ca.crt");
}

// Runs the setup three times in one directory: the two key-only runs must each write a different
// key, and the full run after them must leave the second one alone.
TEST(DemoSetup, TheDemoHasItsOwnFrameKeyAndTheFullSetupKeepsIt)
{
    const testsupport::ScratchDir scratch("demo-key");
    ASSERT_TRUE(scratch.Ok());
    const std::string dir = scratch.Str();
    std::string error;
    demosetup::DemoSetupOptions keyOnly;
    ASSERT_TRUE(demosetup::ParseDemoSetupArgs({"--dir", dir, "--new-frame-key"}, &keyOnly, &error)) << error;
    std::string keys[2];
    for (std::string& key : keys) {
        ASSERT_TRUE(demosetup::RunDemoSetup(keyOnly, &error)) << error;
        const auto ini = platform::IniFile::LoadStrict(dir + "/client.ini", platform::kClientSettingsKeys, &error);
        ASSERT_TRUE(ini) << error;
        key = ini->Get("frame_key").value_or("");
        // The stored text has to parse as hex into these 16 bytes.
        unsigned char bytes[16];
        EXPECT_TRUE(platform::ParseHexBytes(key, bytes, sizeof bytes)) << key;
    }
    EXPECT_NE(keys[0], keys[1]); // fresh each time, never the published default

    // Neither a new key nor an account is asked for here, and the arguments must still be
    // accepted.
    demosetup::DemoSetupOptions full;
    ASSERT_TRUE(demosetup::ParseDemoSetupArgs(
        {"--dir", dir, "--quote-port", "4001", "--trade-port", "4002", "--bank-port", "4443"}, &full, &error));
    ASSERT_TRUE(demosetup::RunDemoSetup(full, &error)) << error;
    const auto ini = platform::IniFile::LoadStrict(dir + "/client.ini", platform::kClientSettingsKeys, &error);
    ASSERT_TRUE(ini) << error;
    // Compared with the second key, the one in the file when the full setup began; a regenerated
    // key or the first one would fail.
    EXPECT_EQ(ini->Get("frame_key").value_or(""), keys[1]);
    EXPECT_EQ(ini->Get("auth_servlet_host").value_or(""), "127.0.0.1:4443");
}

// Only the parser is called, so no setup is written for the directories named in the rows.
TEST(DemoSetup, RefusesIncompleteOrMalformedArguments)
{
    // Among the rows, 70000 exceeds the 65535 a port can hold, 40x1 only starts like a number,
    // --bank-port lacks its value, and --verbose is refused although it has one.
    const std::vector<std::vector<std::string>> cases = {
        {"--quote-port", "4001", "--trade-port", "4002"},             // no directory
        {"--dir", "/tmp/x", "--quote-port", "4001"},                  // no trade port
        {"--dir", "/tmp/x", "--quote-port", "0", "--trade-port", "1"}, // port 0
        {"--dir", "/tmp/x", "--quote-port", "70000", "--trade-port", "1"},
        {"--dir", "/tmp/x", "--quote-port", "40x1", "--trade-port", "1"},
        {"--dir", "/tmp/x", "--quote-port", "1", "--trade-port", "1", "--bank-port"},
        {"--dir", "/tmp/x", "--quote-port", "1", "--trade-port", "1", "--verbose", "1"},
        {"--dir", "/tmp/x", "--new-frame-key", "--quote-port", "1"}, // the key alone, or the whole setup
        {"--new-frame-key"},
    };
    for (const auto& args : cases) {
        // Fresh for each row, so an error text left by an earlier row cannot satisfy the check for
        // a message.
        demosetup::DemoSetupOptions options;
        std::string error;
        EXPECT_FALSE(demosetup::ParseDemoSetupArgs(args, &options, &error)) << args.back();
        EXPECT_FALSE(error.empty());
    }
}

} // namespace

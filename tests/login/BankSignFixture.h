/*
 * Sets up, for each test, a scratch directory that acts as the program directory, and in it the
 * files that the client and the bank service read. The helpers write those files and build local
 * times. The steps depend on each other: certificates come before the service, and the service
 * before client.ini, which needs its port. Tests start the client themselves, so they can change a
 * file first.
 */
#pragma once
// A program directory with the two stand-in libraries, a fresh certificate
// set and banksafecfg.ini, and the test bank's HTTPS service on 127.0.0.1.
#include "login/BankSignClient.h"

#include "BankAuthService.h"
#include "TestPki.h"
#include "banksafe/BankLibraryApi.h"
#include "platform/ProgramDirectory.h"
#include "support/ScratchDir.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

// 2030-12-31 04:00 UTC is 12:00 on 31 December in the tests' zone (UTC+8).
constexpr time_t kUserExpiry = 1924920000;

inline time_t Local(int year, int month, int day, int hour, int minute, int second)
{
    struct tm tm {};
    // struct tm counts years from 1900 and months from 0, so 2030 and 12 become 130 and 11. With
    // tm_isdst at -1, mktime works out daylight saving from the process's time zone.
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    tm.tm_isdst = -1;
    return mktime(&tm);
}

inline void WriteText(const fs::path& path, const std::string& text)
{
    // The temporary stream closes at the end of the statement, so the text is written out before
    // the caller goes on.
    std::ofstream(path, std::ios::trunc) << text;
}

class BankSignClientTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        scratch_ = std::make_unique<testsupport::ScratchDir>("bank");
        ASSERT_TRUE(scratch_->Ok());
        dir_ = scratch_->Path();
        std::string error;
        TestPkiOptions pki;
        pki.userNotAfter = kUserExpiry;
        ASSERT_TRUE(WriteTestPki(dir_.string(), pki, &error)) << error;
        fs::copy_file(BANKSAFE_LIBRARY, dir_ / BANKSAFE_LIBRARY_FILE);
        fs::copy_file(HTTPDLL_LIBRARY, dir_ / HTTPDLL_LIBRARY_FILE);
        WriteBankConfig("user");
        platform::SetProgramDirectoryOverride(dir_.string());

        exchange::BankAuthConfig bank;
        bank.serverCertFile = (dir_ / "server.crt").string();
        bank.serverKeyFile = (dir_ / "server.key").string();
        bank.bankKeyFile = (dir_ / "bank.key").string();
        bank.userCertFiles = {(dir_ / "user.crt").string()};
        bank.refusedIdentities = {"999999"};
        ASSERT_TRUE(bank_.Start(bank, &error)) << error;
        WriteClientIni("ca.crt", "");
    }

    void TearDown() override
    {
        // The client goes before the service and the directory it works with.
        client_.Release();
        bank_.Stop();
        platform::SetProgramDirectoryOverride("");
        scratch_.reset();
    }

    // Certificates named relative to the configuration file.
    void WriteBankConfig(const std::string& who) const
    {
        WriteText(dir_ / "banksafecfg.ini", "# demo certificate set\n[cert]\ncert_file = " + who
                                                + ".crt\nkey_file = " + who + ".key\nbank_cert_file = bank.crt\n");
    }

    void WriteClientIni(const std::string& caFile, const std::string& extra) const
    {
        WriteText(dir_ / "client.ini", "auth_servlet_host = " + bank_.HostAndPort() + "\nauth_ca_file = " + caFile
                                           + "\nauth_connect_timeout_ms = 2000\nauth_timeout_ms = 5000\n" + extra);
    }

    void StartClient()
    {
        // A failed ASSERT leaves only this helper, so the calling test continues with a client
        // that has not started.
        ASSERT_EQ(StartBankSignClient(client_), "") << client_.StartError();
    }

    std::unique_ptr<testsupport::ScratchDir> scratch_;
    fs::path dir_;
    exchange::BankAuthService bank_;
    BankSignClient client_;
};

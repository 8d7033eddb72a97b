#pragma once
// A program directory for the bank signing client: a fresh certificate set,
// the two stand-in libraries and banksafecfg.ini with the user's key, so
// orders are signed for real and the test exchange can verify them with
// user.crt.
#include "banksafe/BankLibraryApi.h"
#include "login/BankSignClient.h"
#include "login/TestPki.h"
#include "platform/ProgramDirectory.h"
#include "support/ScratchDir.h"

#include <filesystem>
#include <fstream>
#include <string>

namespace oetest {

// Empty when the client is ready; otherwise why not.
inline std::string StartSigning(const std::filesystem::path& dir, BankSignClient& bank)
{
    std::string error;
    if (!WriteTestPki(dir.string(), TestPkiOptions{}, &error))
        return error;
    std::filesystem::copy_file(BANKSAFE_LIBRARY, dir / BANKSAFE_LIBRARY_FILE);
    std::filesystem::copy_file(HTTPDLL_LIBRARY, dir / HTTPDLL_LIBRARY_FILE);
    std::ofstream(dir / "banksafecfg.ini")
        << "[cert]\ncert_file = user.crt\nkey_file = user.key\nbank_cert_file = bank.crt\n";
    // The login with the bank is not part of these tests: no service behind the address.
    std::ofstream(dir / "client.ini") << "auth_servlet_host = 127.0.0.1:9\nauth_ca_file = ca.crt\n";
    platform::SetProgramDirectoryOverride(dir.string());
    const std::string message = StartBankSignClient(bank);
    return message.empty() ? message : message + " (" + bank.StartError() + ")";
}

} // namespace oetest

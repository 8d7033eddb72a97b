#pragma once
// The trading accounts the exchange knows: from the command line
// ("account:password[:rights[:name]]"), from a small file with one such entry
// a line ('#' starts a comment), or the built-in demo accounts.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace exsim {

inline constexpr int64_t kAgreementRight = 4;

struct Account {
    std::string account;  // typed at login; also the fund account
    std::string password;
    int64_t rights = 7;   // client_rights; without bit 4 the client asks for the agreement
    std::string nameUtf8 = "演示客户";
    double balance = 1000000.00;
};

// nullopt when the entry is malformed (empty account or password, bad rights).
std::optional<Account> ParseAccountEntry(const std::string& entry);
// Every entry of the file; *error names the first bad line or an unreadable file.
std::optional<std::vector<Account>> LoadAccountFile(const std::string& path, std::string* error);

// The demo accounts: 10000001 with the agreement right, 10000002 without it.
std::vector<Account> DemoAccounts();
inline constexpr const char* kDemoPassword = "888888";

} // namespace exsim

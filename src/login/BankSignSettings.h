#pragma once
// The bank signing client's settings in client.ini:
//   auth_servlet_host        host[:port] of the bank's authentication service
//                            (default 127.0.0.1); the address is always
//                            https://<host>/AuthServlet/AuthServlet
//   auth_ca_file             PEM CA bundle for that service (default: the
//                            system store); relative to the program directory
//   auth_connect_timeout_ms  default 5000
//   auth_timeout_ms          whole request, default 15000
#include "login/HttpModule.h"

#include <optional>
#include <string>

namespace platform {
class IniFile;
}

struct BankSignSettings {
    std::string authServletUrl = "https://127.0.0.1/AuthServlet/AuthServlet";
    HttpOptions http;
};

// nullopt and *error when an entry is malformed.
std::optional<BankSignSettings> BankSignSettingsFrom(const platform::IniFile& ini, const std::string& programDir,
                                                     std::string* error);
// From client.ini in the program directory.
std::optional<BankSignSettings> LoadBankSignSettings(std::string* error);

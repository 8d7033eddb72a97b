#include "login/BankSignSettings.h"

#include "platform/IniFile.h"
#include "platform/ProgramDirectory.h"

#include <charconv>

namespace {

bool ValidHost(const std::string& host)
{
    if (host.empty())
        return false;
    for (char c : host) {
        const auto u = static_cast<unsigned char>(c);
        if (u <= ' ' || u >= 0x7F || c == '/' || c == '?' || c == '#' || c == '@' || c == '\\')
            return false;
    }
    return true;
}

bool ReadMs(const platform::IniFile& ini, const char* key, long* out, std::string* error)
{
    const auto text = ini.Get(key);
    if (!text)
        return true;
    long value = 0;
    const char* end = text->data() + text->size();
    const auto [p, ec] = std::from_chars(text->data(), end, value);
    if (ec != std::errc() || p != end || value <= 0 || value > 600000) {
        *error = std::string("client.ini: ") + key + " must be a number of milliseconds (1 to 600000)";
        return false;
    }
    *out = value;
    return true;
}

} // namespace

std::optional<BankSignSettings> BankSignSettingsFrom(const platform::IniFile& ini, const std::string& programDir,
                                                     std::string* error)
{
    BankSignSettings settings;
    if (const auto host = ini.Get("auth_servlet_host")) {
        if (!ValidHost(*host)) {
            *error = "client.ini: auth_servlet_host must be a host name or address with an optional :port";
            return std::nullopt;
        }
        settings.authServletUrl = "https://" + *host + "/AuthServlet/AuthServlet";
    }
    if (const auto ca = ini.Get("auth_ca_file"); ca && !ca->empty())
        settings.http.caFile = (*ca)[0] == '/' ? *ca : platform::JoinPath(programDir, *ca);
    if (!ReadMs(ini, "auth_connect_timeout_ms", &settings.http.connectTimeoutMs, error)
        || !ReadMs(ini, "auth_timeout_ms", &settings.http.totalTimeoutMs, error))
        return std::nullopt;
    return settings;
}

std::optional<BankSignSettings> LoadBankSignSettings(std::string* error)
{
    const auto dir = platform::ProgramDirectory();
    if (!dir) {
        *error = "the program directory cannot be determined";
        return std::nullopt;
    }
    const auto ini = platform::LoadClientSettings(error);
    if (!ini)
        return std::nullopt;
    return BankSignSettingsFrom(*ini, *dir, error);
}

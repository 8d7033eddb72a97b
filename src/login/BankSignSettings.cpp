/*
 * Turns the entries of client.ini into the bank client's settings and refuses malformed ones.
 * LoadBankSignSettings finds the program directory and the file, then BankSignSettingsFrom checks
 * each entry and fills a local copy that starts from the defaults. The first bad entry ends the
 * work with an error text and no settings, so a caller never receives a half-filled set.
 */
#include "login/BankSignSettings.h"

#include "platform/IniFile.h"
#include "platform/ProgramDirectory.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <charconv>
#include <string_view>

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A DNS name or dotted IPv4 address: labels of letters, digits and '-'
// (not at either end), 1 to 63 characters, at most 253 in all.
bool ValidHostName(std::string_view host)
{
    if (host.empty() || host.size() > 253)
        return false;
    // Length of the current label. A dot or the end of the text with a length of 0 means an empty
    // label, which rejects "a..b", ".a" and "a.".
    size_t label = 0;
    for (size_t i = 0; i < host.size(); ++i) {
        const char c = host[i];
        if (c == '.') {
            // The length is tested first, so host[i - 1] is read only when a character precedes
            // the dot.
            if (label == 0 || host[i - 1] == '-')
                return false;
            label = 0;
            continue;
        }
        const bool alnum = IsDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        // A hyphen needs a character before it in its label; one at the label's end is caught at
        // the next dot or after the loop.
        if (!alnum && !(c == '-' && label > 0))
            return false;
        if (++label > 63)
            return false;
    }
    return label > 0 && host.back() != '-';
}

// host, host:port, [IPv6] or [IPv6]:port, with the port 1 to 65535 and
// nothing else: the text goes into the bank's address as it is.
bool ValidHost(const std::string& text)
{
    std::string_view rest(text);
    if (!rest.empty() && rest.front() == '[') {
        const size_t close = rest.find(']');
        if (close == std::string_view::npos)
            return false;
        // inet_pton needs a terminated string, which a view into the text is not. For "[::1]:8443"
        // the inner text is "::1" and ":8443" remains for the port check.
        const std::string inner(rest.substr(1, close - 1));
        in6_addr addr {};
        if (inner.empty() || inet_pton(AF_INET6, inner.c_str(), &addr) != 1)
            return false;
        rest.remove_prefix(close + 1);
        if (rest.empty())
            return true;
        if (rest.front() != ':')
            return false;
    } else {
        // An IPv6 address without brackets fails here: in "::1" the first colon stands at 0 and
        // leaves an empty name.
        const size_t colon = rest.find(':');
        if (!ValidHostName(rest.substr(0, colon)))
            return false;
        if (colon == std::string_view::npos)
            return true;
        rest.remove_prefix(colon);
    }
    rest.remove_prefix(1); // the ':'
    // At most five digits keeps the sum below 100000, so it cannot overflow before the range
    // check. Port 0 and leading zeros are refused by their first character.
    if (rest.empty() || rest.size() > 5 || rest.front() == '0')
        return false;
    unsigned port = 0;
    for (char c : rest) {
        // Also stops a path after the port: "443/x" fails at the slash.
        if (!IsDigit(c))
            return false;
        port = port * 10 + static_cast<unsigned>(c - '0');
    }
    return port >= 1 && port <= 65535;
}

// A missing key is no error and leaves the default in *out.
bool ReadMs(const platform::IniFile& ini, const char* key, long* out, std::string* error)
{
    const auto text = ini.Get(key);
    if (!text)
        return true;
    long value = 0;
    const char* end = text->data() + text->size();
    const auto [p, ec] = std::from_chars(text->data(), end, value);
    // The whole text must be the number: "5000ms" stops before the end, and an empty or too large
    // value sets ec.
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
            *error = "client.ini: auth_servlet_host must be a host name or address with an optional :port (1 to "
                     "65535) and nothing else";
            return std::nullopt;
        }
        settings.authServletUrl = "https://" + *host + "/AuthServlet/AuthServlet";
    }
    // An empty entry counts as absent and keeps the default. A path that starts with '/' is used
    // as it stands.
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
    std::string why;
    const auto ini = platform::LoadClientSettings(&why);
    if (!ini) {
        *error = "client.ini: " + why;
        return std::nullopt;
    }
    return BankSignSettingsFrom(*ini, *dir, error);
}

#pragma once
// A small reader of "key = value" settings files such as client.ini. Lines
// starting with '#' or ';' are comments and "[section]" lines are ignored:
// keys are one flat name space. A missing file reads as empty, so every key
// takes its built-in default.
#include <array>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace platform {

class IniFile {
public:
    IniFile() = default;

    // nullopt (and *error set) only when the file exists but cannot be read.
    static std::optional<IniFile> Load(const std::string& path, std::string* error);
    static IniFile Parse(const std::string& text);
    // Parse, refusing what would silently fall back to a default: a line
    // that is not "key = value", a key not in `known`, a key given twice.
    // *error names the line or the key.
    static std::optional<IniFile> ParseStrict(const std::string& text, std::span<const std::string_view> known,
                                              std::string* error);
    // Load of a strict settings file: a regular file of at most
    // kMaxSettingsFileSize bytes, read with ParseStrict. A missing file
    // reads as empty. *error names the file for a file fault, the line or
    // key for a text fault.
    static std::optional<IniFile> LoadStrict(const std::string& path, std::span<const std::string_view> known,
                                             std::string* error);

    std::optional<std::string> Get(const std::string& key) const;
    void Set(const std::string& key, const std::string& value) { values_[key] = value; }

private:
    std::map<std::string, std::string> values_;
};

inline constexpr size_t kMaxSettingsFileSize = 64 * 1024;

// Every key client.ini may hold. A key the program does not know is a
// mistake (a mistyped frame_key would fall back to the published default
// key), so it stops start-up: a new setting is added here.
inline constexpr std::array<std::string_view, 8> kClientSettingsKeys = {
    "frame_key",               // the frame cipher's key, 32 hex digits
    "auth_servlet_host",       // the bank's authentication service, host[:port]
    "auth_ca_file",            // the CA that service's certificate must chain to
    "auth_connect_timeout_ms", // bank connection time-outs
    "auth_timeout_ms",
    "time_zone",               // the exchange's time zone
    "history_key",             // the key of the history files
    "web_address",             // the exchange's web page, http or https
};

// client.ini in the program directory, strict (LoadStrict with
// kClientSettingsKeys); *error says why when nullopt (callers put
// "client.ini: " before it).
std::optional<IniFile> LoadClientSettings(std::string* error);

// Parses exactly 2*N hex digits into N bytes; false on any other text.
bool ParseHexBytes(const std::string& text, unsigned char* out, size_t n);

} // namespace platform

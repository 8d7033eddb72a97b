#pragma once
// A small reader of "key = value" settings files such as client.ini. Lines
// starting with '#' or ';' are comments and "[section]" lines are ignored:
// keys are one flat name space. A missing file reads as empty, so every key
// takes its built-in default.
#include <map>
#include <optional>
#include <string>

namespace platform {

class IniFile {
public:
    IniFile() = default;

    // nullopt (and *error set) only when the file exists but cannot be read.
    static std::optional<IniFile> Load(const std::string& path, std::string* error);
    static IniFile Parse(const std::string& text);

    std::optional<std::string> Get(const std::string& key) const;
    void Set(const std::string& key, const std::string& value) { values_[key] = value; }

private:
    std::map<std::string, std::string> values_;
};

// client.ini in the program directory; *error says why when nullopt.
std::optional<IniFile> LoadClientSettings(std::string* error);

// Parses exactly 2*N hex digits into N bytes; false on any other text.
bool ParseHexBytes(const std::string& text, unsigned char* out, size_t n);

} // namespace platform

#include "platform/IniFile.h"

#include "platform/ProgramDirectory.h"

#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace platform {
namespace {

std::string Trim(const std::string& s)
{
    const auto b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos)
        return {};
    const auto e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

IniFile IniFile::Parse(const std::string& text)
{
    IniFile ini;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        const std::string t = Trim(line);
        if (t.empty() || t[0] == '#' || t[0] == ';' || t[0] == '[')
            continue;
        const auto eq = t.find('=');
        if (eq == std::string::npos)
            continue;
        ini.values_[Trim(t.substr(0, eq))] = Trim(t.substr(eq + 1));
    }
    return ini;
}

std::optional<IniFile> IniFile::Load(const std::string& path, std::string* error)
{
    struct stat st {};
    if (stat(path.c_str(), &st) != 0)
        return IniFile{};
    std::ifstream f(path, std::ios::binary);
    if (!f) {
        if (error)
            *error = "cannot read " + path;
        return std::nullopt;
    }
    std::ostringstream ss;
    ss << f.rdbuf();
    return Parse(ss.str());
}

std::optional<std::string> IniFile::Get(const std::string& key) const
{
    const auto it = values_.find(key);
    if (it == values_.end())
        return std::nullopt;
    return it->second;
}

std::optional<IniFile> LoadClientSettings(std::string* error)
{
    const auto dir = ProgramDirectory();
    if (!dir) {
        if (error)
            *error = "the program directory cannot be determined";
        return std::nullopt;
    }
    return IniFile::Load(JoinPath(*dir, "client.ini"), error);
}

bool ParseHexBytes(const std::string& text, unsigned char* out, size_t n)
{
    if (text.size() != 2 * n)
        return false;
    for (size_t i = 0; i < n; ++i) {
        const int hi = HexDigit(text[2 * i]);
        const int lo = HexDigit(text[2 * i + 1]);
        if (hi < 0 || lo < 0)
            return false;
        out[i] = static_cast<unsigned char>(hi * 16 + lo);
    }
    return true;
}

} // namespace platform

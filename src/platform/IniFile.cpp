/*
 * Turns settings text into a flat map of trimmed strings, and hex text into bytes. Load and Parse
 * are lenient: they skip lines without '=' and let a repeated key overwrite the earlier value.
 * LoadClientSettings, LoadStrict and ParseStrict form the strict path, which stops at the first
 * fault and returns no partial result. Error texts go to an optional string that success leaves
 * untouched.
 */
#include "platform/IniFile.h"

#include "platform/ProgramDirectory.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <fstream>
#include <sstream>

namespace platform {
namespace {

// Dropping '\r' makes files with CRLF line ends read the same. Text of blanks alone gives an empty
// string.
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
        // Tested after trimming, so an indented comment counts too. Further along a line '#' is
        // plain text: "k = a # b" gives "a # b".
        if (t.empty() || t[0] == '#' || t[0] == ';' || t[0] == '[')
            continue;
        const auto eq = t.find('=');
        if (eq == std::string::npos)
            continue;
        // The first '=' splits the line: "a = b=c" stores "b=c" under "a".
        ini.values_[Trim(t.substr(0, eq))] = Trim(t.substr(eq + 1));
    }
    return ini;
}

std::optional<IniFile> IniFile::ParseStrict(const std::string& text, std::span<const std::string_view> known,
                                            std::string* error)
{
    IniFile ini;
    std::istringstream in(text);
    std::string line;
    // Skipped lines are counted too, so the number matches what an editor shows.
    for (int number = 1; std::getline(in, line); ++number) {
        const std::string t = Trim(line);
        if (t.empty() || t[0] == '#' || t[0] == ';' || t[0] == '[')
            continue;
        const auto eq = t.find('=');
        // Without '=' this takes the whole line, which the next test refuses. Past that test eq is
        // a real position, as the value's substr needs.
        const std::string key = Trim(t.substr(0, eq));
        if (eq == std::string::npos || key.empty()) {
            if (error)
                *error = "line " + std::to_string(number) + " is not \"key = value\"";
            return std::nullopt;
        }
        if (std::find(known.begin(), known.end(), key) == known.end()) {
            if (error)
                *error = "unknown key \"" + key + "\" on line " + std::to_string(number);
            return std::nullopt;
        }
        // emplace keeps an existing entry and reports false, which reveals the duplicate. "key ="
        // is accepted and stores an empty value.
        if (!ini.values_.emplace(key, Trim(t.substr(eq + 1))).second) {
            if (error)
                *error = "key \"" + key + "\" is given twice (again on line " + std::to_string(number) + ")";
            return std::nullopt;
        }
    }
    return ini;
}

std::optional<IniFile> IniFile::LoadStrict(const std::string& path, std::span<const std::string_view> known,
                                           std::string* error)
{
    std::string why;
    // Non-blocking open: a FIFO in the file's place must not stall the start.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        // Only a missing file means defaults; one that exists but may not be opened is an error.
        if (errno == ENOENT)
            return IniFile{};
        if (error)
            *error = "cannot read " + path;
        return std::nullopt;
    }
    struct stat st {};
    std::string text;
    // Checks the open descriptor, so the file tested is the file read even if the path is replaced
    // meanwhile. The size limit comes before the buffer is allocated: 65536 bytes pass, 65537 do
    // not.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        why = path + " is not a regular file";
    } else if (static_cast<uint64_t>(st.st_size) > kMaxSettingsFileSize) {
        why = path + " is larger than " + std::to_string(kMaxSettingsFileSize) + " bytes";
    } else {
        text.resize(static_cast<size_t>(st.st_size));
        size_t got = 0;
        while (got < text.size()) {
            // read may return less than asked, hence the loop. An error or a file that has shrunk
            // ends it early, and the count below then fails.
            const ssize_t n = ::read(fd, text.data() + got, text.size() - got);
            if (n <= 0)
                break;
            got += static_cast<size_t>(n);
        }
        if (got != text.size())
            why = "cannot read " + path;
    }
    ::close(fd);
    // The faults found after opening meet here, once the descriptor is closed.
    if (!why.empty()) {
        if (error)
            *error = why;
        return std::nullopt;
    }
    return ParseStrict(text, known, error);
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

// nullopt means the key was absent; a key given without a value returns an empty string.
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
    // An unknown directory is a failure, not a missing file, so it does not fall back to defaults.
    if (!dir) {
        if (error)
            *error = "the program directory cannot be determined";
        return std::nullopt;
    }
    return IniFile::LoadStrict(JoinPath(*dir, "client.ini"), kClientSettingsKeys, error);
}

bool ParseHexBytes(const std::string& text, unsigned char* out, size_t n)
{
    // Checked first so the indexes below stay inside the text.
    if (text.size() != 2 * n)
        return false;
    for (size_t i = 0; i < n; ++i) {
        const int hi = HexDigit(text[2 * i]);
        const int lo = HexDigit(text[2 * i + 1]);
        if (hi < 0 || lo < 0)
            return false;
        // "1f" gives 1 * 16 + 15 = 31. A bad digit further on returns false with the earlier bytes
        // already written, so out is only meaningful on true.
        out[i] = static_cast<unsigned char>(hi * 16 + lo);
    }
    return true;
}

} // namespace platform

/*
 * Turns account entries written as text into Account records, with one parser for a single entry
 * and a loader that calls it for each line that is neither blank nor a comment. One bad line
 * discards the whole file's list, and fields left out keep the defaults of Account.
 */
#include "Accounts.h"

#include "platform/NumberText.h"

#include <fstream>
#include <sstream>

namespace exsim {

std::optional<Account> ParseAccountEntry(const std::string& entry)
{
    std::vector<std::string> parts;
    std::stringstream in(entry);
    std::string part;
    // A trailing colon adds no part, so "a:b:" passes as two parts with default rights. Colons
    // cannot be escaped.
    while (std::getline(in, part, ':'))
        parts.push_back(part);
    if (parts.size() < 2 || parts.size() > 4 || parts[0].empty() || parts[1].empty())
        return std::nullopt;
    Account a;
    a.account = parts[0];
    a.password = parts[1];
    if (parts.size() >= 3) {
        if (parts[2].empty() || parts[2].find_first_not_of("0123456789") != std::string::npos)
            return std::nullopt;
        a.rights = platform::ParseInt64(parts[2]);
    }
    if (parts.size() == 4)
        a.nameUtf8 = parts[3];
    return a;
}

std::optional<std::vector<Account>> LoadAccountFile(const std::string& path, std::string* error)
{
    std::ifstream f(path);
    if (!f) {
        *error = "cannot read the account file " + path;
        return std::nullopt;
    }
    std::vector<Account> out;
    std::string line;
    int number = 0;
    while (std::getline(f, line)) {
        ++number;
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
            line.pop_back();
        const size_t b = line.find_first_not_of(" \t");
        // Only a '#' that comes first on the line marks a comment; later ones belong to the entry.
        if (b == std::string::npos || line[b] == '#')
            continue;
        auto a = ParseAccountEntry(line.substr(b));
        if (!a) {
            *error = path + ":" + std::to_string(number) + ": expected account:password[:rights[:name]]";
            return std::nullopt;
        }
        out.push_back(std::move(*a));
    }
    return out;
}

std::vector<Account> DemoAccounts()
{
    Account a;
    a.account = "10000001";
    a.password = kDemoPassword;
    Account b;
    b.account = "10000002";
    b.password = kDemoPassword;
    b.rights = 3;
    b.nameUtf8 = "待签约客户";
    return {a, b};
}

} // namespace exsim

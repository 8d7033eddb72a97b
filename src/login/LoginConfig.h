#pragma once
// The login configuration in base1.dat: the remembered account, its remember
// flag and the quote and trade server lists. Loaded once by the login
// service, written back only at destruction and only when the dialog changed
// the account or the flag. It never holds the trading password.
#include "login/ServerRecord.h"

#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

class LoginConfig {
public:
    LoginConfig() = default;
    ~LoginConfig();
    LoginConfig(const LoginConfig&) = delete;
    LoginConfig& operator=(const LoginConfig&) = delete;

    void SetPath(const std::string& path) { path_ = path; }
    const std::string& Path() const { return path_; }

    // 1 when the whole file was read, 0 otherwise (LoadError says why). Only
    // a regular file of at most kMaxFileSize bytes is read.
    int Load();
    // Why the last Load failed, naming the file; empty after a good one.
    const std::string& LoadError() const { return loadError_; }
    static constexpr size_t kMaxFileSize = 1024 * 1024;
    // 1 when the whole file was written, 0 otherwise. The file is replaced
    // atomically: on any failure the previous file stays as it was.
    int Save();

    // Sort the list in place (first key, then second key, unsigned) and
    // return a copy; called on the login worker thread.
    std::vector<ServerRecord> GetQuoteServers();
    std::vector<ServerRecord> GetTradeServers();
    // Replace the lists, for installers of a configuration (the demo's setup).
    void SetQuoteServers(std::vector<ServerRecord> servers) { quoteServers_ = std::move(servers); }
    void SetTradeServers(std::vector<ServerRecord> servers) { tradeServers_ = std::move(servers); }

    // Test seam: called after the new file is complete and synced, just
    // before it replaces the old one; returning false abandons the save.
    void SetBeforeReplaceHook(std::function<bool()> hook) { beforeReplace_ = std::move(hook); }

    // Length (u16) then the bytes; nothing more for an empty text.
    static bool WriteShortString(std::FILE* file, const std::string& text);

    // Set and read directly by the login dialog.
    int remember = 0;       // the file's u16; nonzero = remember the account
    std::string account;    // GBK
    int changed = 0;        // set by the dialog; acted on at destruction

private:
    static void SortServers(std::vector<ServerRecord>& servers);
    bool WriteContents(std::FILE* file) const;

    std::vector<ServerRecord> quoteServers_;
    std::vector<ServerRecord> tradeServers_;
    std::string path_;
    std::string loadError_;
    std::function<bool()> beforeReplace_;
};

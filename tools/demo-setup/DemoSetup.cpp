/*
 * Turns the command line into options and then writes a demo directory's client settings in one of
 * two ways. The full setup saves base1.dat through LoginConfig and afterwards rewrites client.ini,
 * carrying over the frame key it finds there. The other way replaces client.ini with a file that
 * holds only a new random key, so it has to run before the full setup when both are wanted.
 * Functions that can fail on bad input or a failed write return false, and the public ones also
 * put a message for the user in *error.
 */
#include "DemoSetup.h"

#include "login/LoginConfig.h"
#include "login/ServerRecord.h"
#include "platform/IniFile.h"
#include "platform/ProgramDirectory.h"

#include <sys/random.h>

#include <charconv>
#include <cstring>
#include <fstream>

namespace demosetup {
namespace {

// The whole text must be a decimal number from 1 to 65535: "80x" stops early at the x, and "70000"
// is too large. Zero is refused because the options use it for a port that was not given. *port is
// left alone on failure.
bool ParsePort(const std::string& text, uint16_t* port)
{
    unsigned value = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), value);
    if (r.ec != std::errc() || r.ptr != text.data() + text.size() || value == 0 || value > 65535)
        return false;
    *port = static_cast<uint16_t>(value);
    return true;
}

ServerRecord LoopbackServer(uint16_t port)
{
    ServerRecord r;
    std::strncpy(r.host, "127.0.0.1", sizeof r.host - 1);
    r.port = port;
    return r;
}

} // namespace

std::string DemoSetupUsage()
{
    return "usage: velmora-demo-setup --dir DIR --quote-port N --trade-port N [--bank-port N] [--account A]\n"
           "       velmora-demo-setup --dir DIR --new-frame-key\n";
}

bool ParseDemoSetupArgs(const std::vector<std::string>& args, DemoSetupOptions* out, std::string* error)
{
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& flag = args[i];
        // A flag that takes a value sets exactly one of these two pointers, so the missing-value
        // check and the storing below are shared by all of them.
        std::string* text = nullptr;
        uint16_t* port = nullptr;
        if (flag == "--new-frame-key") {
            out->newFrameKey = true;
            continue;
        }
        if (flag == "--dir")
            text = &out->dir;
        else if (flag == "--account")
            text = &out->account;
        else if (flag == "--quote-port")
            port = &out->quotePort;
        else if (flag == "--trade-port")
            port = &out->tradePort;
        else if (flag == "--bank-port")
            port = &out->bankPort;
        else {
            *error = "unknown argument " + flag;
            return false;
        }
        if (i + 1 >= args.size()) {
            *error = flag + " needs a value";
            return false;
        }
        const std::string& value = args[++i];
        if (text) {
            *text = value;
        } else if (!ParsePort(value, port)) {
            *error = flag + ": expected a port from 1 to 65535";
            return false;
        }
    }
    // Checked after the loop, so the flags may come in any order. The key mode refuses the other
    // options instead of silently ignoring them.
    if (out->newFrameKey) {
        if (out->dir.empty() || out->quotePort || out->tradePort || out->bankPort || !out->account.empty()) {
            *error = "--new-frame-key takes --dir and nothing else";
            return false;
        }
        return true;
    }
    if (out->dir.empty() || out->quotePort == 0 || out->tradePort == 0) {
        *error = "--dir, --quote-port and --trade-port are required";
        return false;
    }
    return true;
}

bool WriteDemoSettings(const DemoSetupOptions& options, std::string* error)
{
    LoginConfig config;
    config.SetPath(platform::JoinPath(options.dir, "base1.dat"));
    config.remember = options.account.empty() ? 0 : 1;
    config.account = options.account;
    config.SetQuoteServers({LoopbackServer(options.quotePort)});
    config.SetTradeServers({LoopbackServer(options.tradePort)});
    if (config.Save() != 1) {
        *error = "cannot write " + config.Path();
        return false;
    }

    const std::string ini = platform::JoinPath(options.dir, "client.ini");
    std::string why;
    // The old file must be read before the stream below opens it, because opening with trunc
    // empties it and the key would be gone. A file that fails the strict read is reported and left
    // as it was.
    const auto before = platform::IniFile::LoadStrict(ini, platform::kClientSettingsKeys, &why);
    if (!before) {
        *error = ini + ": " + why;
        return false;
    }
    // Only this key survives the rewrite. Other settings are dropped, including an earlier bank
    // entry when no bank port is given this time.
    const auto frameKey = before->Get("frame_key");
    std::ofstream out(ini, std::ios::trunc);
    out << "# Written by velmora-demo-setup for the demo on 127.0.0.1.\n";
    if (frameKey)
        out << "frame_key = " << *frameKey << "\n";
    if (options.bankPort != 0)
        out << "auth_servlet_host = 127.0.0.1:" << options.bankPort << "\nauth_ca_file = ca.crt\n";
    // Flushing first pushes the buffered text out, so a write error shows in the stream's state
    // before it is tested.
    out.flush();
    if (!out) {
        *error = "cannot write " + ini;
        return false;
    }
    return true;
}

bool WriteFreshFrameKey(const std::string& dir, std::string* error)
{
    unsigned char key[16];
    // A short result is treated like an error, so a key is never written with bytes that were not
    // filled in.
    if (getrandom(key, sizeof key, 0) != static_cast<ssize_t>(sizeof key)) {
        *error = "no random bytes for the frame key";
        return false;
    }
    static const char kHex[] = "0123456789abcdef";
    std::string hex;
    for (unsigned char b : key) {
        // The high half of the byte comes first, so 0x3f becomes "3f" and the 16 bytes give 32
        // digits.
        hex.push_back(kHex[b >> 4]);
        hex.push_back(kHex[b & 15]);
    }
    const std::string ini = platform::JoinPath(dir, "client.ini");
    std::ofstream out(ini, std::ios::trunc);
    out << "# The demo's own frame key, written by velmora-demo-setup.\nframe_key = " << hex << "\n";
    out.flush();
    if (!out) {
        *error = "cannot write " + ini;
        return false;
    }
    return true;
}

bool RunDemoSetup(const DemoSetupOptions& options, std::string* error)
{
    return options.newFrameKey ? WriteFreshFrameKey(options.dir, error) : WriteDemoSettings(options, error);
}

} // namespace demosetup

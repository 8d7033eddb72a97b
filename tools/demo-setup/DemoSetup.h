#pragma once
// The client's settings for a demo directory: base1.dat with one quote and
// one trade server on 127.0.0.1 (and the remembered account, when given), and
// client.ini naming the test bank's authentication service and the demo CA.
// The demo's frame key is its own: --new-frame-key writes a fresh random one
// into client.ini before the exchange starts (the exchange reads it from
// there), and the full setup afterwards keeps it.
#include <cstdint>
#include <string>
#include <vector>

namespace demosetup {

struct DemoSetupOptions {
    std::string dir;
    uint16_t quotePort = 0;
    uint16_t tradePort = 0;
    uint16_t bankPort = 0;   // 0: no bank entry in client.ini
    std::string account;     // remembered in base1.dat; empty: none
    bool newFrameKey = false; // only write client.ini with a fresh frame key
};

// False with *error when an argument is missing or malformed.
bool ParseDemoSetupArgs(const std::vector<std::string>& args, DemoSetupOptions* out, std::string* error);
std::string DemoSetupUsage();

// Writes both files, keeping the frame key client.ini already holds; false
// with *error when one cannot be written or client.ini cannot be read.
bool WriteDemoSettings(const DemoSetupOptions& options, std::string* error);
// Writes client.ini holding only a fresh random frame key.
bool WriteFreshFrameKey(const std::string& dir, std::string* error);
// Runs what the options ask for (WriteFreshFrameKey or WriteDemoSettings).
bool RunDemoSetup(const DemoSetupOptions& options, std::string* error);

} // namespace demosetup

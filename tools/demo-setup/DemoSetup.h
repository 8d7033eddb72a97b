#pragma once
// The client's settings for a demo directory: base1.dat with one quote and
// one trade server on 127.0.0.1 (and the remembered account, when given), and
// client.ini naming the test bank's authentication service and the demo CA.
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
};

// False with *error when an argument is missing or malformed.
bool ParseDemoSetupArgs(const std::vector<std::string>& args, DemoSetupOptions* out, std::string* error);
std::string DemoSetupUsage();

// Writes both files; false with *error when one cannot be written.
bool WriteDemoSettings(const DemoSetupOptions& options, std::string* error);

} // namespace demosetup

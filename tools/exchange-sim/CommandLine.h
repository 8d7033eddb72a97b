#pragma once
// The program's flags, read into the embedding options.
#include "ExchangeSim.h"

#include <string>
#include <vector>

namespace exsim {

struct ProgramOptions {
    // Nothing in the program reads the packet record: keep it short.
    ProgramOptions() { sim.maxReceived = 100; }

    SimOptions sim;
    bool quiet = false;
    bool help = false;
    bool demoAccounts = true; // no account given: the demo accounts
    std::string settingsFile; // client.ini to take frame_key and time_zone from; empty: beside this program
    int answerDelayMs = 0;
    int splitWrites = 0;
    int fragmentSize = 0;
    bool refuseHello = false;
    HelloMode helloMode = HelloMode::Accept;
    bool refuseLogin = false;
    std::string bankCertDir; // certificate set of scripts/make-demo-certs.sh; empty: no bank service
    int bankPort = 0;
};

// False with *error on a bad flag or value, or on flags it cannot serve
// together (CheckServable).
bool ParseCommandLine(const std::vector<std::string>& args, ProgramOptions* out, std::string* error);
// False with *error when the options ask for what cannot be sent: a fragment
// size that needs more than 255 fragments for the market's largest answer.
bool CheckServable(const ProgramOptions& options, std::string* error);
// Bytes of the largest answer a market of these options sends: its whole
// commodity list, base prices or quotes.
size_t LargestMarketAnswer(const MarketOptions& options);
const char* CommandLineHelp();

} // namespace exsim

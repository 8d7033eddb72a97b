#pragma once
// A certificate set made at test time (nothing private is committed): a CA,
// a TLS certificate for 127.0.0.1, the user's certificate and key, the
// bank's signing certificate and key, and a stranger (a user the bank does
// not know). Files: ca.crt, server.crt/key, user.crt/key, bank.crt/key,
// stranger.crt/key, all PEM, EC P-256.
#include <ctime>
#include <string>

struct TestPkiOptions {
    time_t userNotAfter = 0;   // 0: a year from now
    const char* serverNames = "IP:127.0.0.1,DNS:localhost";
};

// Writes the set into dir; false (and *error) on failure.
bool WriteTestPki(const std::string& dir, const TestPkiOptions& options, std::string* error);

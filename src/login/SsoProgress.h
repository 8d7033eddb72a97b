#pragma once
// The single-sign-on with the bank, run on a worker thread while a progress
// box keeps the window alive: the post can take until the HTTP library's
// time-out, and the UI thread must not freeze meanwhile.
#include <string>

class BankSignClient;
class QWidget;

// The same result and outputs as BankSignClient::SsoLogin. UI thread only.
bool RunSsoLoginWithProgress(QWidget* parent, BankSignClient& client, const std::string& idType,
                             const std::string& idNo, const std::string& serverTime, int* code, std::string* message);

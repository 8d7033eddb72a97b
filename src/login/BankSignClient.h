#pragma once
// The door to the user's bank certificate: certificate date check, the
// single-sign-on login with the bank after a trade login, and the signing of
// orders and cancels. Drives the bank's security library and the HTTP
// library, both loaded from the program directory.
//
// Calls are serialised: the libraries keep per-call state. SsoLogin blocks
// for up to the configured time-out, so call it from a worker thread.
#include "login/BankSignSettings.h"
#include "login/HttpModule.h"
#include "login/SecurityModule.h"

#include <ctime>
#include <functional>
#include <mutex>
#include <string>

// Shown when the client cannot start; the program then ends.
extern const char kBankSignStartFailed[];

// The eleven values of an order's or cancel's signing information, in the
// order they are signed.
struct OrderSignFields {
    std::string transType;
    std::string fundAccount;
    std::string code;
    std::string bsFlag;
    std::string price;
    std::string amount;
    std::string fundAmount;
    std::string orderMethod;
    std::string date;
    std::string time;
    std::string orderNo;
};

class BankSignClient {
public:
    BankSignClient() = default;
    ~BankSignClient() { Release(); }
    BankSignClient(const BankSignClient&) = delete;
    BankSignClient& operator=(const BankSignClient&) = delete;

    void SetSettings(const BankSignSettings& settings);
    // True when banksafecfg.ini exists and both libraries are loaded and ready.
    bool Init();
    void Release();
    // Why Init failed, for the log (never shown in place of the message).
    std::string StartError() const;

    // banksafecfg.ini in the program directory; false when it does not exist.
    static bool FindConfigFile(std::string* path);

    // True while the certificate has not expired: its expiry date counts
    // from 00:00 local time of that day.
    bool CheckCertificateDate(int* code, std::string* message);
    // True when the bank accepted the single-sign-on login. A post that
    // fails gives the HTTP library's result and reason (libcurl's text for a
    // connection or certificate failure); an empty answer leaves both alone.
    bool SsoLogin(const std::string& idType, const std::string& idNo, const std::string& serverTime, int* code,
                  std::string* message);
    // True with the signature text. Failures other than "declined" are
    // reported through the error reporter.
    bool SignOrder(const OrderSignFields& fields, std::string* signature);

    // Shows an error to the user (the window layer installs a message box).
    void SetErrorReporter(std::function<void(const std::string&)> reporter);
    void SetClock(std::function<time_t()> clock);

    // The texts handed to the security library, values escaped.
    static std::string LoginXml(const std::string& idType, const std::string& idNo, const std::string& serverTime);
    static std::string SignXml(const OrderSignFields& fields);

private:
    mutable std::mutex mutex_;
    BankSignSettings settings_;
    SecurityModule security_;
    HttpModule http_;
    std::string startError_;
    std::function<void(const std::string&)> reporter_;
    std::function<time_t()> clock_;
};

// Reads the settings from client.ini and starts the client. Empty when it is
// ready; otherwise the message to show before the program ends.
std::string StartBankSignClient(BankSignClient& client);

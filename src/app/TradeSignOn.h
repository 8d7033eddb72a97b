#pragma once
// The bank step after every trade login as the controller runs it: the
// certificate date check and the single sign-on through the bank signing
// client (the sign-on on a worker while a progress box keeps the window
// alive), and the error boxes. UI thread only.
#include "app/GlobalConnect.h"
#include "login/BankSignClient.h"

#include <string>

class BankConnectHooks final : public ConnectHooks {
public:
    BankSignClient& Bank() { return bank_; }

    bool CheckCertificateDate(int* code, std::string* message) override;
    bool SsoLogin(const std::string& identityCode, const std::string& idNo, const std::string& serverTime, int* code,
                  std::string* message) override;
    void ShowError(const std::string& gbkText) override;

private:
    BankSignClient bank_;
};

#pragma once
// The bank step after every trade login: the certificate date check, then the
// single sign-on with the bank. Each failure is shown in an error box and
// means the user has to log in again.
#include "app/GlobalConnect.h"

#include <cstdint>
#include <string>

struct AccountInfo;
class BankSignClient;
class QWidget;

// True when both the certificate check and the single sign-on passed; false
// after the failure's box was shown. UI thread only.
bool SignOnTradeSide(QWidget* parent, BankSignClient& bank, const AccountInfo& account);

#pragma once
// The bank step after every trade login: the certificate date check, then the
// single sign-on with the bank. Each failure is shown in an error box and
// means the user has to log in again.
#include <cstdint>
#include <string>

struct AccountInfo;
class BankSignClient;
class QWidget;

// The single sign-on's identity code for an account's identity type.
std::string IdentityTypeCode(int identityType);

// The server time text of the single sign-on: the date, then the time as six
// digits (20120305 and 93005 give "20120305093005").
std::string SsoServerTime(int64_t serverDate, int64_t serverTime);

// True when both the certificate check and the single sign-on passed; false
// after the failure's box was shown. UI thread only.
bool SignOnTradeSide(QWidget* parent, BankSignClient& bank, const AccountInfo& account);

#include "app/TradeSignOn.h"

#include "app/CTransactionApp.h"
#include "login/SsoProgress.h"
#include "platform/MessageBox.h"
#include "platform/TextCodec.h"

#include <algorithm>
#include <iostream>

bool BankConnectHooks::CheckCertificateDate(int* code, std::string* message)
{
    return bank_.CheckCertificateDate(code, message);
}

bool BankConnectHooks::SsoLogin(const std::string& identityCode, const std::string& idNo,
                                const std::string& serverTime, int* code, std::string* message)
{
    return RunSsoLoginWithProgress(nullptr, bank_, identityCode, idNo, serverTime, code, message);
}

void BankConnectHooks::ShowError(const std::string& gbkText)
{
    // The same text as one line on standard error, where a terminal or a log
    // keeps it after the box is gone.
    std::string line = platform::GbkToUtf8(gbkText);
    std::replace(line.begin(), line.end(), '\n', ' ');
    std::cerr << "velmora: " << line << std::endl;
    platform::MessageBoxGbk(nullptr, gbkText, QString::fromUtf8(kApplicationTitle), platform::MB_ICONERROR);
}

#include "app/TradeSignOn.h"

#include "app/CTransactionApp.h"
#include "login/SsoProgress.h"
#include "platform/MessageBox.h"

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
    platform::MessageBoxGbk(nullptr, gbkText, QString::fromUtf8(kApplicationTitle), platform::MB_ICONERROR);
}

#include "app/TradeSignOn.h"

#include "app/StartUp.h"
#include "common/AccountInfo.h"
#include "login/BankSignClient.h"
#include "login/SsoProgress.h"
#include "platform/MessageBox.h"
#include "platform/TextCodec.h"

#include <cinttypes>
#include <cstdio>

namespace {

void ShowError(QWidget* parent, const std::string& gbkText)
{
    platform::MessageBoxGbk(parent, gbkText, QString::fromUtf8(kApplicationTitle), platform::MB_ICONERROR);
}

} // namespace

bool SignOnTradeSide(QWidget* parent, BankSignClient& bank, const AccountInfo& account)
{
    int code = 0;
    std::string message;
    if (!bank.CheckCertificateDate(&code, &message)) {
        ShowError(parent, BankErrorText(code, message));
        return false;
    }
    code = 0;
    message.clear();
    if (!RunSsoLoginWithProgress(parent, bank, IdentityTypeCode(account.identity_type), account.id_no,
                                 SsoServerTime(account.svr_date, account.svr_time), &code, &message)) {
        std::string text = platform::Utf8ToGbk("证书校验失败，请重试。");
        if (!message.empty())
            text += "\n" + BankErrorText(code, message);
        ShowError(parent, text);
        return false;
    }
    return true;
}

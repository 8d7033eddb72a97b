#include "app/TradeSignOn.h"

#include "app/StartUp.h"
#include "common/AccountInfo.h"
#include "login/BankSignClient.h"
#include "login/SsoProgress.h"
#include "platform/MessageBox.h"
#include "platform/TextCodec.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <iostream>

std::string IdentityTypeCode(int identityType)
{
    switch (identityType) {
    case 0: return "P01";
    case 2: return "C01";
    case 80: return "C09";
    default: return {};
    }
}

std::string SsoServerTime(int64_t serverDate, int64_t serverTime)
{
    char text[48];
    std::snprintf(text, sizeof text, "%" PRId64 "%06" PRId64, serverDate, serverTime);
    return text;
}

namespace {

// "Error: [code],Msg:[message]," with the library's (GBK) message.
std::string ErrorText(int code, const std::string& message)
{
    char head[48];
    std::snprintf(head, sizeof head, "Error: [%d],Msg:[", code);
    return head + message + "],";
}

// The box, and the same text as one line on standard error, where a
// terminal or a log keeps it after the box is gone.
void ShowError(QWidget* parent, const std::string& gbkText)
{
    std::string line = platform::GbkToUtf8(gbkText);
    std::replace(line.begin(), line.end(), '\n', ' ');
    std::cerr << "velmora: " << line << std::endl;
    platform::MessageBoxGbk(parent, gbkText, QString::fromUtf8(kApplicationTitle), platform::MB_ICONERROR);
}

} // namespace

bool SignOnTradeSide(QWidget* parent, BankSignClient& bank, const AccountInfo& account)
{
    int code = 0;
    std::string message;
    if (!bank.CheckCertificateDate(&code, &message)) {
        ShowError(parent, ErrorText(code, message));
        return false;
    }
    code = 0;
    message.clear();
    if (!RunSsoLoginWithProgress(parent, bank, IdentityTypeCode(account.identity_type), account.id_no,
                                 SsoServerTime(account.svr_date, account.svr_time), &code, &message)) {
        std::string text = platform::Utf8ToGbk("证书校验失败，请重试。");
        if (!message.empty())
            text += "\n" + ErrorText(code, message);
        ShowError(parent, text);
        return false;
    }
    return true;
}

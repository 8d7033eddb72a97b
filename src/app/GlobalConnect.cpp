// The controller's connection control: logins and logouts by command bits,
// the bank step after every trade login, the data manager's registration,
// and the release before the main window closes.
//
// Every close or replacement of a connection goes through its link (under
// the link lock), and a link is emptied before the login service is asked
// to log in again: the service deletes the connections it refuses or
// replaces, and the background thread must never be sending on one of them.
#include "app/Global.h"

#include "app/GlobalConnect.h"
#include "app/LogWriter.h"
#include "common/Messages.h"
#include "common/PackRegist.h"
#include "login/ILogin.h"
#include "net/INetTrans.h"
#include "platform/TextCodec.h"
#include "protocol/IProtocol.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>

namespace {

constexpr int kQuote = 1, kTrade = 2, kOffline = 4, kTradeLogout = 8;
constexpr char kSignOnFailed[] = "证书校验失败，请重试。"; // UTF-8; converted for the box

} // namespace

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

std::string BankErrorText(int code, const std::string& message)
{
    char head[48];
    std::snprintf(head, sizeof head, "Error: [%d],Msg:[", code);
    return head + message + "],";
}

void Global::SetDataMgr(std::unique_ptr<DataMgrHandle> manager) { dataMgr_ = std::move(manager); }

void Global::SetConnectHooks(std::unique_ptr<ConnectHooks> hooks) { connectHooks_ = std::move(hooks); }

int Global::LastLoginBits() const { return login_ ? login_->GetMode() : 0; }

void Global::PostLinkStatus(int connected, int link)
{
    IPCS_NET_CON_STATUS status;
    status.connected = connected;
    status.link = link;
    Post(&status);
}

void Global::CloseLink(ServerLink& link)
{
    const bool quote = link.GetKind() == ServerLink::Quote;
    // Only a connection the link holds is closed: an empty link may sit under
    // a login dialog whose attempt runs on the same socket thread (the
    // offline switch during a relogin), which closing would pause.
    link.Change([this, quote](INetTrans* held) -> INetTrans* {
        if (held && login_) {
            if (quote)
                login_->CloseQuoteConnection();
            else
                login_->CloseTradeConnection();
        }
        return nullptr;
    });
}

void Global::ResetTradeLogin()
{
    // No stale password or account outlives the trade side, here or in the
    // login service.
    loginData_.Clear();
    account_.Reset();
    if (login_)
        login_->ForgetTradeLogin();
}

void Global::RegisterDataMgr(bool removeOnly, bool online)
{
    if (!dataMgr_)
        return;
    IPackRegist* receiver = dataMgr_->Receiver();
    {
        platform::LockGuard guard(receiversLock_);
        const auto it = std::find(receivers_.begin(), receivers_.end(), receiver);
        if (it != receivers_.end())
            receivers_.erase(it);
    }
    // Out of the list first: no broadcast reaches a manager being released.
    dataMgr_->Release();
    if (removeOnly)
        return;
    receiver->SetPostCallback(&Global::PostCallback);
    {
        platform::LockGuard guard(receiversLock_);
        receivers_.push_back(receiver);
    }
    dataMgr_->Start(online ? 1 : 0);
}

int Global::Connect(int bits, bool updateMode)
{
    if (!login_)
        return 0;
    if (bits & (kTrade | kTradeLogout)) {
        CloseLink(trade_);
        PostLinkStatus(0, 0);
        if (bits == kTradeLogout) {
            ResetTradeLogin();
            return 1;
        }
    }
    if (bits & (kQuote | kOffline)) {
        RegisterDataMgr(true, false);
        CloseLink(quote_);
        PostLinkStatus(0, 1);
        if (bits == kOffline) {
            RegisterDataMgr(false, false);
            if (updateMode)
                loginMode_ = login_->GetMode();
            return 1;
        }
    }

    for (;;) {
        loggingIn_ = true;
        const int loggedIn = login_->Login(bits);
        loggingIn_ = false;
        if (loggedIn == 0) {
            if (bits & kTrade)
                ResetTradeLogin();
            return 0;
        }
        bits = login_->GetMode();

        bool again = false;
        if (bits & kTrade) {
            if (const NET_PACK_PARSE* pack = login_->GetLoginPack())
                loginData_.CopyFrom(*pack);
            else
                loginData_.Clear();
            login_->SetTradeUserData(reinterpret_cast<intptr_t>(&trade_));
            login_->SetRawDataWanted((ModuleMask() & 256) != 0); // raw bytes only for the log
            trade_.SetConnection(login_->GetTradeConnection());
            login_->SetTradeCallback(&Global::OnTradeReceive);
            login_->ResumeTradeThread();
            if (const AccountInfo* account = login_->GetAccountInfo())
                account_.Assign(*account);
            else
                account_.Reset();

            int code = 0;
            std::string message;
            if (!connectHooks_) {
                again = true;
            } else if (!connectHooks_->CheckCertificateDate(&code, &message)) {
                connectHooks_->ShowError(BankErrorText(code, message));
                again = true;
            } else {
                code = 0;
                message.clear();
                if (!connectHooks_->SsoLogin(IdentityTypeCode(account_.identity_type), account_.id_no,
                                             SsoServerTime(account_.svr_date, account_.svr_time), &code, &message)) {
                    std::string text = platform::Utf8ToGbk(kSignOnFailed);
                    if (!message.empty())
                        text += "\n" + BankErrorText(code, message);
                    connectHooks_->ShowError(text);
                    again = true;
                } else {
                    PostLinkStatus(1, 0);
                }
            }
        }
        if (bits & kQuote) {
            login_->SetQuoteUserData(reinterpret_cast<intptr_t>(&quote_));
            login_->SetRawDataWanted((ModuleMask() & 256) != 0);
            quote_.SetConnection(login_->GetQuoteConnection());
            login_->SetQuoteCallback(&Global::OnQuoteReceive);
            login_->ResumeQuoteThread();
            RegisterDataMgr(false, true);
            PostLinkStatus(1, 1);
        }
        if (bits & kOffline)
            RegisterDataMgr(false, false);
        if (!again)
            break;
        // The login dialog again for the services that had logged in: what
        // they opened is closed here, through the links, before the service
        // replaces it.
        if (bits & kTrade) {
            CloseLink(trade_);
            ResetTradeLogin();
        }
        if (bits & kQuote) {
            RegisterDataMgr(true, false);
            CloseLink(quote_);
            PostLinkStatus(0, 1);
        }
    }
    if (updateMode)
        loginMode_ = login_->GetMode();
    return 1;
}

int Global::ReportLinksLostBeforeFrame()
{
    const platform::HWND frame = MainFrameWindow();
    if (!login_ || frame == 0)
        return 0;
    int reported = 0;
    const auto lost = [](INetTrans* connection) { return connection != nullptr && connection->IsClosedByPeer(); };
    if ((loginMode_ & kQuote) && lost(login_->GetQuoteConnection())) {
        platform::PostWindowMessage(frame, WM_COMMAND, ID_QUOTE_LOGIN, 0);
        reported |= kQuote;
    }
    if ((loginMode_ & kTrade) && lost(login_->GetTradeConnection())) {
        platform::PostWindowMessage(frame, UM_TRADE_BUTTON_TEXT, 0, 0);
        reported |= kTrade;
    }
    for (int link : {1, 0}) {
        if (!(reported & (link == 1 ? kQuote : kTrade)))
            continue;
        PostLinkStatus(0, link);
        IPCS_CON_DIS dis;
        dis.link = link;
        Post(&dis);
    }
    return reported;
}

int Global::ReleaseBeforeExitMainFrame()
{
    if (releasedBeforeExit_)
        return releaseResult_;
    releasedBeforeExit_ = true;
    LogWriter& log = LogWriter::Instance();
    const bool write = (ModuleMask() & 1) != 0;
    auto line = [&](const std::string& text) {
        if (write)
            log.WriteLine(text);
    };
    line("In Function: ReleaseBeforeExitMainFrame()");
    if (login_) {
        login_->PauseQuoteThread();
        login_->PauseTradeThread();
    }
    const int stopped = StopBackgroundThread();
    char text[96];
    std::snprintf(text, sizeof text, "Transaction global background thread stopped, return value: %d.", stopped);
    line(text);
    if (dataMgr_)
        RegisterDataMgr(true, false);
    line("Data Manager relesed.");
    if (stopped) {
        // Nothing is closed or freed while the thread might still send.
        CloseLink(quote_);
        line("Quota connect deleted.");
        CloseLink(trade_);
        line("Trans connect deleted.");
        quote_.ClearRing();
        trade_.ClearRing();
        while (IPCS_LOG_MES* m = logRing_.Pop())
            delete m;
        line("Un protocol net packages deleted.");
    }
    std::snprintf(text, sizeof text, "Exit Function: ~ReleaseBeforeExitMainFrame(), return value: %d.", stopped);
    line(text);
    releaseResult_ = stopped;
    return stopped;
}

void Global::ReleaseSubsystems()
{
    // The background thread may use all three; it goes first.
    if (StopBackgroundThread() == 0)
        return;
    if (login_) {
        login_->SetQuoteCallback(nullptr);
        login_->SetTradeCallback(nullptr);
        CloseLink(quote_);
        CloseLink(trade_);
        login_->SetQuoteUserData(0);
        login_->SetTradeUserData(0);
        // Stops the socket threads; the service keeps a pointer to the
        // protocol, so it goes before it.
        login_.reset();
        LogLine("Login dll released.");
    }
    if (dataMgr_) {
        RegisterDataMgr(true, false);
        dataMgr_.reset();
        LogLine("DataMgr dll released.");
    }
    if (protocol_) {
        protocol_.reset();
        LogLine("Protocol dll released.");
    }
    connectHooks_.reset();
    ResetTradeLogin();
}

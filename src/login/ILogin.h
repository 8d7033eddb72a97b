#pragma once
// The login service as the controller sees it: logs in to the quote and the
// trade server through the login dialog (and the user agreement when the
// account lacks it), then hands over the two connections, the login pack
// and the account record. Everything here runs on the UI thread.
#include "net/INetThread.h"

#include <cstdint>
#include <string>

struct AccountInfo;
class INetTrans;
class IProtocol;
class LoginConfig;
class NET_PACK_PARSE;

class ILogin {
public:
    virtual ~ILogin() = default;
    virtual void SetText(const std::string& text) = 0;
    virtual void SetProtocol(IProtocol* protocol) = 0;
    virtual void SetVersion(uint8_t major, uint8_t minor, uint8_t revision, uint16_t build) = 0;
    virtual int GetBourseId() = 0;
    // Login type bits: 1 quote, 2 trade. 1 logged in, 0 not.
    virtual int Login(int loginType) = 0;
    virtual const char* GetQuoteHost() = 0;
    virtual uint16_t GetQuotePort() = 0;
    virtual const char* GetTradeHost() = 0;
    virtual uint16_t GetTradePort() = 0;
    virtual int GetMode() = 0;
    virtual NET_PACK_PARSE* GetLoginPack() = 0;
    virtual AccountInfo* GetAccountInfo() = 0;
    // Owned by the service; null when none.
    virtual INetTrans* GetQuoteConnection() = 0;
    virtual INetTrans* GetTradeConnection() = 0;
    // Takes the held connection off its thread and releases it; then, in
    // any case, pauses the thread. The result of the pause (always 1).
    virtual int CloseQuoteConnection() = 0;
    virtual int CloseTradeConnection() = 0;
    virtual void SetQuoteCallback(NetCallback callback) = 0;
    virtual void SetTradeCallback(NetCallback callback) = 0;
    // The socket threads' user data, through which a callback reaches the
    // owner of the connection (INetThread::GetUserData).
    virtual void SetQuoteUserData(intptr_t value) = 0;
    virtual void SetTradeUserData(intptr_t value) = 0;
    // Whether the socket threads report raw received bytes (only the log
    // wants them; without a listener a frame is decrypted straight into its
    // packet). Both threads; the default keeps them reported.
    virtual void SetRawDataWanted(bool /*wanted*/) {}
    // The trade side logged out: the kept login pack (with its password), the
    // account record and a login dialog no longer shown are dropped.
    virtual void ForgetTradeLogin() {}
    virtual void PauseQuoteThread() = 0;
    virtual void ResumeQuoteThread() = 0;
    virtual void PauseTradeThread() = 0;
    virtual void ResumeTradeThread() = 0;
    virtual void StopNetThreads() = 0;
    virtual LoginConfig* GetLoginConfig() = 0;
    // 1 when the user accepted the agreement and the server confirmed it.
    virtual int RunAgreementDialog() = 0;
};

// A new login service (null when memory runs out); the caller deletes it.
ILogin* CreateLogin();

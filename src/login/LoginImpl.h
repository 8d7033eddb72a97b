#pragma once
// The login service: owns the two socket event threads (running, paused,
// for its whole life), the login configuration and, after a login, the
// connections, the login pack and the account record. UI thread only.
#include "common/AccountInfo.h"
#include "common/NetPack.h"
#include "login/ILogin.h"
#include "login/LoginConfig.h"

#include <functional>
#include <memory>
#include <string>

class CDlgLogin;
class CDlgSign;

class LoginImpl : public ILogin {
public:
    using ThreadFactory = INetThread* (*)();
    // makeThread makes each socket event thread (test seam); when one cannot
    // be made or started, every login fails with the start-up message.
    explicit LoginImpl(ThreadFactory makeThread = &CreateNetThread);
    ~LoginImpl() override;

    void SetText(const std::string& text) override { m_text = text; }
    void SetProtocol(IProtocol* protocol) override { m_protocol = protocol; }
    void SetVersion(uint8_t major, uint8_t minor, uint8_t revision, uint16_t build) override;
    int GetBourseId() override { return m_bourseId; }
    int Login(int loginType) override;
    const char* GetQuoteHost() override { return m_quoteHost; }
    uint16_t GetQuotePort() override { return m_quotePort; }
    const char* GetTradeHost() override { return m_tradeHost; }
    uint16_t GetTradePort() override { return m_tradePort; }
    int GetMode() override { return m_mode; }
    NET_PACK_PARSE* GetLoginPack() override { return &m_loginPack; }
    AccountInfo* GetAccountInfo() override { return &m_accountInfo; }
    INetTrans* GetQuoteConnection() override { return m_quoteConn; }
    INetTrans* GetTradeConnection() override { return m_tradeConn; }
    int CloseQuoteConnection() override;
    int CloseTradeConnection() override;
    void SetQuoteCallback(NetCallback callback) override;
    void SetTradeCallback(NetCallback callback) override;
    void SetQuoteUserData(intptr_t value) override;
    void SetTradeUserData(intptr_t value) override;
    void SetRawDataWanted(bool wanted) override;
    void ForgetTradeLogin() override;
    void PauseQuoteThread() override;
    void ResumeQuoteThread() override;
    void PauseTradeThread() override;
    void ResumeTradeThread() override;
    void StopNetThreads() override;
    LoginConfig* GetLoginConfig() override { return &m_config; }
    int RunAgreementDialog() override;

    // 1 when the dialog ended with success; *trade is set when the trade
    // service was part of it.
    int RunLoginDialog(int loginType, int* trade);

    // Test seams: called with each dialog once it is made, before it runs.
    void SetLoginDialogHook(std::function<void(CDlgLogin&)> hook) { m_loginHook = std::move(hook); }
    void SetSignDialogHook(std::function<void(CDlgSign&)> hook) { m_signHook = std::move(hook); }
    // The last login dialog (kept until the next one or the service's end).
    CDlgLogin* LastLoginDialog() const { return m_dialog.get(); }

private:
    int CloseConnection(INetTrans** connection, INetThread* thread);

    std::string m_programDirectory;
    std::string m_text;
    uint8_t m_major = 0, m_minor = 0, m_revision = 0;
    uint16_t m_build = 0;
    int m_bourseId = 0;
    char m_quoteHost[256] = {};
    uint16_t m_quotePort = 0;
    char m_tradeHost[256] = {};
    uint16_t m_tradePort = 0;
    int m_mode = 0;
    NET_PACK_PARSE m_loginPack;
    AccountInfo m_accountInfo;
    IProtocol* m_protocol = nullptr;
    INetTrans* m_quoteConn = nullptr; // owned
    INetTrans* m_tradeConn = nullptr; // owned
    // Declared before the dialog: the dialog goes first, then the threads,
    // then the configuration (which saves itself when changed).
    LoginConfig m_config;
    bool m_configLoaded = false;
    bool m_threadsReady = false;
    std::unique_ptr<INetThread> m_quoteThread;
    std::unique_ptr<INetThread> m_tradeThread;
    std::unique_ptr<CDlgLogin> m_dialog;
    std::function<void(CDlgLogin&)> m_loginHook;
    std::function<void(CDlgSign&)> m_signHook;
};

/*
 * Owns what outlives a single login dialog: the configuration, the two socket threads, the
 * connections and the results of the last accepted login. The constructor loads the configuration
 * and starts both threads paused; if any of that fails, Login only shows an error. Login runs a
 * dialog, moves its connections and results into this object and, for a trade login without the
 * agreement right, runs the agreement dialog, starting over when that is refused. A connection is
 * taken off its thread before it is deleted, and connections go before threads.
 */
#include "login/LoginImpl.h"

#include <cstdio>

#include "common/SharedHelpers.h"
#include "login/CDlgLogin.h"
#include "login/CDlgSign.h"
#include "net/INetTrans.h"
#include "platform/MessageBox.h"
#include "platform/SecureWipe.h"

#include <cstring>
#include <new>

// Null when the memory for the object cannot be had; nothrow does not cover exceptions thrown by
// the constructor itself.
ILogin* CreateLogin() { return new (std::nothrow) LoginImpl(); }

LoginImpl::LoginImpl(ThreadFactory makeThread)
{
    ModuleDirectory(&m_programDirectory, nullptr);
    // The name is appended without a separator, so the directory text has to end with one.
    m_config.SetPath(m_programDirectory + "base1.dat");
    m_configLoaded = m_config.Load() == 1;
    if (!m_configLoaded)
        std::fprintf(stderr, "login: %s\n", m_config.LoadError().c_str()); // the box only says the login cannot start
    // Without a factory both threads stay null, m_threadsReady becomes false and Login refuses to
    // run.
    m_quoteThread.reset(makeThread ? makeThread() : nullptr);
    m_tradeThread.reset(makeThread ? makeThread() : nullptr);
    m_threadsReady = m_quoteThread && m_tradeThread;
    for (INetThread* thread : {m_quoteThread.get(), m_tradeThread.get()}) {
        if (!thread)
            continue;
        if (thread->Start() != 1)
            m_threadsReady = false;
        // Paused even when Start failed; a thread is meant to rest while it has no connection to
        // serve.
        thread->Pause();
    }
}

LoginImpl::~LoginImpl()
{
    // The dialog was given raw pointers to the configuration and both threads, so it has to go
    // while they still exist.
    m_dialog.reset(); // lets a running worker end first
    // Connections the controller did not close are released before their threads.
    CloseConnection(&m_quoteConn, m_quoteThread.get());
    CloseConnection(&m_tradeConn, m_tradeThread.get());
    m_quoteThread.reset();
    m_tradeThread.reset();
}

void LoginImpl::SetVersion(uint8_t major, uint8_t minor, uint8_t revision, uint16_t build)
{
    m_major = major;
    m_minor = minor;
    m_revision = revision;
    m_build = build;
}

// Leaves *connection null and the thread paused, so a second call finds nothing to delete and only
// pauses again. RemoveSync comes before the delete because the thread would otherwise still have
// the object registered.
int LoginImpl::CloseConnection(INetTrans** connection, INetThread* thread)
{
    if (*connection) {
        if (thread)
            thread->RemoveSync(*connection);
        ReleaseObject(*connection);
        *connection = nullptr;
    }
    if (thread)
        thread->Pause();
    return 1;
}

int LoginImpl::CloseQuoteConnection() { return CloseConnection(&m_quoteConn, m_quoteThread.get()); }
int LoginImpl::CloseTradeConnection() { return CloseConnection(&m_tradeConn, m_tradeThread.get()); }
// A thread that could not be made is absent: the calls on it do nothing.
void LoginImpl::SetQuoteCallback(NetCallback callback)
{
    if (m_quoteThread)
        m_quoteThread->SetCallback(callback);
}
void LoginImpl::SetTradeCallback(NetCallback callback)
{
    if (m_tradeThread)
        m_tradeThread->SetCallback(callback);
}
void LoginImpl::SetQuoteUserData(intptr_t value)
{
    if (m_quoteThread)
        m_quoteThread->SetUserData(value);
}
void LoginImpl::SetTradeUserData(intptr_t value)
{
    if (m_tradeThread)
        m_tradeThread->SetUserData(value);
}
void LoginImpl::PauseQuoteThread()
{
    if (m_quoteThread)
        m_quoteThread->Pause();
}
void LoginImpl::ForgetTradeLogin()
{
    m_loginPack.Clear(); // wipes the password it holds
    m_accountInfo.Reset();
    // A dialog still on screen (a relogin under way) is its own; one that
    // ended holds the typed password until it goes.
    if (m_dialog && !m_dialog->isVisible())
        m_dialog.reset();
}

void LoginImpl::SetRawDataWanted(bool wanted)
{
    if (m_quoteThread)
        m_quoteThread->SetRawDataWanted(wanted);
    if (m_tradeThread)
        m_tradeThread->SetRawDataWanted(wanted);
}
void LoginImpl::ResumeQuoteThread()
{
    if (m_quoteThread)
        m_quoteThread->Resume();
}
void LoginImpl::PauseTradeThread()
{
    if (m_tradeThread)
        m_tradeThread->Pause();
}
void LoginImpl::ResumeTradeThread()
{
    if (m_tradeThread)
        m_tradeThread->Resume();
}

void LoginImpl::StopNetThreads()
{
    for (INetThread* thread : {m_quoteThread.get(), m_tradeThread.get()}) {
        // Each call waits up to 1000 ms and is repeated until Stop reports success, so there is no
        // upper limit on how long this takes.
        while (thread && !thread->Stop(1000)) {
        }
    }
}

// Returns 1 for an accepted login and 0 when the dialog was left without one or the start-up had
// failed. The old login pack is cleared before the first dialog, so a cancelled login leaves it
// empty.
int LoginImpl::Login(int loginType)
{
    if (!m_configLoaded || !m_threadsReady) {
        platform::MessageBox(nullptr, QStringLiteral("登录启动失败！"), QStringLiteral("错误"),
                             platform::MB_ICONERROR);
        return 0;
    }
    m_loginPack.Clear();
    for (;;) {
        int trade = 0;
        const int result = RunLoginDialog(loginType, &trade);
        // The agreement dialog runs only after an accepted trade login whose account lacks the
        // right. A quote-only login leaves trade at 0 and returns at once.
        if (result == 1 && trade && !m_dialog->Attempts().HasAgreementRight() && !RunAgreementDialog())
            continue; // refused: a fresh login dialog
        return result;
    }
}

int LoginImpl::RunLoginDialog(int loginType, int* trade)
{
    // loginType is a bit set: 1 closes only the old quote connection, 2 only the trade one, 3
    // both. This also drops connections kept from a round whose agreement was refused.
    if ((loginType & kLoginQuote) && m_quoteConn)
        CloseQuoteConnection();
    if ((loginType & kLoginTrade) && m_tradeConn)
        CloseTradeConnection();
    // Assigning alone would build the new dialog while the old one still lived, and each one's
    // LoginAttempts registers as the process-wide current object.
    m_dialog.reset();
    m_dialog = std::make_unique<CDlgLogin>(&m_config, m_protocol, m_quoteThread.get(), m_tradeThread.get(),
                                           loginType, m_programDirectory, m_text);
    m_dialog->Attempts().SetVersion(m_major, m_minor, m_revision, m_build);
    *trade = 0;
    if (m_loginHook)
        m_loginHook(*m_dialog);
    // On cancel the hosts, ports, mode and account info of the earlier login stay, though its
    // connections of the requested types are already closed.
    if (m_dialog->DoModal() != platform::IDOK)
        return 0;
    LoginAttempts& d = m_dialog->Attempts();
    if (loginType & kLoginQuote) {
        // Copies as many bytes as the destination holds, which must not exceed the 256 of the
        // source buffer.
        std::memcpy(m_quoteHost, d.QuoteHost(), sizeof m_quoteHost);
        m_quotePort = d.QuotePort();
        // Taking the connection empties the dialog's pointer, so its destructor does not release
        // what this object now owns.
        m_quoteConn = d.TakeQuoteConnection();
    }
    if (loginType & kLoginTrade) {
        std::memcpy(m_tradeHost, d.TradeHost(), sizeof m_tradeHost);
        m_tradePort = d.TradePort();
        m_tradeConn = d.TakeTradeConnection();
        *trade = 1;
    }
    m_loginPack.CopyFrom(d.LoginPack());
    m_mode = loginType;
    m_bourseId = d.GetBourseId();
    m_accountInfo.Assign(d.GetAccountInfo());
    // The dialog is kept on purpose: Login asks it for the agreement right, and RunAgreementDialog
    // reads the fund account and password from it.
    return 1;
}

int LoginImpl::RunAgreementDialog()
{
    std::string fundAccount;
    std::string password;
    if (m_dialog) {
        m_dialog->Attempts().GetFundAccount(&fundAccount);
        password = m_dialog->Attempts().Password();
    }
    int accepted = 0;
    {
        // Works on the service's own reference: a connection that failed, or
        // one still held after a refusal when the dialog ends, is released
        // and cleared here.
        CDlgSign dialog(m_protocol, &m_tradeConn, m_tradeThread.get());
        dialog.SetCredentials(fundAccount, password);
        if (m_signHook)
            m_signHook(dialog);
        accepted = dialog.DoModal() == platform::IDOK ? 1 : 0;
    }
    // Wipes this local copy, once the agreement dialog is gone; the login dialog's attempts object
    // keeps its own until it is replaced or destroyed.
    platform::SecureWipe(password);
    return accepted;
}

/*
 * Lets connection commands run with no network, no dialogs and no bank. The login, data manager
 * and bank fakes keep a reference to a journal owned by the test, which therefore has to outlive
 * them. A test fills the queues of dialogs and answers beforehand; each call takes one entry from
 * the front, and an exhausted queue gives a fixed default. A successful dialog makes its
 * connections available through the getters until the matching close call withdraws them. Part of
 * the login interface is answered with constants and leaves no journal line.
 */
#pragma once
// Fakes around the controller's connection control: a login service whose
// dialogs answer from a script, a data manager and the bank step, all
// writing one journal so a test sees the order of what happened.
#include "app/Global.h"
#include "app/GlobalConnect.h"
#include "GlobalTestSupport.h"
#include "common/AccountInfo.h"
#include "common/NetPack.h"
#include "login/ILogin.h"

#include <deque>
#include <string>
#include <vector>

namespace connecttest {

using Journal = std::vector<std::string>;

// A logged-in connection: records what is sent, and can be closed by the peer.
class LinkTrans final : public globaltest::FakeTrans {
public:
    // Atomic, so a test can flip it while another thread asks. Both queries below derive from this
    // one flag.
    std::atomic<bool> closedByPeer{false};

    bool IsClosedByPeer() const override { return closedByPeer.load(); }
    bool IsConnected() const override { return !closedByPeer.load(); }
};

class FakeLogin final : public ILogin {
public:
    // One scripted dialog: its result and the bits it logged in.
    struct Dialog {
        // Zero is a dialog given up: mode is then ignored and the held connections stay as they
        // were.
        int result;
        // Bit 1 hands out the quote connection, bit 2 the trade connection, 3 both. It may differ
        // from the bits asked for.
        int mode;
    };

    explicit FakeLogin(Journal& journal) : journal_(journal)
    {
        pack_.Alloc(2);
        pack_.SetName(0, "password");
        pack_.SetValue(0, "secret");
        pack_.SetName(1, "fund_account");
        pack_.SetValue(1, "10000001");
        account_.fund_account = "10000001";
        account_.identity_type = 0;
        account_.id_no = "110101199001010000";
        account_.svr_date = 20120305;
        // A plain number without a leading zero: the sign-on text expected from this date and time
        // is 20120305093005, so the hour has to be padded.
        account_.svr_time = 93005;
    }

    std::deque<Dialog> dialogs;
    std::function<void()> onDialog; // runs inside each dialog
    // The getters return plain pointers to these members, so a later login hands out the same
    // addresses again.
    LinkTrans quote, trade;
    AccountInfo account_;
    NET_PACK_PARSE pack_;

    int Login(int bits) override
    {
        journal_.push_back("login:" + std::to_string(bits));
        if (onDialog)
            onDialog();
        // An exhausted script counts as giving up, so a retry that should end the command needs no
        // entry.
        if (dialogs.empty())
            return 0;
        const Dialog d = dialogs.front();
        dialogs.pop_front();
        if (d.result) {
            mode_ = d.mode;
            if (d.mode & 1)
                quoteConn_ = &quote;
            if (d.mode & 2)
                tradeConn_ = &trade;
        }
        return d.result;
    }
    int GetMode() override { return mode_; }
    NET_PACK_PARSE* GetLoginPack() override { return &pack_; }
    AccountInfo* GetAccountInfo() override { return &account_; }
    INetTrans* GetQuoteConnection() override { return quoteConn_; }
    INetTrans* GetTradeConnection() override { return tradeConn_; }
    int CloseQuoteConnection() override
    {
        // Written even when no connection is held, so an unneeded close shows up in the journal.
        journal_.push_back("close-quote");
        quoteConn_ = nullptr;
        return 1;
    }
    // Counted instead of journalled, so the expected journals have no line for it.
    void ForgetTradeLogin() override { ++forgotten; }
    int forgotten = 0; // trade logins dropped by the controller
    int CloseTradeConnection() override
    {
        journal_.push_back("close-trade");
        tradeConn_ = nullptr;
        return 1;
    }
    void SetQuoteCallback(NetCallback) override {}
    void SetTradeCallback(NetCallback) override {}
    void SetQuoteUserData(intptr_t) override {}
    void SetTradeUserData(intptr_t) override {}
    void PauseQuoteThread() override { journal_.push_back("pause-quote"); }
    void ResumeQuoteThread() override { journal_.push_back("resume-quote"); }
    void PauseTradeThread() override { journal_.push_back("pause-trade"); }
    void ResumeTradeThread() override { journal_.push_back("resume-trade"); }
    void StopNetThreads() override {}
    void SetText(const std::string&) override {}
    void SetProtocol(IProtocol*) override {}
    void SetVersion(uint8_t, uint8_t, uint8_t, uint16_t) override {}
    int GetBourseId() override { return 0; }
    const char* GetQuoteHost() override { return "127.0.0.1"; }
    uint16_t GetQuotePort() override { return 0; }
    const char* GetTradeHost() override { return "127.0.0.1"; }
    uint16_t GetTradePort() override { return 0; }
    LoginConfig* GetLoginConfig() override { return nullptr; }
    int RunAgreementDialog() override { return 1; }

private:
    Journal& journal_;
    int mode_ = 0;
    INetTrans* quoteConn_ = nullptr;
    INetTrans* tradeConn_ = nullptr;
};

class FakeDataMgr final : public IPackRegist {
public:
    explicit FakeDataMgr(Journal& journal) : journal_(journal) {}
    bool Accept(const INTER_PACK*) override { return false; }
    int Start(int online)
    {
        journal_.push_back("dm-start:" + std::to_string(online));
        return 1;
    }
    void Release() { journal_.push_back("dm-release"); }

private:
    Journal& journal_;
};

// The bank step: each check answers from its script (true once it runs out).
class FakeHooks final : public ConnectHooks {
public:
    explicit FakeHooks(Journal& journal) : journal_(journal) {}
    struct Answer {
        bool ok;
        int code;
        std::string message;
    };
    std::deque<Answer> certificate, signOn;

    bool CheckCertificateDate(int* code, std::string* message) override
    {
        journal_.push_back("cert");
        return Take(certificate, code, message);
    }
    bool SsoLogin(const std::string& identity, const std::string& idNo, const std::string& time, int* code,
                  std::string* message) override
    {
        // Written before the answer is looked up, so a refused sign-on leaves its arguments too.
        journal_.push_back("sso:" + identity + ":" + idNo + ":" + time);
        return Take(signOn, code, message);
    }
    void ShowError(const std::string& gbkText) override { journal_.push_back("box:" + gbkText); }

private:
    // An exhausted script passes and leaves code and message untouched; a scripted answer writes
    // both, even when it passes.
    static bool Take(std::deque<Answer>& script, int* code, std::string* message)
    {
        if (script.empty())
            return true;
        const Answer a = script.front();
        script.pop_front();
        *code = a.code;
        *message = a.message;
        return a.ok;
    }
    Journal& journal_;
};

} // namespace connecttest

#pragma once
// The receiver of the trading windows. It accepts the login state, the market
// description and the login data for every trading view; it keeps the login
// data (with the trading password) and the last market description.
//
// Threads: code 37 is pushed on the UI thread only, so the login data and
// the three strings are read on the UI thread without a lock (they are still
// replaced under the queue lock). The market description is replaced by the
// broadcasting thread; read it through ReadMarketDescription, which holds the
// same lock.
#include "common/NetPack.h"
#include "common/PkRgWnd.h"
#include "common/QuotaMark.h"

#include <functional>

class IPkRgTransView : public IPkRgWnd {
public:
    explicit IPkRgTransView(const std::atomic<platform::HWND>* ownerWindow = nullptr) : IPkRgWnd(ownerWindow) {}
    // The login data and the three strings wipe themselves when destroyed.

    // False for null; true for codes 26, 28 and 37; otherwise AcceptPack.
    bool Accept(const INTER_PACK* message) final;
    // The view's own filter.
    virtual bool AcceptPack(const INTER_PACK* message) = 0;

    // 37: kept, not queued, no window message. 28: kept, then queued as any
    // other code.
    void Push(const INTER_PACK* message) override;

    // Runs reader on the kept market description under the queue lock. The
    // reader must not push to or pop from this receiver.
    void ReadMarketDescription(const std::function<void(const IPCS_QUOTA_MARK&)>& reader) const;

    // UI thread only.
    const NET_PACK_PARSE& LoginData() const { return loginData_; }
    // Null when the login data has no such field or an empty one.
    const char* AccountContent() const { return accountContent_.Get(); }
    const char* Password() const { return password_.Get(); }
    const char* FundAccount() const { return fundAccount_.Get(); }

    // Takes account_content, password and fund_account from the login data.
    void CaptureLoginData();

private:
    NET_PACK_PARSE loginData_;
    IPCS_QUOTA_MARK market_;
    PackString accountContent_;
    PackString password_;
    PackString fundAccount_;
};

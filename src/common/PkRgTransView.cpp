/*
 * Screens and stores messages for a trading view. Accept decides by code, asking the view's
 * AcceptPack only for codes outside the common three. Push keeps the login data or the market
 * description under the queue lock, then hands everything but login data and null to
 * IPkRgWnd::Push.
 */
#include "common/PkRgTransView.h"

#include "common/ViewInitData.h"

bool IPkRgTransView::Accept(const INTER_PACK* message)
{
    if (message == nullptr)
        return false;
    switch (message->Code()) {
    case IPC_LOGIN:
    case IPC_QUOTA_MARK:
    case IPC_VIEW_INIT_DATA:
        return true;
    default:
        return AcceptPack(message);
    }
}

void IPkRgTransView::Push(const INTER_PACK* message)
{
    if (message == nullptr)
        return;
    if (message->Code() == IPC_VIEW_INIT_DATA) {
        if (const auto* init = dynamic_cast<const IPCS_VIEW_INIT_DATA*>(message)) {
            platform::LockGuard guard(QueueLock());
            loginData_.CopyFrom(init->loginData);
            CaptureLoginData();
        }
        // Returns even when the cast fails, so a message with this code never reaches the queue.
        return;
    }
    if (message->Code() == IPC_QUOTA_MARK) {
        platform::LockGuard guard(QueueLock());
        market_.CopyFrom(*message);
    }
    IPkRgWnd::Push(message);
}

void IPkRgTransView::ReadMarketDescription(const std::function<void(const IPCS_QUOTA_MARK&)>& reader) const
{
    if (!reader)
        return;
    platform::LockGuard guard(QueueLock());
    reader(market_);
}

void IPkRgTransView::CaptureLoginData()
{
    struct Field {
        const char* name;
        PackString* member;
    };
    const Field fields[] = {
        {"account_content", &accountContent_},
        {"password", &password_},
        {"fund_account", &fundAccount_},
    };
    for (const Field& f : fields) {
        // Clears first, so a field missing from the new login data cannot keep the previous
        // login's value.
        f.member->Reset();
        if (loginData_.GetLength(f.name) > 0) {
            const auto value = loginData_.Find(f.name);
            f.member->Assign(value->data(), static_cast<size_t>(loginData_.GetLength(f.name)));
        }
    }
}

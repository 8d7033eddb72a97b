/*
 * Checks a password change, builds its request and pairs the answer with the password that was
 * sent. Submit queues the new password and hands the request out; the caller then reports a failed
 * send through SendFailed or offers received messages to TakeAnswer. Each method that changes
 * inFlight_ also sets pending_ to match, and Submit refuses while pending_ is set, so the queue
 * holds at most one password.
 */
#include "trade/PasswordChangeModel.h"

#include "common/NetMessages.h"
#include "common/RecvList.h"
#include "platform/SecureWipe.h"
#include "platform/TextCodec.h"
#include "protocol/TradeRequest.h"

namespace {

// The first record of `command` in a received list.
const NET_PACK_PARSE* FirstRecordOf(const IPCS_RECV_LIST& list, int command)
{
    for (int i = 0; i < list.Count(); ++i) {
        const INTER_PACK* item = list.GetItem(i);
        if (!item || item->Category() != IPC_CATEGORY_NET)
            continue;
        const auto* net = dynamic_cast<const INTER_PACK_NET*>(item);
        // Form() is what makes the static_cast below valid, so a pack of another form is skipped
        // even when its command matches.
        if (!net || !net->pack || net->pack->Form() != NET_PACK_FORM_FIELDS || net->pack->command != command)
            continue;
        return static_cast<const NET_PACK_PARSE*>(net->pack.get());
    }
    return nullptr;
}

} // namespace

PasswordChangeModel::~PasswordChangeModel() { ForgetRequests(); }

std::string PasswordChangeModel::CheckText(Check check)
{
    switch (check) {
    case Check::EmptyOld: return "请输入原密码!";
    case Check::BadLength: return "输入密码长度不合要求,必须长度在 6 到 20 个之间!";
    case Check::Mismatch: return "确认密码与新密码不一致,请重新输入!";
    default: return {};
    }
}

PasswordChangeModel::Check PasswordChangeModel::Submit(const std::string& oldPassword,
                                                       const std::string& newPassword,
                                                       const std::string& confirmation, const char* fundAccount,
                                                       std::unique_ptr<INTER_PACK_NET_SEND>* request)
{
    // Cleared first, so a refused check leaves the caller with a null request.
    request->reset();
    if (pending_)
        return Check::Pending;
    if (oldPassword.empty())
        return Check::EmptyOld;
    // The size counts bytes, not characters: three two-byte GBK characters make 6 and pass, while
    // 21 letters are refused.
    if (newPassword.size() < kPasswordMinBytes || newPassword.size() > kPasswordMaxBytes)
        return Check::BadLength;
    if (confirmation != newPassword)
        return Check::Mismatch;
    if (serverType_ == 0)
        return Check::NoServerType;

    TradeRequest r(kPasswordChangeCommand);
    r.Add("version", "1")
        .Add("op_entrust_way", "7")
        .Add("identity_type", "")
        .Add("op_station", "")
        .Add("branch_no ", "1")
        .AddNumber("function_id ", kPasswordChangeFunction)
        .Add("fund_account", fundAccount)
        .Add("password", oldPassword)
        .Add("password_type", "2")
        .Add("new_password", newPassword);
    *request = r.BuildSend();
    pending_ = true;
    inFlight_.push_back(newPassword);
    return Check::Ok;
}

void PasswordChangeModel::SendFailed()
{
    if (!inFlight_.empty()) {
        platform::SecureWipe(inFlight_.back());
        inFlight_.pop_back();
    }
    pending_ = !inFlight_.empty();
}

void PasswordChangeModel::ForgetRequests()
{
    // Wiping comes before clear(), which releases the strings without erasing their bytes.
    for (auto& password : inFlight_)
        platform::SecureWipe(password);
    inFlight_.clear();
    pending_ = false;
}

bool PasswordChangeModel::TakeAnswer(const INTER_PACK* message, Result* out)
{
    if (!message || message->Code() != IPC_RECV_LIST || inFlight_.empty())
        return false;
    const NET_PACK_PARSE* record = FirstRecordOf(static_cast<const IPCS_RECV_LIST&>(*message), kPasswordChangeCommand);
    if (!record)
        return false;

    // A refused change uses up its entry too, so the password is taken out before the result is
    // known.
    std::string password = inFlight_.front();
    platform::SecureWipe(inFlight_.front());
    inFlight_.pop_front();
    pending_ = !inFlight_.empty();

    *out = Result{};
    int64_t errorNo = 0;
    const bool hasErrorNo = record->GetInt64("error_no", &errorNo) != 0;
    const auto info = record->Find("error_info");
    // A record without error_no counts as a failure with -1; otherwise the initial 0 would read as
    // success.
    if (!hasErrorNo) {
        out->errorNo = -1;
        out->text = platform::Utf8ToGbk("异常错误，请重新登录！");
    } else {
        out->errorNo = errorNo;
        out->text = info ? std::string(*info) : std::string();
        out->success = errorNo == 0;
    }
    if (out->success)
        out->newPassword = std::move(password);
    // After a failure the local copy still holds the password; after a success it has been moved
    // into the result.
    platform::SecureWipe(password);
    return true;
}

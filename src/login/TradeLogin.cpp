/*
 * Builds the trade login request and turns the server's answer into a login pack, a verdict and an
 * account record. TakeAnswer copies the answer into the pack, judges "error_no", and lets
 * ParseLoginAnswer fill the record only for an accepted login. The last two functions read single
 * fields back out of a login pack. The small readers at the top give each missing field a fixed
 * default, so parsing has no failure path of its own.
 */
#include "login/TradeLogin.h"

#include "protocol/TradeRequest.h"

#include <cmath>
#include <cstdint>
#include <limits>

const char kTradeLoginAnswerIncomplete[] = "交易服务器的登录应答不完整（缺少错误号），登录失败。";

namespace {

// What the trading codec puts in place of a missing "error_no".
constexpr const char* kCodecMissingErrorNo = "-1";

std::string Text(const NET_PACK_PARSE& r, const char* name)
{
    std::string out;
    GetString(&r, name, &out);
    return out;
}

int64_t Int64(const NET_PACK_PARSE& r, const char* name)
{
    int64_t v = 0;
    r.GetInt64(name, &v);
    return v;
}

int Int32(const NET_PACK_PARSE& r, const char* name)
{
    int v = 0;
    r.GetInt(name, &v);
    return v;
}

// Thousandths, truncated toward zero; out of range saturates rather than
// overflowing the conversion.
int64_t Thousandths(const NET_PACK_PARSE& r, const char* name)
{
    // For example, 12.3456 becomes 12345 and -0.0015 becomes -1.
    double v = 0;
    r.GetDouble(name, &v);
    const double scaled = v * 1000.0;
    if (std::isnan(scaled))
        return 0;
    // As a double this constant rounds up to 2^63, the first value that no longer fits, so >= is
    // needed: the cast below would be undefined for it.
    if (scaled >= 9223372036854775807.0)
        return std::numeric_limits<int64_t>::max();
    if (scaled <= -9223372036854775808.0)
        return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(scaled);
}

// Only the first character counts: "1" gives 1, "A" gives its character code 65, and a missing or
// empty text gives -1, which keeps it apart from kind 0. The unsigned char keeps bytes above 127
// from turning negative.
int IdentityType(const NET_PACK_PARSE& r)
{
    const std::string kind = Text(r, "id_kind");
    if (kind.empty())
        return -1;
    const auto c = static_cast<unsigned char>(kind[0]);
    return (c >= '0' && c <= '9') ? c - '0' : c;
}

} // namespace

std::unique_ptr<NET_PACK_PARSE> TradeLogin::BuildRequest(const std::string& account, const std::string& password)
{
    TradeRequest request(kTradeLoginCommand);
    BuildTradeLoginRequest(account, password, &request);
    return request.BuildPack(1);
}

TradeLoginResult TradeLogin::TakeAnswer(const NET_PACK_PARSE& answer, const std::string& account,
                                        const std::string& password, NET_PACK_PARSE* loginPack, AccountInfo* info)
{
    // The pack is filled before the outcome is known, so it holds the answer and the typed values
    // after a refused login too; callers must go by result.accepted.
    loginPack->CopyFrom(answer);
    loginPack->AddField("password", password);
    loginPack->AddField("account_content", account);

    TradeLoginResult result;
    const auto errorNo = answer.Find("error_no");
    const std::string errorInfo = Text(answer, "error_info");
    // Without an error number nothing says the login passed: it is a
    // failure, never a login with an empty account. The codec marks a
    // missing one as "-1" without a text.
    if (!errorNo || (*errorNo == kCodecMissingErrorNo && errorInfo.empty())) {
        // Clears the record, so data of an earlier login does not outlive an answer without a
        // verdict.
        info->Reset();
        result.message = kTradeLoginAnswerIncomplete;
        return result;
    }
    if (Int64(answer, "error_no") == 0) {
        // Parses the answer, not the login pack, so account_content in the record is what the
        // server sent rather than what was typed.
        ParseLoginAnswer(answer, info);
        result.accepted = true;
        return result;
    }
    // A "-1" that came with a text also ends up here and shows that text. The record is left as it
    // was on this path.
    result.message = errorInfo;
    return result;
}

void TradeLogin::ParseLoginAnswer(const NET_PACK_PARSE& r, AccountInfo* info)
{
    // Resetting first keeps fields that are not assigned below from carrying over values of the
    // previous account.
    info->Reset();
    info->content_type = Text(r, "content_type");
    info->account_content = Text(r, "account_content");
    info->branch_no = Text(r, "branch_no");
    info->stock_account = Text(r, "stock_account");
    info->fund_account = Text(r, "fund_account");
    info->online_time = Int64(r, "online_time");
    info->client_id = Text(r, "client_id");
    info->client_name = Text(r, "client_name");
    info->fundaccount_count = Int32(r, "fundaccount_count");
    info->money_count = Int32(r, "money_count");
    const int moneyType = Int32(r, "money_type");
    // Types outside 0 to 2 fall back to 0, so 3 and -1 both give 0; code that uses the record can
    // rely on that range.
    info->money_type = (moneyType >= 0 && moneyType <= 2) ? moneyType : 0;
    info->client_id2 = Text(r, "client_id");
    info->enable_balance = Thousandths(r, "enable_balance");
    // Both balances come from the one "enable_balance" field, in thousandths.
    info->enable_balance2 = info->enable_balance;
    info->client_rights = Text(r, "client_rights");
    info->bank_no = Text(r, "bank_no");
    info->exchange_type = Text(r, "exchange_type");
    info->exchange_name = Text(r, "exchange_name");
    info->login_date = Int64(r, "login_date");
    info->login_time = Int64(r, "login_time");
    info->last_op_entrust_way = Text(r, "last_op_entrust_way");
    info->last_op_station = Text(r, "last_op_station");
    info->last_op_ip = Text(r, "last_op_ip");
    info->bank_trans_flag = Text(r, "bank_trans_flag");
    info->tabconfirm_flag = Text(r, "tabconfirm_flag");
    info->initpasswd_flag = Text(r, "initpasswd_flag");
    info->init_date = Int64(r, "init_date");
    info->last_date = Int64(r, "last_date");
    info->company_name = Text(r, "company_name");
    info->message_flag = Text(r, "message_flag");
    info->sys_status = Text(r, "sys_status");
    info->sys_status_name = Text(r, "sys_status_name");
    info->remark = Text(r, "remark");
    info->identity_type = IdentityType(r);
    info->id_no = Text(r, "id_no");
    info->svr_date = Int64(r, "svr_date");
    info->svr_time = Int64(r, "svr_time");
}

int TradeLogin::HasAgreementRight(const NET_PACK_PARSE& loginPack)
{
    int64_t rights = 0;
    if (!loginPack.GetInt64("client_rights", &rights))
        return 0;
    // Tests one bit whatever the others are: rights of 6 (4 + 2) give 1, rights of 3 (2 + 1) give
    // 0.
    return (rights & 4) ? 1 : 0;
}

int TradeLogin::GetFundAccount(const NET_PACK_PARSE& loginPack, std::string* fundAccount)
{
    return GetString(&loginPack, "fund_account", fundAccount) ? 1 : 0;
}

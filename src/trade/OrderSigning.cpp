/*
 * Carries an order or cancel from the user's confirmation to the values that get signed.
 * BuildPrecheckRequest sends the confirmed values for pre-processing, ReadPrecheckAnswer picks the
 * record out of the answer, and CheckForSigning compares that record with the confirmed values
 * before it fills the fields to sign. Prices are brought to whole cents by CentsOf in the request,
 * the comparison and the signed text, so the three cannot round differently.
 */
#include "trade/OrderSigning.h"

#include "common/NetPack.h"
#include "common/SharedHelpers.h"
#include "platform/NumberText.h"
#include "platform/TextCodec.h"
#include "protocol/TradeAnswer.h"
#include "protocol/TradeRequest.h"
#include "common/RecvList.h"
#include "common/NetMessages.h"

#include <cstdio>

namespace trade {

void SignOrderRecord::Read(const NET_PACK_PARSE& row)
{
    entrust_action = ReadNumber(row, "entrust_action");
    stock_account = ReadText(row, "stock_account");
    stock_code = ReadText(row, "stock_code");
    entrust_bs = ReadNumber(row, "entrust_bs");
    entrust_price = ReadMoney(row, "entrust_price");
    entrust_amount = ReadNumber(row, "entrust_amount");
    entrust_balance = ReadMoney(row, "entrust_balance");
    entrust_prop = ReadText(row, "entrust_prop");
    entrust_date = ReadNumber(row, "entrust_date");
    entrust_time = ReadNumber(row, "entrust_time");
    entrust_no = ReadText(row, "entrust_no");
}

// Integer division cuts towards zero, so the negative case is rounded as a positive and negated:
// 12494 gives 1249, 12495 gives 1250, -12495 gives -1250.
int64_t CentsOf(int64_t thousandths)
{
    return thousandths >= 0 ? (thousandths + 5) / 10 : -((-thousandths + 5) / 10);
}

std::string MoneyText(int64_t thousandths)
{
    // From the same cents the check compares: printing the double would turn
    // 12.495 into "12.49" (its binary value lies just below), so a price that
    // passed as 12.50 would be signed as 12.49.
    const int64_t cents = CentsOf(thousandths);
    // Negated as unsigned, where even the lowest int64_t value has a defined magnitude.
    const uint64_t magnitude = cents < 0 ? 0 - static_cast<uint64_t>(cents) : static_cast<uint64_t>(cents);
    char text[32];
    // The sign is printed apart from the digits because the whole part can be 0: -50 thousandths
    // are -5 cents, shown as "-0.05".
    std::snprintf(text, sizeof text, "%s%llu.%02llu", cents < 0 ? "-" : "",
                  static_cast<unsigned long long>(magnitude / 100), static_cast<unsigned long long>(magnitude % 100));
    return text;
}

bool MatchesConfirmed(const SignOrderRecord& record, const ConfirmedOrder& confirmed)
{
    // Prices are compared as cents, since the request sent them so: a confirmed 12495 went out as
    // "12.50", and an answer of 12500 must still match.
    if (record.entrust_action != confirmed.action || record.stock_code != confirmed.code ||
        record.entrust_bs != confirmed.entrustBs || CentsOf(record.entrust_price) != CentsOf(confirmed.price) ||
        record.entrust_amount != confirmed.amount)
        return false;
    // The order number is compared only for a cancel, where it says which order is withdrawn.
    return confirmed.action != kActionCancel || record.entrust_no == confirmed.orderNo;
}

OrderSignFields SignFieldsOf(const SignOrderRecord& r, const char* fundAccount)
{
    OrderSignFields f;
    f.transType = platform::FormatInt(r.entrust_action);
    // A std::string must not be built from a null pointer, so a missing account becomes an empty
    // text.
    f.fundAccount = fundAccount ? fundAccount : "";
    f.code = r.stock_code;
    f.bsFlag = platform::FormatInt(r.entrust_bs);
    f.price = MoneyText(r.entrust_price);
    f.amount = platform::FormatInt(r.entrust_amount);
    f.fundAmount = MoneyText(r.entrust_balance);
    f.orderMethod = r.entrust_prop;
    // A date or time of 0 means the row gave none; the field then keeps its default instead of the
    // text "0".
    if (r.entrust_date > 0)
        f.date = platform::FormatInt(r.entrust_date);
    if (r.entrust_time > 0)
        f.time = platform::FormatInt(r.entrust_time);
    f.orderNo = r.entrust_no;
    return f;
}

bool HasUnsafeSignText(const OrderSignFields& f)
{
    // These characters are markup in XML. The list names the fields by hand, so a field added to
    // the signed values must be added here too.
    for (const std::string* s : {&f.transType, &f.fundAccount, &f.code, &f.bsFlag, &f.price, &f.amount,
                                 &f.fundAmount, &f.orderMethod, &f.date, &f.time, &f.orderNo})
        if (s->find_first_of("<>&") != std::string::npos)
            return true;
    return false;
}

// On Differs the fields are left untouched, but on Unsafe they are already filled. Callers must go
// by the result and not by whether the fields hold something.
SignCheck CheckForSigning(const SignOrderRecord& record, const ConfirmedOrder& confirmed, const char* fundAccount,
                          OrderSignFields* fields)
{
    if (!MatchesConfirmed(record, confirmed))
        return SignCheck::Differs;
    *fields = SignFieldsOf(record, fundAccount);
    return HasUnsafeSignText(*fields) ? SignCheck::Unsafe : SignCheck::Ok;
}

std::string SignCheckText(SignCheck check)
{
    switch (check) {
    case SignCheck::Differs: return "预处理结果与确认的内容不一致,未签名,未提交.";
    case SignCheck::Unsafe: return "申报内容含有不允许的字符(<、>、&),未签名,未提交.";
    default: return {};
    }
}

bool IsOthersPrecheck(const INTER_PACK& message, int64_t errorNo, bool found)
{
    const auto* list = dynamic_cast<const IPCS_RECV_LIST*>(&message);
    // An answer with an error is not treated as another view's, even when it names no requester.
    return list && list->requester == 0 && errorNo == 0 && !found;
}

bool ReadPrecheckAnswer(const INTER_PACK* message, int64_t action, SignOrderRecord* kept, int64_t* errorNo,
                        std::string* errorInfo, bool* found)
{
    *found = false;
    TradeAnswer answer;
    // For any other message only *found has been changed; the kept record and the error outputs
    // stay as they were.
    if (!ReadTradeAnswer(message, kPrecheckCommand, kPrecheckCommand, &answer))
        return false;
    *errorNo = answer.errorNo;
    *errorInfo = answer.errorInfo;
    // Reset before the error test, so that a failed answer cannot leave an earlier order's record
    // ready to be signed.
    kept->Reset();
    kept->entrust_action = action;
    if (answer.errorNo != 0)
        return true;
    // The loop runs to the end on purpose: if several rows have the action, the last one is kept.
    for (const NET_PACK_PARSE* row : answer.rows) {
        SignOrderRecord record;
        record.Read(*row);
        if (record.entrust_action == action) {
            *kept = record;
            *found = true;
        }
    }
    return true;
}

void AddOrderHeader(TradeRequest& request, int function)
{
    // The exchange goes between header pairs 4 and 5, which makes it the fifth of eight pairs.
    // Callers add their own fields after this.
    for (int position = 1; position <= 4; ++position)
        request.HeaderPair(position, function);
    request.Add("exchange_type", kTradeExchangeType);
    for (int position = 5; position <= 7; ++position)
        request.HeaderPair(position, function);
}

void BuildPrecheckRequest(const TradeAccount& account, const ConfirmedOrder& confirmed, int64_t action,
                          TradeRequest* out)
{
    TradeRequest& r = *out;
    AddOrderHeader(r, kPrecheckFunction);
    // The price is sent as text rounded to the cent. The order number is sent only for a cancel,
    // although a confirmed deal may hold its intent order's number.
    r.Add("password", account.password)
        .Add("stock_account", account.stockAccount)
        .Add("fund_account", account.fundAccount)
        .Add("stock_code", confirmed.code)
        .Add("entrust_prop", "0")
        .AddNumber("entrust_action", action)
        .AddNumber("entrust_bs", confirmed.entrustBs)
        .Add("entrust_price", MoneyText(confirmed.price))
        .AddNumber("entrust_amount", confirmed.amount)
        .Add("bank_no ", "")
        .Add("entrust_no", action == kActionCancel ? std::string_view(confirmed.orderNo) : std::string_view());
}

std::string PrecheckErrorText(int64_t errorNo, const std::string& errorInfoGbk)
{
    char head[64];
    // The fixed text takes 30 bytes in UTF-8 and the number at most 11, so 64 are enough. The
    // description can have any length and is therefore appended outside the buffer.
    std::snprintf(head, sizeof head, "错误代码:[%d],错误描述:[", static_cast<int>(errorNo));
    return head + platform::GbkToUtf8(errorInfoGbk) + "]";
}

} // namespace trade

/*
 * Collects the name and value pairs of a trading request in sending order and turns them into a
 * message or a pack. The Build...Request functions append to the request they are given without
 * clearing it, so they expect an empty one. They write the function number as a text pair where
 * the request has one and do not touch command_, which must already belong to the same function.
 */
#include "protocol/TradeRequest.h"

#include "common/NetMessages.h"
#include "common/NetPack.h"
#include "platform/NumberText.h"
#include "platform/SecureWipe.h"

#include <cstdio>

// Year 2013, month 5, day 6 gives "20130506"; the zero padding keeps month and day two digits
// wide. The values are not range-checked.
std::string FormatRequestDate(const TradeDate& date)
{
    char text[32];
    std::snprintf(text, sizeof text, "%d%02d%02d", date.year, date.month, date.day);
    return text;
}

// The pairs include the account password, so their texts are overwritten before the memory is
// released.
TradeRequest::~TradeRequest()
{
    for (auto& [name, value] : pairs_) {
        platform::SecureWipe(name);
        platform::SecureWipe(value);
    }
}

// Pairs are appended in call order, and a repeated name adds another pair instead of replacing the
// first.
TradeRequest& TradeRequest::Add(std::string_view name, std::string_view value)
{
    pairs_.emplace_back(std::string(name), std::string(value));
    return *this;
}

// String literals choose this overload. A null pointer becomes an empty value, since a string_view
// must not be built from null, and the explicit string_view sends the call to the other overload
// instead of back here.
TradeRequest& TradeRequest::Add(std::string_view name, const char* value)
{
    return Add(name, std::string_view(value ? value : ""));
}

TradeRequest& TradeRequest::AddNumber(std::string_view name, int64_t value)
{
    return Add(name, platform::FormatInt(value));
}

// Gives one header pair by position, so that a request with a different order can place its own
// pairs in between. The trailing blanks in three of the names are part of the text sent, and
// trimming them would change the name. A position outside 1 to 7 adds nothing.
TradeRequest& TradeRequest::HeaderPair(int position, int function)
{
    switch (position) {
    case 1: return Add("version", "1");
    case 2: return Add("op_branch_no ", "1");
    case 3: return Add("op_entrust_way", "7");
    case 4: return Add("identity_type", "");
    case 5: return Add("op_station", "");
    case 6: return Add("branch_no ", "1");
    case 7: return AddNumber("function_id ", function);
    default: return *this;
    }
}

TradeRequest& TradeRequest::CommonHeader(int function)
{
    for (int position = 1; position <= 7; ++position)
        HeaderPair(position, function);
    return *this;
}

std::unique_ptr<INTER_PACK_NET_SEND> TradeRequest::BuildSend() const
{
    // SetRequest copies the texts: the arrays only point into our pairs.
    std::vector<const char*> names;
    std::vector<const char*> values;
    names.reserve(pairs_.size());
    values.reserve(pairs_.size());
    // Names and values are parallel arrays, matched by index. Their pointers come from c_str(), so
    // pairs_ must not change before SetRequest has returned.
    for (const auto& [name, value] : pairs_) {
        names.push_back(name.c_str());
        values.push_back(value.c_str());
    }
    auto message = std::make_unique<INTER_PACK_NET_SEND>();
    message->SetRequest(kTradeServiceKind, command_, static_cast<unsigned>(pairs_.size()), names.data(),
                        values.data());
    return message;
}

std::unique_ptr<NET_PACK_PARSE> TradeRequest::BuildPack(int objectId) const
{
    auto pack = std::make_unique<NET_PACK_PARSE>();
    pack->objectId = objectId;
    pack->serviceKind = kTradeServiceKind;
    pack->command = command_;
    // Unlike BuildSend, this passes the strings themselves, in the same order.
    for (const auto& [name, value] : pairs_)
        pack->AddField(name, value);
    return pack;
}

namespace {

// "exchange_type", "fund_account", "password", "stock_account": the account
// block of the order and deal lists.
void AddListAccount(const TradeAccount& a, TradeRequest* out)
{
    out->Add("exchange_type", kTradeExchangeType)
        .Add("fund_account", a.fundAccount)
        .Add("password", a.password)
        .Add("stock_account", a.stockAccount);
}

// The single page every list asks for.
void AddPage(TradeRequest* out)
{
    out->AddNumber("request_num", kListRequestRows).Add("position_str", "").Add("query_direction", "");
}

} // namespace

void BuildDayOrdersRequest(const TradeAccount& account, TradeRequest* out)
{
    out->CommonHeader(431);
    AddListAccount(account, out);
    // Filters that are not used are still sent, with an empty value, rather than left out.
    out->Add("locate_entrust_no", "").Add("stock_code", "").Add("action_in", "0").Add("query_type", "1");
    AddPage(out);
}

void BuildDayDealsRequest(const TradeAccount& account, TradeRequest* out)
{
    out->CommonHeader(432);
    AddListAccount(account, out);
    out->Add("stock_code", "").Add("entrust_bs", "");
    AddPage(out);
}

void BuildDealHistoryRequest(const TradeAccount& account, const TradeDate& start, const TradeDate& end,
                             TradeRequest* out)
{
    out->CommonHeader(441);
    AddListAccount(account, out);
    out->Add("stock_code", "")
        .Add("start_date", FormatRequestDate(start))
        .Add("end_date", FormatRequestDate(end));
    AddPage(out);
}

void BuildPositionsRequest(const TradeAccount& account, TradeRequest* out)
{
    // Spelled out instead of calling AddListAccount because this request carries no exchange_type.
    out->CommonHeader(403);
    out->Add("fund_account", account.fundAccount)
        .Add("password", account.password)
        .Add("stock_account", account.stockAccount)
        .Add("stock_code", "");
    AddPage(out);
}

void BuildFundsRequest(const TradeAccount& account, TradeRequest* out)
{
    // Password comes before fund_account here, the reverse of AddListAccount, and there is no page
    // block.
    out->CommonHeader(405);
    out->Add("exchange_type", kTradeExchangeType)
        .Add("password", account.password)
        .Add("fund_account", account.fundAccount)
        .Add("money_type", "");
}

void BuildDeliveryRequest(const TradeAccount& account, const TradeDate& start, const TradeDate& end,
                          TradeRequest* out)
{
    // CommonHeader does not fit: the number goes out under another name, and exchange_type stands
    // between it and the branch pair at position 6. The loop therefore stops at 5 and position 7
    // is never used.
    for (int position = 1; position <= 5; ++position)
        out->HeaderPair(position, 338);
    // This function's server takes its number under the name without the blank.
    out->AddNumber("function_id", 338).Add("exchange_type", kTradeExchangeType).HeaderPair(6, 338);
    out->Add("password", account.password)
        .Add("fund_account", account.fundAccount)
        .Add("stock_code", "")
        .Add("start_date", FormatRequestDate(start))
        .Add("end_date", FormatRequestDate(end))
        .Add("stock_account", account.stockAccount)
        .Add("stock_code", "")
        .Add("deliver_type", "1")
        .Add("query_direction", "1");
    AddPage(out);
}

// Writes its own header pairs instead of calling CommonHeader, since the order differs and the
// names carry no trailing blanks. The account travels as account_content, not fund_account.
void BuildTradeLoginRequest(std::string_view account, std::string_view password, TradeRequest* out)
{
    out->Add("version", "1")
        .Add("password", password)
        .Add("account_content", account)
        .Add("identity_type", "")
        .Add("op_branch_no", "1")
        .Add("op_entrust_way", "7")
        .Add("op_station", "")
        .Add("branch_no", "1")
        .Add("functiion_id", "") // the server's spelling
        .Add("input_content", "1")
        .Add("content_type", "0");
}

// Similar to the login request, but it names the account as fund_account, leaves out op_branch_no
// and sends its function number, 234, as literal text.
void BuildAgreementRequest(std::string_view fundAccount, std::string_view password, TradeRequest* out)
{
    out->Add("version", "1")
        .Add("password", password)
        .Add("fund_account", fundAccount)
        .Add("identity_type", "")
        .Add("op_entrust_way", "7")
        .Add("op_station", "")
        .Add("branch_no", "1")
        .Add("functiion_id", "234"); // the server's spelling
}

/*
 * Turns one parsed text request into one answer packet and keeps the account state those answers
 * depend on. Answer picks a handler by function number and service kind. Login and Agreement check
 * the password themselves, while AccountAnswer asks the order desk first and then the lists. The
 * accounts, last logins and lists are shared with the setters, so each handler and setter takes
 * mutex_ itself. The mutex is not recursive: code that already holds it must not call another
 * method that locks.
 */
#include "TradeService.h"

#include "Calendar.h"
#include "platform/NumberText.h"
#include "platform/TextCodec.h"

#include <cstdio>
#include <utility>

namespace exsim {
namespace {

constexpr uint16_t kLogin = 200;
constexpr uint16_t kAgreement = 234;

// The time as a plain number without leading zeros: 09:05:07 gives 90000 + 500 + 7, so "90507",
// and midnight gives "0".
std::string Hhmmss(time_t t)
{
    std::tm tm{};
    localtime_r(&t, &tm);
    return std::to_string(tm.tm_hour * 10000 + tm.tm_min * 100 + tm.tm_sec);
}

std::string Gbk(const char* utf8) { return platform::Utf8ToGbk(utf8); }

} // namespace

// The initializers follow the order in which the members are declared, and some depend on earlier
// ones: accounts_ copies initial_, and started_ calls clock_. Reordering the members in the class
// would read them before they exist.
TradeService::TradeService(std::vector<Account> accounts, std::function<time_t()> clock, FunctionKnown known,
                           std::string exchangeType, std::string exchangeNameGbk)
    : clock_(std::move(clock)),
      known_(std::move(known)),
      initial_(std::move(accounts)),
      accounts_(initial_),
      started_(clock_()),
      exchangeType_(std::move(exchangeType)),
      exchangeNameGbk_(std::move(exchangeNameGbk)),
      lists_(1, clock_)
{
}

// Seed and commodities change under one lock, so no request can draw lists from the new seed and
// the old commodities.
void TradeService::SetMarket(std::vector<SimCommodity> commodities, uint64_t seed)
{
    std::lock_guard lock(mutex_);
    lists_.SetSeed(seed);
    lists_.SetCommodities(std::move(commodities));
}

void TradeService::SetListFault(int function, ListFault fault)
{
    std::lock_guard lock(mutex_);
    lists_.SetFault(function, std::move(fault));
}

// Returns a copy taken under the lock, so the caller can read it while later requests change the
// lists.
AccountState TradeService::ListState(const std::string& account)
{
    std::lock_guard lock(mutex_);
    return lists_.State(account);
}

// Accounts, last logins and list states go back together, so no list survives from an account's
// earlier life. A refusal set by RefuseLogins stays in force.
void TradeService::ResetAccounts()
{
    std::lock_guard lock(mutex_);
    accounts_ = initial_;
    lastLogin_.clear();
    lists_.Reset();
}

void TradeService::RefuseLogins(int errorNo, const std::string& infoGbk)
{
    std::lock_guard lock(mutex_);
    refuseErrorNo_ = errorNo;
    refuseInfo_ = infoGbk;
}

// The caller must hold mutex_ and use the pointer only while holding it, since ResetAccounts
// replaces the contents of accounts_. Returns nullptr for an unknown account.
Account* TradeService::Lookup(const std::string& account)
{
    for (auto& a : accounts_)
        if (a.account == account)
            return &a;
    return nullptr;
}

Packet TradeService::Answer(uint16_t function, uint8_t kind, std::string_view body, std::string* note)
{
    Packet answer;
    // The header is filled before the body is parsed, so error answers also carry the function
    // number and kind of their request.
    answer.flag = 1;
    answer.kind = kind;
    // Transfer-service answers go to object 6, trade answers to 18: the only
    // ids the client's trading codec takes.
    answer.objectId = kind == kKindTransfer ? kObjectTransfer : kObjectTrade;
    answer.command = function;

    TextFields fields;
    // A malformed body is refused before any handler runs, so handlers can rely on complete
    // key=value pairs.
    if (!ParseTradeText(body, &fields)) {
        *note = "malformed text";
        answer.body = TradeErrorAnswer(kErrBadRequest, Gbk("请求格式错误"));
        return answer;
    }
    // The order of the branches matters: the functions handled here come first, then the desk and
    // lists, and only what nobody took is sorted into unknown or not supported. A login sent with
    // the transfer kind skips this branch and ends further down.
    if (function == kLogin && kind == kKindTrade) {
        answer.body = Login(fields, note);
    } else if (function == kAgreement && kind == kKindTrade) {
        answer.body = Agreement(fields, note);
    } else if (function == kIntentFunction && intents_ != nullptr) {
        answer.body = IntentPageAnswer(*intents_, exchangeType_, fields, note);
    } else if (kind == kKindTrade && AccountAnswer(function, fields, &answer.body, note)) {
        // an order, cancel or password function, or one of the account's lists
    } else if (known_ && !known_(answer.objectId, function)) {
        *note = "unknown function";
        answer.body = TradeErrorAnswer(kErrUnknownFunction, Gbk("功能号不存在"));
    } else {
        *note = kNotSupportedText;
        answer.body = TradeErrorAnswer(kErrNotSupported, kNotSupportedText);
    }
    return answer;
}

bool TradeService::AccountAnswer(int function, const TextFields& f, std::string* body, std::string* note)
{
    std::lock_guard lock(mutex_);
    // The desk works on references to the same accounts and lists, so a change it makes shows in
    // the next list answer. The lock above must cover both calls.
    DeskContext ctx{accounts_, lists_, intents_, clock_};
    std::optional<std::string> answer = orders_.Answer(function, f, ctx, note);
    // The lists are asked only when the desk returned nothing. If both decline, *body stays
    // untouched and the caller goes on to its error branches.
    if (!answer)
        answer = lists_.Answer(function, f, accounts_, note);
    if (!answer)
        return false;
    *body = std::move(*answer);
    return true;
}

std::string TradeService::Login(const TextFields& f, std::string* note)
{
    const std::string* account = FindField(f, "account_content");
    const std::string* password = FindField(f, "password");
    const std::string name = account ? *account : std::string();
    std::lock_guard lock(mutex_);
    *note = "login account=" + name;
    // The refusal is tested before the account and password, so even an unknown account gets the
    // configured error.
    if (refuseErrorNo_ != 0) {
        *note += " refused (fault)";
        return TradeErrorAnswer(refuseErrorNo_, refuseInfo_);
    }
    Account* a = Lookup(name);
    if (!a) {
        *note += " unknown account";
        return TradeErrorAnswer(kErrUnknownAccount, Gbk("客户号不存在"));
    }
    // A missing password field counts as a wrong password.
    if (!password || *password != a->password) {
        *note += " wrong password";
        return TradeErrorAnswer(kErrWrongPassword, Gbk("交易密码错误"));
    }
    const time_t now = clock_();
    const auto last = lastLogin_.find(a->account);
    // The answer reports the login before this one, so the old time is read before it is
    // overwritten. On a first login the server's start time stands in: started at 09:05:07, it
    // tells login_time 90507.
    const time_t previous = last == lastLogin_.end() ? started_ : last->second;
    lastLogin_[a->account] = now;
    *note += " ok rights=" + std::to_string(a->rights);

    TradeAnswerWriter w;
    w.Field("error_no", "0");
    w.Field("error_info", Gbk("登录成功"));
    w.Field("content_type", "0");
    w.Field("account_content", a->account);
    w.Field("branch_no", "1");
    w.Field("stock_account", a->account);
    w.Field("fund_account", a->account);
    w.Field("online_time", "0");
    w.Field("client_id", a->account);
    w.Field("client_name", platform::Utf8ToGbk(a->nameUtf8));
    w.Field("fundaccount_count", "1");
    w.Field("money_count", "1");
    w.Field("money_type", "0");
    w.Field("enable_balance", platform::FormatFixed(a->balance, 2));
    w.Field("client_rights", std::to_string(a->rights));
    w.Field("bank_no", "");
    w.Field("exchange_type", exchangeType_);
    w.Field("exchange_name", exchangeNameGbk_);
    w.Field("login_date", std::to_string(LocalDate(previous)));
    w.Field("login_time", Hhmmss(previous));
    w.Field("last_op_entrust_way", "7");
    w.Field("last_op_station", "");
    w.Field("last_op_ip", "127.0.0.1");
    w.Field("bank_trans_flag", "0");
    w.Field("tabconfirm_flag", "0");
    w.Field("initpasswd_flag", "0");
    w.Field("init_date", "20110101");
    w.Field("last_date", std::to_string(LocalDate(previous)));
    w.Field("company_name", Gbk("测试交易所"));
    w.Field("message_flag", "0");
    w.Field("sys_status", "0");
    w.Field("sys_status_name", Gbk("正常"));
    w.Field("remark", "");
    w.Field("id_kind", "0");
    w.Field("id_no", "110101199001010000");
    w.Field("svr_date", std::to_string(LocalDate(now)));
    w.Field("svr_time", Hhmmss(now));
    w.EndRow();
    return w.Take();
}

// Here the account comes from fund_account, where Login reads account_content. The granted right
// shows up in client_rights at the account's next login.
std::string TradeService::Agreement(const TextFields& f, std::string* note)
{
    const std::string* fund = FindField(f, "fund_account");
    const std::string* password = FindField(f, "password");
    std::lock_guard lock(mutex_);
    *note = "agreement account=" + (fund ? *fund : std::string());
    Account* a = fund ? Lookup(*fund) : nullptr;
    if (!a) {
        *note += " unknown account";
        return TradeErrorAnswer(kErrUnknownAccount, Gbk("资金账号不存在"));
    }
    if (!password || *password != a->password) {
        *note += " wrong password";
        return TradeErrorAnswer(kErrWrongPassword, Gbk("交易密码错误"));
    }
    // Signed once, the account keeps the right (until ResetAccounts).
    a->rights |= kAgreementRight;
    *note += " ok";
    TradeAnswerWriter w;
    w.Field("error_no", "0");
    w.Field("error_info", Gbk("签约成功"));
    w.EndRow();
    return w.Take();
}

} // namespace exsim

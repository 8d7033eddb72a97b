/*
 * Answers the trade list requests (orders, deals, positions, funds, deliveries) from simulated
 * account states. Answer checks the request's layout and function number, applies a configured
 * fault, then checks the account and password before one of the list methods writes the rows.
 * StateOf builds an account's state on first use from the seed, the date and the commodities, and
 * keeps it until the day changes or Reset runs. All accounts share one entrust number counter,
 * which NewEntrustNo also draws from. Changing the seed or the commodities resets the states,
 * because they were built from the old values.
 */
#include "TradeLists.h"

#include "Calendar.h"
#include "Market.h"
#include "platform/NumberText.h"
#include "platform/TextCodec.h"

#include <algorithm>

namespace exsim {

namespace {

using Names = std::vector<const char*>;

// The trailing spaces in some names are part of the field names. Requests are compared with them
// exactly, and Answer looks up "function_id " with its space, so trimming them would reject
// requests that now match.
const Names kHeader = {"version", "op_branch_no ", "op_entrust_way", "identity_type", "op_station", "branch_no ",
                       "function_id "};
const Names kPage = {"request_num", "position_str", "query_direction"};

Names Join(std::initializer_list<Names> parts)
{
    Names all;
    for (const auto& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

// Gives the accepted field sequences of a function, with more than one where requests come in
// several forms. An empty result means the function is not a list, and Answer relies on that to
// decline it. Sequences are compared by position, so a name may occur twice, as stock_code does in
// 338.
const std::vector<Names>& Layouts(int function)
{
    static const Names listAccount = {"exchange_type", "fund_account", "password", "stock_account"};
    static const std::map<int, std::vector<Names>> layouts = {
        // day orders and the lookup of one order; the cancellable orders
        {431,
         {Join({kHeader, listAccount, {"locate_entrust_no", "stock_code", "action_in", "query_type"}, kPage}),
          Join({kHeader, listAccount, {"entrust_no", "stock_code", "action_in", "query_type"}, kPage})}},
        {432, {Join({kHeader, listAccount, {"stock_code", "entrust_bs"}, kPage})}},
        {441, {Join({kHeader, listAccount, {"stock_code", "start_date", "end_date"}, kPage})}},
        // the funds view's positions; order entry's
        {403,
         {Join({kHeader, {"fund_account", "password", "stock_account", "stock_code"}, kPage}),
          Join({kHeader, {"fund_account", "password", "stock_account", "stock_code", "query_type"}, kPage})}},
        {405, {Join({kHeader, {"exchange_type", "password", "fund_account", "money_type"}})}},
        {338,
         {Join({{"version", "op_branch_no ", "op_entrust_way", "identity_type", "op_station", "function_id",
                 "exchange_type", "branch_no ", "password", "fund_account", "stock_code", "start_date", "end_date",
                 "stock_account", "stock_code", "deliver_type", "query_direction"},
                kPage})}},
    };
    // Static because the function returns a reference, which must outlive the call.
    static const std::vector<Names> none;
    const auto it = layouts.find(function);
    return it == layouts.end() ? none : it->second;
}

std::string Quote(const std::string& s) { return "\"" + s + "\""; }

std::string Money(double v, int decimals = 2) { return platform::FormatFixed(v, decimals); }

std::string Int(int64_t v) { return platform::FormatInt(v); }

const std::string* Value(const TextFields& f, const char* key) { return FindField(f, key); }

// Reads a yyyymmdd number; a missing field gives 0.
int DateOf(const TextFields& f, const char* key)
{
    const std::string* v = Value(f, key);
    return v ? platform::ParseInt(*v) : 0;
}

std::string Gbk(const char* utf8) { return platform::Utf8ToGbk(utf8); }

} // namespace

// Keeps the market's index order and widens the price to double for the account calculations.
std::vector<SimCommodity> MarketCommodities(const Market& market)
{
    std::vector<SimCommodity> out;
    for (int i = 0; i < market.Count(); ++i)
        out.push_back({market.Commodity(i).code, market.Commodity(i).nameGbk,
                       static_cast<double>(market.Commodity(i).price)});
    return out;
}

TradeLists::TradeLists(uint64_t seed, std::function<time_t()> clock) : seed_(seed), clock_(std::move(clock)) {}

// The states are built from the commodities, so they are thrown away here. Passing an empty list
// makes the next StateOf load the default market's commodities.
void TradeLists::SetCommodities(std::vector<SimCommodity> commodities)
{
    commodities_ = std::move(commodities);
    Reset();
}

void TradeLists::SetSeed(uint64_t seed)
{
    seed_ = seed;
    Reset();
}

// Replaces an earlier fault for the same function. A fault of kind None switches it off, and
// faults survive Reset.
void TradeLists::SetFault(int function, ListFault fault)
{
    faults_[function] = std::move(fault);
}

// Clears the states and restarts the numbering together, so the lists built next start again from
// 10001. Any AccountState reference handed out earlier is dead after this.
void TradeLists::Reset()
{
    states_.clear();
    nextEntrustNo_ = 10001;
}

// Finds or creates the state of one account. The day check comes first so that a new state is
// built for the current date. The returned reference ends when the states are cleared, which a
// later call can do after midnight, so callers should not keep it across calls.
AccountState& TradeLists::StateOf(const std::string& account)
{
    const int today = LocalDate(clock_ ? clock_() : time(nullptr));
    // Only the states go at a day change; the entrust counter runs on, unlike in Reset.
    if (today != today_) {
        states_.clear(); // a new day: the day's lists start again
        today_ = today;
    }
    if (commodities_.empty()) {
        // Without the market's list, the default market's commodities.
        commodities_ = MarketCommodities(Market(MarketOptions{}, clock_ ? clock_() : time(nullptr)));
    }
    auto it = states_.find(account);
    // The counter is passed by pointer, so accounts draw from one number sequence instead of each
    // starting at 10001.
    if (it == states_.end())
        it = states_.emplace(account, MakeAccountState(account, seed_, today_, commodities_, &nextEntrustNo_)).first;
    return it->second;
}

const AccountState& TradeLists::State(const std::string& account)
{
    return StateOf(account);
}

// Returns the counter's value and then raises it: called right after Reset it gives 10001, the
// next call 10002.
std::string TradeLists::NewEntrustNo() { return Int(nextEntrustNo_++); }

const std::vector<SimCommodity>& TradeLists::Commodities()
{
    StateOf(std::string()); // without the market's list, the default market's
    return commodities_;
}

// Returns an empty string when the request fits one layout exactly, otherwise a message about the
// layout that matched furthest. For a 431 request whose 12th pair is stock_code, both layouts stop
// after 11 matches and the first is reported: pair 12: expected "locate_entrust_no", got
// "stock_code". A function without layouts would also give an empty string, so Answer rules that
// out beforehand.
std::string TradeLists::LayoutDifference(int function, const TextFields& request)
{
    const auto& layouts = Layouts(function);
    std::string best;
    size_t bestMatch = 0;
    for (const Names& names : layouts) {
        size_t i = 0;
        while (i < names.size() && i < request.size() && request[i].first == names[i])
            ++i;
        // Both lengths must be used up; otherwise a request with missing or extra pairs at the end
        // would pass.
        if (i == names.size() && i == request.size())
            return std::string();
        std::string why;
        if (i < names.size() && i < request.size())
            why = "pair " + std::to_string(i + 1) + ": expected " + Quote(names[i]) + ", got " +
                  Quote(request[i].first);
        else if (i < names.size())
            why = "pair " + std::to_string(i + 1) + ": expected " + Quote(names[i]) + ", got nothing";
        else
            why = "pair " + std::to_string(i + 1) + ": unexpected " + Quote(request[i].first);
        // Strictly greater, so on a tie the earlier layout's message stays. The empty test lets
        // the first layout in even when nothing matched.
        if (best.empty() || i > bestMatch) {
            best = why;
            bestMatch = i;
        }
    }
    return best;
}

// Returns nullopt only for a function that is not a list, leaving it to the caller; rejected
// requests get an error answer instead. The order of the checks decides which error a request with
// several problems receives. A new list function needs both a layout and a case in the switch
// below.
std::optional<std::string> TradeLists::Answer(int function, const TextFields& body, const std::vector<Account>& accounts,
                                              std::string* note)
{
    if (Layouts(function).empty())
        return std::nullopt;
    *note = "list " + std::to_string(function);
    // The body opens with the function number; the request's pairs follow.
    if (body.empty() || body[0].first != "func" || platform::ParseInt(body[0].second) != function) {
        *note += " no func field";
        return TradeErrorAnswer(kErrBadRequest, "the body must open with func=" + std::to_string(function));
    }
    // The func pair is cut off here, so pair 1 in a layout message is the pair right after it.
    const TextFields f(body.begin() + 1, body.end());
    const std::string difference = LayoutDifference(function, f);
    if (!difference.empty()) {
        *note += " bad layout: " + difference;
        return TradeErrorAnswer(kErrBadRequest, difference);
    }
    // The value of the server function field must name this function.
    const std::string* id = Value(f, function == 338 ? "function_id" : "function_id ");
    // The 338 layout spells the name without the trailing space that the shared header has, hence
    // the two keys.
    if (!id || platform::ParseInt(*id) != function) {
        *note += " wrong function_id";
        return TradeErrorAnswer(kErrBadRequest, "function_id does not match func");
    }
    // Faults come after the layout checks, so a malformed request still reports its own error, and
    // before the account checks, so a fault applies whichever account is named.
    const auto fault = faults_.find(function);
    if (fault != faults_.end() && fault->second.kind != ListFault::None) {
        *note += " fault";
        if (fault->second.kind == ListFault::Error)
            return TradeErrorAnswer(fault->second.errorNo, fault->second.infoGbk);
        // The other kinds of fault answer with a single row that holds nothing but error_info,
        // written without the success writer.
        TradeAnswerWriter w;
        w.Field("error_info", fault->second.infoGbk);
        w.EndRow();
        return w.Take();
    }

    const std::string* locate = Value(f, "locate_entrust_no");
    // An empty locate_entrust_no falls through to the account's order list. The second 431 layout
    // has entrust_no in that place, which leaves locate null and leads to the same list.
    if (function == 431 && locate && !locate->empty())
        return Lookup(*locate, accounts);

    const std::string* fund = Value(f, "fund_account");
    const std::string* password = Value(f, "password");
    // Without a fund_account field the test fails for each account, so the request ends as an
    // unknown account.
    const auto account = std::find_if(accounts.begin(), accounts.end(),
                                      [&](const Account& a) { return fund && a.account == *fund; });
    if (account == accounts.end()) {
        *note += " unknown account";
        return TradeErrorAnswer(kErrUnknownAccount, Gbk("资金账号不存在"));
    }
    if (!password || *password != account->password) {
        *note += " wrong password";
        return TradeErrorAnswer(kErrWrongPassword, Gbk("交易密码错误"));
    }
    const AccountState& s = StateOf(account->account);
    *note += " account=" + account->account;
    switch (function) {
    // An action_in of 1 asks for the cancellable orders; other values give all of the day's
    // orders.
    case 431: return Orders(f, s, Value(f, "action_in") && *Value(f, "action_in") == "1");
    // The bounds enclose every yyyymmdd date, so the date filter in Deals lets all of the day's
    // deals through.
    case 432: return Deals(s.deals, 0, 99999999, s, false);
    case 403: return Positions(s);
    case 405: return Funds(s);
    case 441:
    case 338: {
        const int from = DateOf(f, "start_date");
        const int to = DateOf(f, "end_date");
        // Equal dates pass and select that single day, since both ends are included in the
        // filters.
        if (from > to)
            return TradeErrorAnswer(kErrBadRequest, Gbk("开始日期大于结束日期"));
        return function == 441 ? Deals(s.history, from, to, s, true) : Deliveries(s, from, to);
    }
    default: return std::nullopt;
    }
}

namespace {

// Maps the status code to its display name in GBK; a code missing from the table is shown as
// unknown rather than failing.
std::string StatusName(const std::string& status)
{
    static const std::map<std::string, const char*> names = {{"2", "已报"}, {"5", "部撤"}, {"6", "已撤"}, {"7", "部成"},
                                                             {"8", "已成"}, {"9", "废单"}, {"W", "待确认"}};
    const auto it = names.find(status);
    return Gbk(it == names.end() ? "未知" : it->second);
}

// Writes the fields of one order, shared by the order list and the single lookup so that both have
// the same columns. The caller supplies the row and ends it. Positions start at 1, and report_no
// is one higher, so the first row carries 2.
void OrderRow(TradeAnswerWriter& w, const SimOrder& o, const std::string& account, int64_t position)
{
    w.Field("position_str", Int(position));
    w.Field("stock_account", account);
    w.Field("stock_code", o.code);
    w.Field("stock_name", o.nameGbk);
    w.Field("entrust_no", o.entrustNo);
    w.Field("entrust_time", Int(o.entrustTime));
    w.Field("entrust_bs", Int(o.bs));
    w.Field("entrust_price", Money(o.price, 3));
    w.Field("entrust_amount", Int(o.amount));
    w.Field("business_amount", Int(o.dealt));
    // Stays 0 until something is dealt; after that the order's own price serves as the deal price.
    w.Field("business_price", Money(o.dealt > 0 ? o.price : 0.0, 3));
    w.Field("entrust_status", o.status);
    w.Field("status_name", StatusName(o.status));
    w.Field("report_no", Int(position + 1));
    w.Field("report_time", Int(o.reportTime));
    w.Field("entrust_type", "0");
    w.Field("type_name", Gbk("委托"));
    w.Field("cancel_info", "");
    w.Field("entrust_prop", "0");
    w.Field("entrust_prop_name", Gbk("买卖"));
    w.Field("exchange_type", "KBQ");
    w.Field("entrust_way", "7");
    w.Field("entrust_way_name", Gbk("网上委托"));
}

} // namespace

std::string TradeLists::Orders(const TextFields&, const AccountState& s, bool cancellable)
{
    TradeSuccessWriter w;
    int64_t position = 0;
    for (const SimOrder& o : s.orders) {
        if (cancellable && !o.IsOpen())
            continue;
        // The position rises only for rows written: with three orders and the second one closed,
        // the cancellable list has positions 1 and 2.
        OrderRow(w.Row(), o, s.account, ++position);
        w.EndRow();
    }
    return w.Take();
}

// Searches the accounts in the order given and returns the first order with this number as a
// one-row list. StateOf builds the state of an account that has not been used yet, so its orders
// can be found too.
std::string TradeLists::Lookup(const std::string& entrustNo, const std::vector<Account>& accounts)
{
    for (const Account& a : accounts) {
        const AccountState& s = StateOf(a.account);
        for (const SimOrder& o : s.orders) {
            if (o.entrustNo != entrustNo)
                continue;
            TradeSuccessWriter w;
            OrderRow(w.Row(), o, s.account, 1);
            w.EndRow();
            return w.Take();
        }
    }
    return TradeErrorAnswer(kErrOrderNotFound, Gbk("委托不存在"));
}

// Serves both the day's deals and the history. Deals outside from..to are skipped without using up
// a position, and both ends count as inside.
std::string TradeLists::Deals(const std::vector<SimDeal>& deals, int from, int to, const AccountState& s, bool history)
{
    TradeSuccessWriter w;
    int64_t position = 0;
    for (const SimDeal& d : deals) {
        if (d.date < from || d.date > to)
            continue;
        TradeAnswerWriter& r = w.Row();
        ++position;
        r.Field("position_str", Int(position));
        r.Field("record_num", Int(position));
        r.Field("serial_no", Int(d.businessNo));
        r.Field("date", Int(d.date));
        r.Field("stock_account", s.account);
        r.Field("stock_code", d.code);
        r.Field("stock_name", d.nameGbk);
        r.Field("entrust_bs", Int(d.bs));
        r.Field("bs_name", d.bsNameGbk);
        r.Field("entrust_price", Money(d.price, 3));
        r.Field("entrust_amount", Int(d.amount));
        r.Field("business_amount", Int(d.amount));
        r.Field("business_price", Money(d.price, 3));
        r.Field("business_time", Int(d.time));
        r.Field("business_status", "0");
        r.Field("status_name", Gbk("成交"));
        r.Field("business_times", "1");
        r.Field("entrust_no", d.entrustNo);
        r.Field("report_no", Int(position));
        r.Field("business_balance", Money(d.Balance(), 3));
        r.Field("business_no", Int(d.businessNo));
        r.Field("business_type", "0");
        r.Field("type_name", Gbk("买卖"));
        // History rows add signed changes as the account sees them. A buy (bs 1) of 10 with a
        // balance of 50 gives amount 10 and balance -50; a sale gives -10 and 50.
        if (history) {
            r.Field("occur_amount", Int(d.bs == 1 ? d.amount : -d.amount));
            r.Field("occur_balance", Money(d.bs == 1 ? -d.Balance() : d.Balance(), 3));
        }
        r.Field("remark", "");
        w.EndRow();
    }
    return w.Take();
}

std::string TradeLists::Positions(const AccountState& s)
{
    TradeSuccessWriter w;
    int64_t position = 0;
    for (const SimPosition& p : s.positions) {
        TradeAnswerWriter& r = w.Row();
        ++position;
        const double value = p.last * static_cast<double>(p.amount);
        r.Field("position_str", Int(position));
        r.Field("record_num", Int(position));
        r.Field("stock_account", s.account);
        r.Field("stock_code", p.code);
        r.Field("stock_name", p.nameGbk);
        r.Field("current_amount", Int(p.amount));
        r.Field("enable_amount", Int(p.enable));
        r.Field("last_price", Money(p.last, 3));
        r.Field("cost_price", Money(p.cost, 3));
        // Profit is market value minus cost: 100 held at a last price of 12 and a cost of 10 gives
        // 1200 - 1000 = 200.
        r.Field("income_balance", Money(value - p.cost * static_cast<double>(p.amount), 3));
        r.Field("hand_flag", "0");
        r.Field("market_value", Money(value, 3));
        w.EndRow();
    }
    return w.Take();
}

// Always a single row. Total assets are the cash balance plus the market value of the positions:
// 1000 in cash and 250 in goods gives 1250.
std::string TradeLists::Funds(const AccountState& s)
{
    TradeSuccessWriter answer;
    TradeAnswerWriter& w = answer.Row();
    w.Field("money_type", "0");
    w.Field("current_balance", Money(s.fundBalance, 2));
    w.Field("enable_balance", Money(s.enableBalance, 3));
    w.Field("fund_balance", Money(s.fundBalance, 2));
    w.Field("market_value", Money(s.MarketValue(), 2));
    w.Field("asset_balance", Money(s.fundBalance + s.MarketValue(), 2));
    return answer.Take();
}

// Lists trades together with entries that are neither buy nor sell, which have bs 0. Those entries
// get no entrust number and no bs_name, and take their balance from the record instead of from
// price and amount.
std::string TradeLists::Deliveries(const AccountState& s, int from, int to)
{
    TradeSuccessWriter w;
    int64_t position = 0;
    for (const SimDelivery& d : s.deliveries) {
        if (d.date < from || d.date > to)
            continue;
        TradeAnswerWriter& r = w.Row();
        ++position;
        r.Field("position_str", Int(position));
        r.Field("record_num", Int(position));
        r.Field("date", Int(d.date));
        // Gives 4001 for a buy and 4002 for a sale; bs 0 is also written as 4001, so business_name
        // has to tell those rows apart.
        r.Field("business_flag", Int(d.bs == 0 ? 4001 : 4000 + d.bs));
        r.Field("business_name", d.businessNameGbk);
        r.Field("type_name", "");
        r.Field("business_time", Int(d.time));
        r.Field("seat_no", "001");
        r.Field("stock_account", s.account);
        r.Field("fund_account", s.account);
        r.Field("stock_code", d.code);
        r.Field("stock_name", d.nameGbk);
        r.Field("entrust_no", d.bs ? Int(d.reportNo) : "");
        r.Field("entrust_bs", Int(d.bs));
        r.Field("bs_name", d.bs == 1 ? Gbk("买入") : (d.bs == 2 ? Gbk("卖出") : ""));
        r.Field("business_price", Money(d.price, 3));
        r.Field("occur_balance", Money(d.balance, 3));
        // The amount is negated here for a sale, while occur_balance above is written just as the
        // record holds it.
        r.Field("occur_amount", Int(d.bs == 2 ? -d.amount : d.amount));
        r.Field("report_no", Int(d.reportNo));
        r.Field("report_time", Int(d.reportTime));
        r.Field("business_no", Int(d.businessNo));
        // For a trade this is price times amount, so 10 at 5 gives 50 whatever the direction; a bs
        // 0 entry shows its recorded balance.
        r.Field("business_balance", Money(d.bs ? d.price * static_cast<double>(d.amount) : d.balance, 3));
        r.Field("post_balance", Money(d.postBalance, 3));
        r.Field("post_amount", Int(d.postAmount));
        r.Field("fare0", Money(d.fare, 2));
        r.Field("fare1", "0");
        r.Field("fare2", "0");
        r.Field("fare3", "0");
        r.Field("farex", "0");
        r.Field("remark", "");
        w.EndRow();
    }
    return w.Take();
}

} // namespace exsim

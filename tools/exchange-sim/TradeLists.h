#pragma once
// The trade server's list functions over the accounts' states: day orders
// (431, also the cancellable orders and the lookup of one order by number
// over every account), day deals (432), deal history (441), positions (403),
// funds (405) and delivery statements (338).
//
// Strict about requests: a request whose pair names or their order differ
// from every layout the client sends for the function is answered with an
// error naming the first difference, so a regression of the client's
// builders fails loudly. The password is checked wherever one is carried.
#include "AccountState.h"
#include "Accounts.h"
#include "TradeText.h"

#include <ctime>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace exsim {

// A fault of one function's answers.
struct ListFault {
    enum Kind { None, Error, NoErrorNo } kind = None;
    int errorNo = -99;
    std::string infoGbk = "fault";
};

class Market;

// The market's commodities as the lists draw from them.
std::vector<SimCommodity> MarketCommodities(const Market& market);

class TradeLists {
public:
    TradeLists(uint64_t seed, std::function<time_t()> clock);

    // The commodities positions and orders are drawn from (the market's).
    void SetCommodities(std::vector<SimCommodity> commodities);
    void SetSeed(uint64_t seed);

    // The answer body when function is one of the list functions; nullopt
    // otherwise. body: the request's fields, "func" first. accounts: every
    // account the server knows.
    std::optional<std::string> Answer(int function, const TextFields& body, const std::vector<Account>& accounts,
                                      std::string* note);

    void SetFault(int function, ListFault fault);
    // States are made again on next use (after accounts were reset).
    void Reset();
    // The state of an account (made on first use).
    const AccountState& State(const std::string& account);
    // For the order functions, which change the lists.
    AccountState& MutableState(const std::string& account) { return StateOf(account); }
    std::string NewEntrustNo();
    const std::vector<SimCommodity>& Commodities();

    // "" when the request's names (without "func") match one of the
    // function's layouts, else the first difference against the closest one.
    static std::string LayoutDifference(int function, const TextFields& request);

private:
    AccountState& StateOf(const std::string& account);
    std::string Orders(const TextFields& f, const AccountState& s, bool cancellable);
    std::string Lookup(const std::string& entrustNo, const std::vector<Account>& accounts);
    std::string Deals(const std::vector<SimDeal>& deals, int from, int to, const AccountState& s, bool history);
    std::string Positions(const AccountState& s);
    std::string Funds(const AccountState& s);
    std::string Deliveries(const AccountState& s, int from, int to);

    uint64_t seed_;
    std::function<time_t()> clock_;
    std::vector<SimCommodity> commodities_;
    std::map<std::string, AccountState> states_;
    std::map<int, ListFault> faults_;
    int64_t nextEntrustNo_ = 10001;
    int today_ = 0;
};

} // namespace exsim

#pragma once
// What the trade server knows of one account: its funds, positions, the
// day's orders and deals, and past deals and delivery statements. Made from
// the exchange's seed and the account, so every run of a seed shows the same
// lists; the numbers vary (decimals, losses, Chinese names, equal times,
// several days) so every column of the client's lists has something to show.
#include <cstdint>
#include <string>
#include <vector>

namespace exsim {

struct SimCommodity {
    std::string code;
    std::string nameGbk;
    double price = 1.0;
};

struct SimPosition {
    std::string code, nameGbk;
    int64_t amount = 0;
    int64_t enable = 0;
    double cost = 0;
    double last = 0;
};

struct SimOrder {
    std::string entrustNo;
    int64_t entrustTime = 0; // yyyymmddhhmmss
    int64_t reportTime = 0;  // hhmmss
    int bs = 1;              // 1 buy, 2 sell
    std::string code, nameGbk;
    double price = 0;
    int64_t amount = 0;
    int64_t dealt = 0;
    std::string status; // one code character

    // Reported (2) or partly dealt (7): still in the market, so cancellable.
    bool IsOpen() const { return status == "2" || status == "7"; }
};

struct SimDeal {
    int date = 0; // yyyymmdd
    int time = 0; // hhmmss
    std::string code, nameGbk;
    int bs = 1;
    std::string bsNameGbk; // may be empty: the client then names the side itself
    double price = 0;
    int64_t amount = 0;
    int64_t businessNo = 0;
    std::string entrustNo;
    double Balance() const;
};

struct SimDelivery {
    int date = 0;
    int time = 0;
    std::string businessNameGbk;
    std::string code, nameGbk;
    int bs = 0;
    double price = 0;
    int64_t amount = 0;
    double balance = 0;     // money moved, negative when paid out
    int64_t postAmount = 0; // holding afterwards
    double postBalance = 0; // funds afterwards
    int64_t reportNo = 0;
    int64_t reportTime = 0; // yyyymmddhhmmss
    int64_t businessNo = 0;
    double fare = 0;
};

struct AccountState {
    std::string account;
    double fundBalance = 0;
    double enableBalance = 0;
    std::vector<SimPosition> positions;
    std::vector<SimOrder> orders;
    std::vector<SimDeal> deals;   // the day's
    std::vector<SimDeal> history; // past days
    std::vector<SimDelivery> deliveries;

    double MarketValue() const;
};

// The state of an account on trading day `today`. Order numbers are drawn
// from *nextEntrustNo (shared by every account, so a number names one order).
AccountState MakeAccountState(const std::string& account, uint64_t seed, int today,
                              const std::vector<SimCommodity>& commodities, int64_t* nextEntrustNo);

} // namespace exsim

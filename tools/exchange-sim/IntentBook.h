#pragma once
// The transfer service's intent orders: per commodity and side, the offers
// to buy or sell that traders leave for agreement deals. Seeded from the
// market (every commodity holds some, a few pages deep), then changed by
// signed intent orders (Add) and the deals that take them (Take). Function
// 300 pages through them (IntentPageAnswer).
#include "TradeText.h"

#include <cstdint>
#include <ctime>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace exsim {

class Market;

inline constexpr int kIntentFunction = 300;
inline constexpr int kIntentBuy = 1;
inline constexpr int kIntentSell = 2;

struct IntentEntry {
    std::string entrustNo;
    std::string commCode;
    std::string account;
    int side = kIntentBuy; // 1 buy, 2 sell
    double price = 0;
    int64_t num = 0;  // units (100 a hand)
    int64_t time = 0; // seconds since 1970
};

class IntentBook {
public:
    // Each commodity gets between 3 and 40 orders a side, priced around its
    // previous close, placed over the hour before `now`.
    IntentBook(const Market& market, time_t now, uint64_t seed);
    IntentBook() = default;

    // A new order; returns its entrust number.
    std::string Add(int side, const std::string& commCode, const std::string& account, double price, int64_t num,
                    int64_t time);
    // A deal takes up to num units; the order goes when nothing is left.
    // False for an unknown number.
    bool Take(const std::string& entrustNo, int64_t num);
    std::optional<IntentEntry> Find(const std::string& entrustNo) const;
    // The orders of one side of a commodity, newest first (equal times in
    // entrust-number order).
    std::vector<IntentEntry> Side(const std::string& commCode, int side) const;
    size_t Count(const std::string& commCode, int side) const { return Side(commCode, side).size(); }

private:
    mutable std::mutex mutex_;
    std::map<std::string, IntentEntry> orders_;
    uint64_t next_ = 1;
};

// The answer body of function 300: request fields mark_code, comm_code,
// entrust_bs, page_num, entrust_nos (numbers joined by "|": the page the
// client shows), request_num. With entrust_nos a listed number still on the
// page comes back as "U", a listed one gone as "D" and the rest in full;
// without, every order of the page in full. Row 1 carries error_no,
// error_info, entrust_bs, total_items and page_num.
std::string IntentPageAnswer(const IntentBook& book, const std::string& marketCode, const TextFields& request,
                             std::string* note);

} // namespace exsim

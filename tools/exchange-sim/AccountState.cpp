/*
 * Builds one account's made-up books from a random generator seeded with the exchange seed and the
 * account text. MakeAccountState draws positions, the day's orders with their deals, and past
 * deals, then derives the delivery statements and both balances from them. One generator serves
 * all the steps, so adding, removing or moving a draw changes what every later draw gives. Funds
 * pass through the statements as a running total, and what open buy orders hold is taken off at
 * the end.
 */
#include "AccountState.h"

#include "Calendar.h"
#include "platform/TextCodec.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace exsim {

namespace {

// Halves go away from zero: Round(1.25, 1) scales to 12.5, rounds to 13 and gives 1.3.
double Round(double v, int decimals)
{
    const double scale = std::pow(10.0, decimals);
    return std::round(v * scale) / scale;
}

// Starts from the seed and folds in each byte by xor and multiply, wrapping at 64 bits, so the
// result depends on byte order too. Reading bytes as unsigned char keeps those from 0x80 up from
// being sign-extended.
uint64_t Mix(uint64_t seed, const std::string& account)
{
    uint64_t h = seed ^ 0x9E3779B97F4A7C15ull;
    for (const unsigned char c : account)
        h = (h ^ c) * 0x100000001B3ull;
    return h;
}

// The trading day `back` weekdays before ymd.
int WeekdaysBefore(int ymd, int back)
{
    int d = ymd;
    while (back > 0) {
        // Weekend days are stepped over without being counted, so one back from a Monday is the
        // Friday. Holidays of the Calendar class are not looked at.
        d = AddDays(d, -1);
        const int w = Weekday(d);
        if (w != 0 && w != 6)
            --back;
    }
    return d;
}

// Seconds after midnight as hhmmss.
int Hhmmss(int seconds)
{
    // For 34200 seconds: 9 * 10000, plus 570 % 60 = 30 times 100, plus 0, gives 93000.
    return seconds / 3600 * 10000 + seconds / 60 % 60 * 100 + seconds % 60;
}

constexpr int kOpenSeconds = 9 * 3600 + 30 * 60;

} // namespace

double SimDeal::Balance() const
{
    return Round(price * static_cast<double>(amount), 3);
}

double AccountState::MarketValue() const
{
    // Each position is rounded before it is added, so the total agrees with the sum of the rounded
    // rows.
    double sum = 0;
    for (const auto& p : positions)
        sum += Round(p.last * static_cast<double>(p.amount), 3);
    return sum;
}

AccountState MakeAccountState(const std::string& account, uint64_t seed, int today,
                              const std::vector<SimCommodity>& commodities, int64_t* nextEntrustNo)
{
    AccountState s;
    s.account = account;
    // Leaves before any order number is taken, with zero funds and empty lists. Going on would
    // make pick(n) divide by zero.
    if (commodities.empty())
        return s;
    std::mt19937_64 rng(Mix(seed, account));
    // Gives 0 to n - 1, so n must be above zero; unit below gives 0 up to but not including 1.
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<uint64_t>(n)); };
    auto unit = [&] { return static_cast<double>(rng() % 1000000) / 1000000.0; };
    const int n = static_cast<int>(commodities.size());
    const std::string buyDeal = platform::Utf8ToGbk("买入");
    const std::string sellDeal = platform::Utf8ToGbk("卖出");

    // Positions: a few commodities, some at a loss, one worth nothing much.
    const int held = std::min(n, 3 + pick(4));
    // Shuffled indexes give each position a different commodity; held never exceeds n, so k stays
    // inside the list.
    std::vector<int> order(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        order[static_cast<size_t>(i)] = i;
    std::shuffle(order.begin(), order.end(), rng);
    for (int k = 0; k < held; ++k) {
        const SimCommodity& c = commodities[static_cast<size_t>(order[static_cast<size_t>(k)])];
        SimPosition p;
        p.code = c.code;
        p.nameGbk = c.nameGbk;
        // Whole hundreds from 100 to 3000, with 5 more on the first position for an odd lot.
        p.amount = 100 * (1 + pick(30)) + (k == 0 ? 5 : 0);
        // The second position has 100 less enabled than held. The amount is at least 100, so this
        // cannot go below zero.
        p.enable = p.amount - (k == 1 ? 100 : 0);
        p.last = Round(std::max(0.01, static_cast<double>(c.price)), 2);
        // Cost around the price: some positions gain, some lose, one breaks even.
        p.cost = k == 2 ? p.last : Round(p.last * (0.8 + 0.4 * unit()), 3);
        s.positions.push_back(p);
    }

    // The day's orders: statuses of every kind, two at the same second.
    const char* statuses[] = {"2", "7", "8", "8", "6", "9", "W", "2"};
    const int orders = 6 + pick(5);
    int seconds = kOpenSeconds + pick(300);
    for (int k = 0; k < orders; ++k) {
        const SimCommodity& c = commodities[static_cast<size_t>(pick(n))];
        SimOrder o;
        // Advances the caller's counter without a lock, so calls sharing it must not overlap.
        o.entrustNo = std::to_string((*nextEntrustNo)++);
        if (k != 3) // the fourth order shares the third's second
            seconds += 7 + pick(900);
        const int t = Hhmmss(seconds);
        // Widened before the multiply, because a yyyymmdd number times a million does not fit an
        // int.
        o.entrustTime = static_cast<int64_t>(today) * 1000000 + t;
        o.reportTime = Hhmmss(seconds + 1);
        o.bs = 1 + pick(2);
        o.code = c.code;
        o.nameGbk = c.nameGbk;
        o.price = Round(std::max(0.01, c.price * (0.95 + 0.1 * unit())), 2);
        o.amount = 100 * (1 + pick(10));
        o.status = statuses[static_cast<size_t>(k) % 8];
        // Status 8 is dealt in full, 7 by half, the others not at all. Amounts are multiples of
        // 100, so the half is exact: 300 gives 150.
        o.dealt = o.status == "8" ? o.amount : (o.status == "7" ? o.amount / 2 : 0);
        s.orders.push_back(o);
        // Dealt orders have their deals, one named by the server, one not.
        if (o.dealt > 0) {
            SimDeal d;
            d.date = today;
            d.time = Hhmmss(seconds + 2);
            d.code = o.code;
            d.nameGbk = o.nameGbk;
            d.bs = o.bs;
            // Orders k = 1, 2, 3 and 9 can have deals; of these 3 and 9 get the empty name.
            d.bsNameGbk = k % 3 == 0 ? std::string() : (o.bs == 1 ? buyDeal : sellDeal);
            d.price = o.price;
            d.amount = o.dealt;
            // The last digit is the deal's index, which stays below ten, so two deals of the day
            // cannot share a number.
            d.businessNo = 700000 + static_cast<int64_t>(s.deals.size()) + static_cast<int64_t>(pick(1000)) * 10;
            d.entrustNo = o.entrustNo;
            s.deals.push_back(d);
        }
    }

    // Past deals over the last 20 trading days, one to three a day on some days.
    for (int back = 1; back <= 20; ++back) {
        if (pick(3) == 0)
            continue;
        const int date = WeekdaysBefore(today, back);
        const int count = 1 + pick(3);
        for (int k = 0; k < count; ++k) {
            const SimCommodity& c = commodities[static_cast<size_t>(pick(n))];
            SimDeal d;
            d.date = date;
            d.time = Hhmmss(kOpenSeconds + pick(5 * 3600 + 1800));
            d.code = c.code;
            d.nameGbk = c.nameGbk;
            d.bs = 1 + pick(2);
            d.bsNameGbk = d.bs == 1 ? buyDeal : sellDeal;
            d.price = Round(std::max(0.01, c.price * (0.9 + 0.2 * unit())), 3);
            d.amount = 100 * (1 + pick(8));
            // Numbered in the order made, newest day first and before the sort, so the numbers do
            // not follow time.
            d.businessNo = 500000 + static_cast<int64_t>(s.history.size());
            d.entrustNo = std::to_string(100000 + static_cast<int64_t>(s.history.size()));
            s.history.push_back(d);
        }
    }
    // The statements below keep running totals, which only make sense from the oldest deal to the
    // newest.
    std::sort(s.history.begin(), s.history.end(),
              [](const SimDeal& a, const SimDeal& b) { return std::tie(a.date, a.time) < std::tie(b.date, b.time); });

    // Delivery statements: each past deal settles, with a commission; a
    // deposit opens the period and a dividend comes on one day.
    double funds = 500000.0 + Round(unit() * 500000.0, 2);
    // One weekday before the oldest possible past deal, so the deposit comes first.
    const int first = WeekdaysBefore(today, 21);
    SimDelivery deposit;
    deposit.date = first;
    deposit.time = 90000;
    deposit.businessNameGbk = platform::Utf8ToGbk("银行转存");
    deposit.balance = funds;
    deposit.postBalance = funds;
    deposit.reportTime = static_cast<int64_t>(first) * 1000000 + 90000;
    deposit.reportNo = 1;
    s.deliveries.push_back(deposit);
    int64_t reportNo = 2;
    std::vector<std::pair<std::string, int64_t>> holdings;
    for (const SimDeal& d : s.history) {
        SimDelivery v;
        v.date = d.date;
        v.time = d.time;
        v.businessNameGbk = platform::Utf8ToGbk(d.bs == 1 ? "买入交割" : "卖出交割");
        v.code = d.code;
        v.nameGbk = d.nameGbk;
        v.bs = d.bs;
        v.price = d.price;
        v.amount = d.amount;
        // 0.08% of the deal but at least 5: a deal of 10000 costs 8, one of 1000 costs 5.
        v.fare = Round(std::max(5.0, d.Balance() * 0.0008), 2);
        // The fare is paid on both sides: with a fare of 8, a buy of 10000 moves -10008 and a sale
        // moves 9992.
        v.balance = Round((d.bs == 1 ? -d.Balance() : d.Balance()) - v.fare, 3);
        funds = Round(funds + v.balance, 3);
        auto it = std::find_if(holdings.begin(), holdings.end(), [&](const auto& h) { return h.first == d.code; });
        if (it == holdings.end()) // what was held before the period
            it = holdings.insert(holdings.end(), {d.code, 1000});
        // A code's first deal starts from 1000 held, so a buy of 300 leaves 1300.
        it->second += d.bs == 1 ? d.amount : -d.amount;
        v.postAmount = it->second;
        v.postBalance = funds;
        v.reportNo = reportNo++;
        v.reportTime = static_cast<int64_t>(d.date) * 1000000 + d.time;
        v.businessNo = d.businessNo;
        s.deliveries.push_back(v);
    }
    if (!s.history.empty()) {
        SimDelivery dividend;
        // The history is sorted, so its last deal has the latest date; deals end before 15:00,
        // which keeps the dividend last.
        dividend.date = s.history.back().date;
        dividend.time = 150500;
        dividend.businessNameGbk = platform::Utf8ToGbk("红利入账");
        dividend.code = s.history.back().code;
        dividend.nameGbk = s.history.back().nameGbk;
        dividend.balance = 12.345;
        funds = Round(funds + dividend.balance, 3);
        dividend.postBalance = funds;
        dividend.reportNo = reportNo++;
        dividend.reportTime = static_cast<int64_t>(dividend.date) * 1000000 + 150500;
        s.deliveries.push_back(dividend);
    }

    // Funds now: what the statements leave, less what open buy orders hold.
    s.fundBalance = Round(std::max(1000.0, funds), 2);
    // Only the undealt part counts: 300 at 10.00 with 150 dealt holds back 1500.
    double held_back = 0;
    for (const SimOrder& o : s.orders)
        if (o.bs == 1 && o.IsOpen())
            held_back += o.price * static_cast<double>(o.amount - o.dealt);
    s.enableBalance = Round(std::max(0.0, s.fundBalance - held_back), 3);
    return s;
}

} // namespace exsim

#pragma once
// A deterministic market made from a seed: commodities with GBK names and
// price limits, a trading calendar, day bars back to the first calendar year,
// minute ticks and deals for the market day, and real-time quotes that the
// server moves at a chosen rate. Only moves inside the day's sessions become
// deals of the day. Static data never changes after
// construction; the moving part is guarded by one lock.
#include "Calendar.h"
#include "QuoteItems.h"

#include <cstdint>
#include <ctime>
#include <deque>
#include <mutex>
#include <random>
#include <string>
#include <vector>

namespace exsim {

struct MarketOptions {
    uint64_t seed = 1;
    int commodities = 50;        // 1 .. 10000
    std::string code = "KBQ";
    std::string nameUtf8 = "文化艺术品市场";
    // Listing year of the commodities. Bars are served from 2011 whatever it
    // says: the client asks for years from 2011 on, and an empty year answer
    // cannot carry the year asked.
    int firstYear = 2011;
};

// Deals kept per market day over all commodities (about 20 bytes each); each
// commodity keeps its share, its latest deals. At the default 3 moves a
// second per commodity that holds whole trading days for up to 370
// commodities; 10,000 keep 1600 each.
inline constexpr size_t kDealBudget = 16'000'000;

class Market {
public:
    Market(const MarketOptions& options, time_t now);

    const std::string& Code() const { return code_; }
    const std::string& NameGbk() const { return nameGbk_; }
    const Calendar& GetCalendar() const { return calendar_; }
    int Count() const { return static_cast<int>(static_.size()); }
    // Index of a code, -1 when unknown.
    int Find(const std::string& code) const;
    const CommodityItem& Commodity(int i) const { return static_[i].item; }

    // Moves the market day on when the clock has passed into a new one.
    void Roll(time_t now);
    int MarketDay() const;
    // The market list entry of the market day: its open and close, and as
    // next the start of the following trading day (always in the future).
    MarketItem Describe() const;

    BasePriceItem BasePrices(int i) const;
    QuoteItem Quote(int i) const;
    // Whether now lies inside a session of the market day.
    bool InSession(time_t now) const;
    // Applies n quote moves, spread over the commodities, stamped now. Moves
    // outside the sessions change the quotes only: they are not deals of the day.
    void Move(int n, time_t now);

    // Day bar of commodity i on trading day ymd (any trading day of the calendar).
    BarItem DayBar(int i, int ymd) const;
    // Completed day bars of a year from fromYmd on: a past year whole, the
    // current year (of the clock at the last Roll) only before the market day.
    std::vector<BarItem> YearBars(int i, int year, int fromYmd) const;
    // Sections of a date in local times; none when it is not a trading day.
    std::vector<std::pair<uint32_t, uint32_t>> SessionsOf(int ymd) const;
    // Minute ticks of a past trading day.
    std::vector<TickItem> TicksOfDate(int i, int ymd) const;
    // Ticks and deals of the market day from a time on.
    std::vector<TickItem> TicksFrom(int i, uint32_t from) const;
    std::vector<DealItem> DealsFrom(int i, uint32_t from) const;

private:
    struct Static {
        CommodityItem item;
        double base = 0; // price level the bars wander around
    };
    // A deal as kept: the trader numbers are drawn from 0 .. 9999999 and the
    // direction rides in the buyer's top bit.
    struct StoredDeal {
        uint32_t time = 0;
        float cur = 0;
        float volume = 0;
        uint32_t buyerAndDirection = 0;
        uint32_t seller = 0;
    };
    struct Live {
        QuoteItem quote;
        BasePriceItem basePrices;
        std::deque<StoredDeal> deals;
    };

    double CloseOn(int i, int ymd) const;
    uint64_t Hash(int i, int64_t a, uint64_t salt) const;
    double Unit(int i, int64_t a, uint64_t salt) const; // [0,1)
    void StartDay(int day, time_t now);
    void Trade(Live& live, float price, float volume, uint32_t time, uint16_t direction,
               uint64_t noise, bool file);
    bool InSessionLocked(time_t now) const;
    void SetBook(Live& live, uint64_t noise) const;

    uint64_t seed_;
    std::string code_;
    std::string nameGbk_;
    Calendar calendar_;
    std::vector<Static> static_;
    size_t dealCap_;

    mutable std::mutex mutex_;
    int day_ = 0;
    int clockYear_ = 0;
    std::vector<Live> live_;
    std::mt19937_64 rng_;
    size_t cursor_ = 0;
};

} // namespace exsim

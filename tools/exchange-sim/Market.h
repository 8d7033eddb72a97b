#pragma once
// A deterministic market made from a seed: commodities with GBK names and
// price limits, a trading calendar, day bars back to the first calendar year,
// minute ticks and deals for the market day, and real-time quotes that the
// server moves at a chosen rate. Static data never changes after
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
    int firstYear = 2011;        // the client never asks for history before 2011
};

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
    // Applies n quote moves, spread over the commodities, stamped now.
    void Move(int n, time_t now);

    // Day bar of commodity i on trading day ymd (any trading day of the calendar).
    BarItem DayBar(int i, int ymd) const;
    // Completed day bars of a year (for the current year only days before the market day).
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
    struct Live {
        QuoteItem quote;
        BasePriceItem basePrices;
        std::deque<DealItem> deals;
    };

    double CloseOn(int i, int ymd) const;
    uint64_t Hash(int i, int64_t a, uint64_t salt) const;
    double Unit(int i, int64_t a, uint64_t salt) const; // [0,1)
    void StartDay(int day, time_t now);
    void Trade(Live& live, float price, float volume, uint32_t time, uint16_t direction,
               uint64_t noise);
    void SetBook(Live& live, uint64_t noise) const;

    uint64_t seed_;
    std::string code_;
    std::string nameGbk_;
    Calendar calendar_;
    std::vector<Static> static_;
    size_t dealCap_;

    mutable std::mutex mutex_;
    int day_ = 0;
    std::vector<Live> live_;
    std::mt19937_64 rng_;
    size_t cursor_ = 0;
};

} // namespace exsim

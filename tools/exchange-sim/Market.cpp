/*
 * Simulates a market of commodities whose prices follow from a seed. Past days are not stored:
 * their bars and ticks are computed on demand by hashing seed, commodity and day, so a repeated
 * question gets the same answer. The running day is kept per commodity in live_, built by
 * StartDay, which replays the minutes up to now, and then advanced by Move. Roll has to be called
 * as time passes, since it switches to the next market day. mutex_ guards the day, the clock year
 * and the live data, while static_ is filled by the constructor and read without it.
 */
#include "Market.h"

#include "platform/TextCodec.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace exsim {
namespace {

// The splitmix64 step: it spreads its input over all 64 bits, so neighbouring seeds, indexes and
// days give unrelated-looking values. Changing a constant changes the generated prices.
uint64_t SplitMix(uint64_t x)
{
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

float Cents(double v) { return static_cast<float>(std::round(v * 100.0) / 100.0); }

constexpr const char* kKinds[] = {"青花", "粉彩", "紫砂", "翡翠", "书画", "青铜", "白玉", "漆器",
                                  "木雕", "刺绣", "汝窑", "景泰蓝", "端砚", "田黄", "寿山", "唐卡"};
constexpr const char* kItems[] = {"瓷瓶", "茶壶", "山水卷", "花鸟图", "香炉", "印章", "笔筒",
                                  "屏风", "如意", "镇纸", "佛像", "手串", "碗", "扇面"};
constexpr const char* kAreas[] = {"景德镇", "宜兴", "苏州", "杭州", "北京", "西安", "洛阳", "福州"};
constexpr const char* kPlaces[] = {"一号仓", "二号仓", "三号仓", "中心库"};

// Must equal the minutes of the two sessions together, as MinuteTime maps the indexes past the
// first session into the second.
constexpr int kMinutesPerDay = 240;
// Each salt gives the same commodity and day a separate stream of values; sharing one ties values
// together, as kSaltHold does for hold and buyNum.
constexpr uint64_t kSaltNoise = 1, kSaltOpen = 2, kSaltHigh = 3, kSaltLow = 4, kSaltVol = 5,
                   kSaltHold = 6, kSaltBase = 7, kSaltPhase = 8, kSaltTick = 9, kSaltBook = 10;

// Local time of trading minute m (0 .. 239) of a day.
uint32_t MinuteTime(int ymd, int m)
{
    const auto& s = Calendar::Sessions();
    // Session times have the form hhmmss: 93000 to 113000 would give (11 - 9) * 60 + (30 - 30) =
    // 120 minutes, and minute 125 would then fall 5 minutes into the second session.
    const int first = (s[0].end / 10000 - s[0].start / 10000) * 60 + (s[0].end / 100 % 100 - s[0].start / 100 % 100);
    const int hhmmss = m < first ? s[0].start : s[1].start;
    const int off = m < first ? m : m - first;
    return static_cast<uint32_t>(LocalTime(ymd, hhmmss) + off * 60);
}

} // namespace

Market::Market(const MarketOptions& options, time_t now)
    : seed_(options.seed),
      code_(options.code.substr(0, 8)),
      nameGbk_(platform::Utf8ToGbk(options.nameUtf8)),
      calendar_(std::min(options.firstYear, 2011), LocalDate(now) / 10000 + 1),
      rng_(SplitMix(options.seed))
{
    const int n = std::clamp(options.commodities, 1, 10000);
    dealCap_ = kDealBudget / static_cast<size_t>(n);
    clockYear_ = LocalDate(now) / 10000;
    static_.resize(static_cast<size_t>(n));
    const uint32_t listed = static_cast<uint32_t>(LocalTime(options.firstYear * 10000 + 101, 0));
    for (int i = 0; i < n; ++i) {
        Static& s = static_[static_cast<size_t>(i)];
        char code[16];
        std::snprintf(code, sizeof code, "%06d", 800001 + i);
        s.item.code = code;
        const uint64_t h = Hash(i, 0, kSaltBase);
        // Every pair of words once, then again with a number: names stay unique.
        const uint64_t shuffle = SplitMix(options.seed);
        // shuffle is the same for every i, so i % 16 and i / 16 walk through all 16 * 14 = 224
        // pairs; i = 224 repeats the first pair and gets the number 1.
        std::string name = std::string(kKinds[(static_cast<uint64_t>(i) + shuffle) % 16]) +
                           kItems[(static_cast<uint64_t>(i) / 16 + (shuffle >> 8)) % 14];
        if (i >= 16 * 14)
            name += std::to_string(i / (16 * 14));
        s.item.nameGbk = platform::Utf8ToGbk(name);
        s.base = 5.0 + static_cast<double>((h >> 16) % 19500) / 100.0;
        s.item.tradeFlag = 1;
        s.item.tradeType = 0;
        s.item.start = 1;
        s.item.liquidity = static_cast<float>(1000 + (h >> 32) % 9000);
        s.item.price = Cents(s.base);
        s.item.volume = static_cast<float>(100000 + (h >> 40) % 900000);
        s.item.minBuy = 100;
        s.item.endTime = static_cast<uint32_t>(LocalTime((calendar_.LastYear() + 5) * 10000 + 1231, 0));
        s.item.deliverTime = listed;
        s.item.exitTime = s.item.endTime;
        s.item.produceAreaGbk = platform::Utf8ToGbk(kAreas[(h >> 48) % 8]);
        s.item.deliverPlaceGbk = platform::Utf8ToGbk(kPlaces[(h >> 56) % 4]);
    }
    live_.resize(static_.size());
    // Comes last, because StartDay needs static_ filled and live_ at full size.
    StartDay(calendar_.MarketDay(now), now);
}

// Keeps no state, so the result does not depend on the order of calls. The nested mixing stops
// swapped inputs, such as commodity 1 with day 2 and commodity 2 with day 1, from simply
// cancelling out.
uint64_t Market::Hash(int i, int64_t a, uint64_t salt) const
{
    return SplitMix(seed_ ^ SplitMix(static_cast<uint64_t>(i) * 0x100000001B3ull ^
                                     SplitMix(static_cast<uint64_t>(a) ^ (salt << 56))));
}

double Market::Unit(int i, int64_t a, uint64_t salt) const
{
    // The top 53 bits divided by 2 to the power 53: a double holds them exactly, and the result is
    // at least 0 and below 1.
    return static_cast<double>(Hash(i, a, salt) >> 11) / 9007199254740992.0;
}

int Market::Find(const std::string& code) const
{
    // Codes are "8" followed by the index, dense from 800001.
    if (code.size() != 6 || code.find_first_not_of("0123456789") != std::string::npos)
        return -1;
    // The check above leaves six digits, so stoi can neither throw nor overflow; "800001" gives
    // index 0.
    const int i = std::stoi(code) - 800001;
    return i >= 0 && i < Count() ? i : -1;
}

double Market::CloseOn(int i, int ymd) const
{
    const auto day = DayNumber(ymd);
    const double phase = Unit(i, 0, kSaltPhase) * 6.283;
    // Small enough that even ten days apart the close stays inside the
    // previous close's limits, so the limits never have to cut a bar.
    const double period = 240.0 + static_cast<double>(Hash(i, 1, kSaltPhase) % 240);
    // With the noise below, the exponent stays within 0.15 + 0.02 + 0.01 = 0.18 either way, so a
    // close lies between about 0.84 and 1.20 times the base price.
    const double wave = 0.15 * std::sin(static_cast<double>(day) * 6.283 / period + phase) +
                        0.02 * std::sin(static_cast<double>(day) * 6.283 / 37.0 + 2 * phase);
    const double noise = 0.02 * (Unit(i, day, kSaltNoise) - 0.5);
    return static_[static_cast<size_t>(i)].base * std::exp(wave + noise);
}

BarItem Market::DayBar(int i, int ymd) const
{
    const int prev = calendar_.PrevTradingDay(ymd);
    const auto day = DayNumber(ymd);
    // A day without a predecessor in the calendar uses its own close. From a previous close of
    // 20.00 come the limits 18.00 and 22.00 and an open between 19.80 and 20.20.
    const double prevClose = Cents(CloseOn(i, prev ? prev : ymd));
    BarItem b;
    b.day = static_cast<uint32_t>(LocalTime(ymd, 0));
    b.maxRise = Cents(prevClose * 1.1);
    b.maxFall = Cents(prevClose * 0.9);
    auto limit = [&](double v) { return std::clamp(Cents(v), b.maxFall, b.maxRise); };
    b.close = limit(CloseOn(i, ymd));
    b.open = limit(prevClose * (1.0 + 0.02 * (Unit(i, day, kSaltOpen) - 0.5)));
    // High and low start from the larger and the smaller of open and close, so both prices stay
    // between them even after rounding and clamping.
    b.high = limit(std::max(b.open, b.close) * (1.0 + 0.01 * Unit(i, day, kSaltHigh)));
    b.low = limit(std::min(b.open, b.close) * (1.0 - 0.01 * Unit(i, day, kSaltLow)));
    b.volume = static_cast<float>(1000 + Hash(i, day, kSaltVol) % 50000);
    b.money = Cents(b.volume * (b.open + b.close) / 2.0);
    b.hold = static_cast<float>(100000 + Hash(i, day, kSaltHold) % 50000);
    b.buyNum = std::floor(b.volume * static_cast<float>(Unit(i, day, kSaltHold)));
    b.sellNum = b.volume - b.buyNum;
    return b;
}

std::vector<BarItem> Market::YearBars(int i, int year, int fromYmd) const
{
    int today, clockYear;
    {
        std::lock_guard lock(mutex_);
        today = day_;
        clockYear = clockYear_;
    }
    // From 1 January until the first trading day's 08:00 the market day is
    // still in the old year, which by then is complete.
    const bool current = year >= clockYear;
    std::vector<BarItem> bars;
    for (int d : calendar_.TradingDays(year))
        if (d >= fromYmd && (!current || d < today))
            bars.push_back(DayBar(i, d));
    return bars;
}

std::vector<std::pair<uint32_t, uint32_t>> Market::SessionsOf(int ymd) const
{
    std::vector<std::pair<uint32_t, uint32_t>> out;
    if (!calendar_.IsTradingDay(ymd))
        return out;
    for (const auto& s : Calendar::Sessions())
        out.emplace_back(static_cast<uint32_t>(LocalTime(ymd, s.start)), static_cast<uint32_t>(LocalTime(ymd, s.end)));
    return out;
}

std::vector<TickItem> Market::TicksOfDate(int i, int ymd) const
{
    std::vector<TickItem> ticks;
    if (!calendar_.IsTradingDay(ymd))
        return ticks;
    // A bridge from the day's open to its close inside its high and low.
    const BarItem bar = DayBar(i, ymd);
    const int64_t day = DayNumber(ymd);
    ticks.reserve(kMinutesPerDay);
    for (int m = 0; m < kMinutesPerDay; ++m) {
        const double t = static_cast<double>(m) / (kMinutesPerDay - 1);
        // Moves the price at most a quarter of the day's range off the straight line. day * 1000 +
        // m keeps the keys of different minutes apart, as m stays below 1000.
        const double wobble = (bar.high - bar.low) * 0.5 * (Unit(i, day * 1000 + m, kSaltTick) - 0.5);
        TickItem tick;
        tick.time = MinuteTime(ymd, m);
        // The first and last ticks are pinned, so the series meets the bar's open and close
        // exactly.
        tick.cur = m == 0 ? bar.open : m == kMinutesPerDay - 1 ? bar.close
                 : std::clamp(Cents(bar.open + (bar.close - bar.open) * t + wobble), bar.low, bar.high);
        tick.volume = std::floor(bar.volume / kMinutesPerDay);
        tick.direction = static_cast<uint16_t>(m > 0 && tick.cur < ticks.back().cur ? 2 : 1);
        ticks.push_back(tick);
    }
    return ticks;
}

void Market::StartDay(int day, time_t now)
{
    // Held for the whole rebuild, so readers see the old day or the new one, never a mix. DayBar,
    // SetBook and Trade take no lock themselves.
    std::lock_guard lock(mutex_);
    day_ = day;
    const int prev = calendar_.PrevTradingDay(day);
    for (size_t k = 0; k < static_.size(); ++k) {
        const int i = static_cast<int>(k);
        Live& live = live_[k];
        live = Live{};
        const BarItem today = DayBar(i, day);
        BasePriceItem& base = live.basePrices;
        base.code = static_[k].item.code;
        base.lastClose = prev ? DayBar(i, prev).close : today.open;
        base.lastStrike = base.lastClose;
        base.lastHold = prev ? DayBar(i, prev).hold : today.hold;
        base.maxRise = today.maxRise;
        base.maxFall = today.maxFall;
        base.open = today.open;
        QuoteItem& q = live.quote;
        q.code = base.code;
        q.cur = q.high = q.low = today.open;
        q.hold = base.lastHold;
        SetBook(live, Hash(i, DayNumber(day), kSaltBook));
        // Minute ticks from the open up to now.
        double price = today.open;
        const int64_t dn = DayNumber(day);
        for (int m = 0; m < kMinutesPerDay; ++m) {
            const uint32_t t = MinuteTime(day, m);
            // Before the first session nothing is replayed, and the quote rests at the open with
            // volume 0.
            if (static_cast<time_t>(t) > now)
                break;
            const uint64_t h = Hash(i, dn * 1000 + m, kSaltTick);
            // A random walk of at most 0.3 % a minute, each step starting from the price of the
            // minute before.
            const double next = price * (1.0 + 0.006 * (static_cast<double>(h % 10000) / 10000.0 - 0.5));
            const float p = std::clamp(Cents(next), base.maxFall, base.maxRise);
            Trade(live, p, static_cast<float>(10 + (h >> 20) % 400), t, p < price ? 2 : 1, h, true);
            price = p;
        }
    }
}

void Market::SetBook(Live& live, uint64_t noise) const
{
    QuoteItem& q = live.quote;
    for (int k = 0; k < 5; ++k) {
        q.buyPrice[k] = std::max(0.01f, Cents(q.cur - 0.01 * (k + 1)));
        q.sellPrice[k] = Cents(q.cur + 0.01 * (k + 1));
        q.buyVolume[k] = static_cast<float>(100 + (noise >> (k * 6)) % 900);
        q.sellVolume[k] = static_cast<float>(100 + (noise >> (k * 6 + 30)) % 900);
    }
    q.buy = q.buyPrice[0];
    q.sell = q.sellPrice[0];
}

void Market::Trade(Live& live, float price, float volume, uint32_t time, uint16_t direction, uint64_t noise,
                   bool file)
{
    QuoteItem& q = live.quote;
    q.cur = price;
    q.high = std::max(q.high, price);
    // Volume 0 marks the day's first trade, which sets both high and low to its own price; these
    // tests must come before the volume is added.
    q.low = q.volume == 0 ? price : std::min(q.low, price);
    if (q.volume == 0)
        q.high = price;
    q.volume += volume;
    q.money = Cents(static_cast<double>(q.money) + static_cast<double>(volume) * price);
    SetBook(live, noise);
    // Outside the sessions the quote has moved by now, but no deal is stored.
    if (!file)
        return;
    StoredDeal d;
    d.time = time;
    d.cur = price;
    d.volume = volume;
    // Buyer numbers below 10000000 fit in 24 bits, so the top bit is free to mark direction 2;
    // DealsFrom and TicksFrom take the two apart again.
    d.buyerAndDirection = static_cast<uint32_t>(noise % 10000000) | (direction == 2 ? 0x80000000u : 0);
    d.seller = static_cast<uint32_t>((noise >> 24) % 10000000);
    live.deals.push_back(d);
    if (live.deals.size() > dealCap_)
        live.deals.pop_front();
}

void Market::Roll(time_t now)
{
    {
        // Locked in its own scope, because MarketDay and StartDay lock mutex_ themselves. The year
        // is updated even when the market day stays the same, which YearBars needs on 1 January.
        std::lock_guard lock(mutex_);
        clockYear_ = LocalDate(now) / 10000;
    }
    const int day = calendar_.MarketDay(now);
    if (day != MarketDay())
        StartDay(day, now);
}

int Market::MarketDay() const
{
    std::lock_guard lock(mutex_);
    return day_;
}

MarketItem Market::Describe() const
{
    const int day = MarketDay();
    MarketItem m;
    m.code = code_;
    m.nameGbk = nameGbk_;
    m.open = static_cast<uint32_t>(LocalTime(day, Calendar::kOpen));
    m.close = static_cast<uint32_t>(LocalTime(day, Calendar::kClose));
    const int next = calendar_.NextTradingDay(day);
    m.next = static_cast<uint32_t>(LocalTime(next ? next : AddDays(day, 1), Calendar::kDayStart));
    return m;
}

// Returns a copy, so the caller needs no lock afterwards; i must be a valid index, not Find's -1.
BasePriceItem Market::BasePrices(int i) const
{
    std::lock_guard lock(mutex_);
    return live_[static_cast<size_t>(i)].basePrices;
}

QuoteItem Market::Quote(int i) const
{
    std::lock_guard lock(mutex_);
    return live_[static_cast<size_t>(i)].quote;
}

// The caller holds mutex_, which guards day_. A session includes its start second and excludes its
// end.
bool Market::InSessionLocked(time_t now) const
{
    for (const auto& [start, end] : SessionsOf(day_))
        if (now >= static_cast<time_t>(start) && now < static_cast<time_t>(end))
            return true;
    return false;
}

bool Market::InSession(time_t now) const
{
    std::lock_guard lock(mutex_);
    return InSessionLocked(now);
}

void Market::Move(int n, time_t now)
{
    std::lock_guard lock(mutex_);
    const bool file = InSessionLocked(now);
    for (int k = 0; k < n; ++k) {
        // The cursor carries on from the previous call, so commodities take turns even when n is
        // smaller than their count.
        const size_t idx = cursor_++ % live_.size();
        Live& live = live_[idx];
        const uint64_t r = rng_();
        const double u = static_cast<double>(r % 10000) / 10000.0 - 0.5;
        float p = Cents(live.quote.cur * (1.0 + 0.004 * u));
        // A small move can round away: 10.00 with u = 0.1 gives 10.004, which is 10.00 again, so
        // the price steps one cent to 10.01 instead. At a limit the clamp below can still undo the
        // step.
        if (p == live.quote.cur)
            p = Cents(live.quote.cur + (u < 0 ? -0.01 : 0.01));
        p = std::clamp(p, live.basePrices.maxFall, live.basePrices.maxRise);
        const uint16_t dir = p < live.quote.cur ? 2 : 1;
        Trade(live, p, static_cast<float>(10 + (r >> 16) % 500),
              static_cast<uint32_t>(now), dir, r, file);
    }
}

std::vector<DealItem> Market::DealsFrom(int i, uint32_t from) const
{
    std::lock_guard lock(mutex_);
    const auto& deals = live_[static_cast<size_t>(i)].deals;
    std::vector<DealItem> out;
    char id[16];
    // Runs from the oldest stored deal to the newest; a deal exactly at from is included.
    for (auto it = deals.begin(); it != deals.end(); ++it) {
        if (it->time < from)
            continue;
        DealItem d;
        d.tick.time = it->time;
        d.tick.cur = it->cur;
        d.tick.volume = it->volume;
        d.tick.direction = static_cast<uint16_t>(it->buyerAndDirection & 0x80000000u ? 2 : 1);
        std::snprintf(id, sizeof id, "B%07u", static_cast<unsigned>(it->buyerAndDirection & 0x7FFFFFFFu));
        d.buyer = id;
        std::snprintf(id, sizeof id, "S%07u", static_cast<unsigned>(it->seller));
        d.seller = id;
        out.push_back(std::move(d));
    }
    return out;
}

// Reads the same stored deals as DealsFrom but leaves out buyer and seller, so both agree on
// times, prices and volumes.
std::vector<TickItem> Market::TicksFrom(int i, uint32_t from) const
{
    std::lock_guard lock(mutex_);
    const auto& deals = live_[static_cast<size_t>(i)].deals;
    std::vector<TickItem> out;
    for (auto it = deals.begin(); it != deals.end(); ++it) {
        if (it->time < from)
            continue;
        TickItem t;
        t.time = it->time;
        t.cur = it->cur;
        t.volume = it->volume;
        t.direction = static_cast<uint16_t>(it->buyerAndDirection & 0x80000000u ? 2 : 1);
        out.push_back(t);
    }
    return out;
}

} // namespace exsim

#pragma once
// The fixed quote records of the data manager: kept in memory, sent in data
// replies and, for bars, sessions and ticks, stored in the history files.
// Plain structures without pointers; a record is cleared by zeroing every
// byte. Integers are 32-bit, prices and amounts single-precision floats,
// dates yyyymmdd and times hhmmss.
#include "common/FixedText.h"

#include <compare>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>

// Request types of IPCS_QUOTA_DATA_REQUEST.
enum QuoteRequestType : int {
    QRT_MIN1 = 0,
    QRT_MIN5 = 1,
    QRT_MIN15 = 2,
    QRT_MIN30 = 3,
    QRT_MIN60 = 4,
    QRT_MIN_N = 5,
    QRT_DAY = 6,
    QRT_WEEK = 7,
    QRT_MONTH = 8,
    QRT_QUARTER = 9,
    QRT_YEAR = 10,
    QRT_DAY_N = 11,
    QRT_TICKS = 12,
    QRT_UNSERVED_13 = 13, // planned like the day bars, always answered empty
    QRT_SESSIONS = 14,
    QRT_QUOTE = 15,
    QRT_BASE_PRICES = 16,
    QRT_F10 = 17,
    QRT_UNSERVED_18 = 18,
    QRT_UNSERVED_19 = 19,
    QRT_UNSERVED_20 = 20,
    QRT_DEALS = 21,
};

// How the dates of a request are read.
enum QuoteTimeType : int {
    QTT_RANGE = 0,      // from start to end
    QTT_FROM_START = 1, // from the start up to now
    QTT_UP_TO_END = 2,  // up to the end
};

// Market and commodity codes are at most this long in the data manager.
constexpr size_t kQuoteCodeChars = 8;

struct QuoteBar {
    int32_t date;
    int32_t time; // 0 for day-based bars
    float max_rise;
    float max_fall;
    float open;
    float high;
    float low;
    float close;
    float average;
    float volume;
    float money;
    float hold;
    float buy_num;
    float sell_num;
};
static_assert(sizeof(QuoteBar) == 56);
static_assert(offsetof(QuoteBar, max_rise) == 8);
static_assert(offsetof(QuoteBar, close) == 28);
static_assert(offsetof(QuoteBar, sell_num) == 52);

struct TickRecord {
    int32_t date;
    int32_t time;
    float cur;
    float volume;
    float create;
    float deleted; // the answer's "delete" value
    int16_t direction;
    int16_t reserved; // zero
};
static_assert(sizeof(TickRecord) == 28);
static_assert(offsetof(TickRecord, cur) == 8);
static_assert(offsetof(TickRecord, deleted) == 20);
static_assert(offsetof(TickRecord, direction) == 24);

// One continuous trading section; it may run past midnight.
struct TradeSession {
    int32_t start_date;
    int32_t start_time;
    int32_t end_date;
    int32_t end_time;
    int32_t trade_date; // close_date of the sessions answer
};
static_assert(sizeof(TradeSession) == 20);
static_assert(offsetof(TradeSession, trade_date) == 16);

struct DealEntry {
    int32_t date;
    int32_t time;
    float cur;
    float volume;
    float create;
    float deleted; // the answer's "delete" value
    char buyer[9];  // at most 8 characters, terminated
    char seller[9]; // likewise
    int16_t direction;

    std::string Buyer() const { return ReadFixedText(buyer); }
    std::string Seller() const { return ReadFixedText(seller); }
    void SetBuyer(std::string_view text) { WriteFixedText(buyer, text); }
    void SetSeller(std::string_view text) { WriteFixedText(seller, text); }
};
static_assert(sizeof(DealEntry) == 44);
static_assert(offsetof(DealEntry, buyer) == 24);
static_assert(offsetof(DealEntry, seller) == 33);
static_assert(offsetof(DealEntry, direction) == 42);

struct RealtimeQuote {
    float high;
    float low;
    float cur;
    float average;
    float volume;
    float money;
    float hold;
    float buy;
    float sell;
    float buy_price[5];   // buy_price1 .. buy_price5
    float buy_volume[5];  // buy_volume1 ..
    float sell_price[5];  // sell_price1 ..
    float sell_volume[5]; // sell_volume1 ..
    int32_t reserved[2];  // zero; nothing fills them
};
static_assert(sizeof(RealtimeQuote) == 124);
static_assert(offsetof(RealtimeQuote, buy_price) == 36);
static_assert(offsetof(RealtimeQuote, buy_volume) == 56);
static_assert(offsetof(RealtimeQuote, sell_price) == 76);
static_assert(offsetof(RealtimeQuote, sell_volume) == 96);
static_assert(offsetof(RealtimeQuote, reserved) == 116);

// The day base of a commodity; it has one only when last_close > 0.
struct BasePrices {
    float last_strike;
    float last_close;
    float last_hold;
    float max_rise;
    float max_fall;
    float open;

    bool IsPresent() const { return last_close > 0; }
};
static_assert(sizeof(BasePrices) == 24);
static_assert(offsetof(BasePrices, open) == 20);

// Part of every data reply; no part of the system fills it.
struct DepthBook {
    uint8_t head[36];
    uint8_t buy_a[80];
    uint8_t buy_b[80];
    uint8_t buy_c[120];
    uint8_t sell_a[80];
    uint8_t sell_b[80];
    uint8_t sell_c[120];
    int32_t tail[2];
};
static_assert(sizeof(DepthBook) == 604);
static_assert(offsetof(DepthBook, sell_a) == 316);
static_assert(offsetof(DepthBook, tail) == 596);

// The element of the reply's fifth array; never filled, only copied.
struct SpareRecord {
    int32_t values[5];
    uint8_t bytes[24];
};
static_assert(sizeof(SpareRecord) == 44);

template <class T>
void ClearRecord(T& record)
{
    static_assert(std::is_trivially_copyable_v<T>);
    std::memset(static_cast<void*>(&record), 0, sizeof(T));
}

// The key of every per-commodity table: ordered by market code, then
// commodity code, each compared byte by byte. Codes are cut to their first
// 8 characters.
struct CommodityKey {
    CommodityKey() = default;
    CommodityKey(std::string_view market, std::string_view commodity)
        : marketCode(market.substr(0, kQuoteCodeChars)), commodityCode(commodity.substr(0, kQuoteCodeChars))
    {
    }
    std::string marketCode;
    std::string commodityCode;

    friend bool operator==(const CommodityKey&, const CommodityKey&) = default;
    friend std::strong_ordering operator<=>(const CommodityKey& a, const CommodityKey& b)
    {
        if (auto c = a.marketCode.compare(b.marketCode); c != 0)
            return c < 0 ? std::strong_ordering::less : std::strong_ordering::greater;
        const int c = a.commodityCode.compare(b.commodityCode);
        return c < 0 ? std::strong_ordering::less : c > 0 ? std::strong_ordering::greater : std::strong_ordering::equal;
    }
};

// The key of the quote store's market table: the code in a 12-byte zero-filled
// buffer holding at most its first 8 characters.
struct CodeKey {
    CodeKey() = default;
    explicit CodeKey(std::string_view code) { WriteFixedText(this->code, sizeof this->code, code, kQuoteCodeChars); }
    char code[12] = {};

    std::string Text() const { return ReadFixedText(code); }
    // Equal exactly when the ordering says so: bytes after the terminator never count.
    friend bool operator==(const CodeKey& a, const CodeKey& b) { return std::strncmp(a.code, b.code, sizeof a.code) == 0; }
    friend std::strong_ordering operator<=>(const CodeKey& a, const CodeKey& b)
    {
        const int c = std::strncmp(a.code, b.code, sizeof a.code);
        return c < 0 ? std::strong_ordering::less : c > 0 ? std::strong_ordering::greater : std::strong_ordering::equal;
    }
};

#pragma once
// The quotation of one commodity as the quotation board shows it, and the
// board's map of them. Every displayed value has a field id (0 to 61) by
// which the quotation list names its columns; FormatField gives its text
// and FieldColor its colour (COLORREF, converted only when drawn).
//
// Texts are GBK bytes. Numbers are doubles filled from the server's 32-bit
// floats; the server's floats are not trusted to be finite or in range, so
// every conversion to an integer is checked first and a bad value shows "-".
#include "common/MarketInfo.h"
#include "common/QuoteData.h"
#include "platform/Colors.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

// Number text of the quotation list. The value is taken as a 32-bit float;
// 0 shows "0" with zeroAsDigit, else "-". Otherwise the value is scaled to
// hundredths, truncated (0.0005 toward the sign first, to absorb the error
// of the float): two decimals "1.23", percent "33.33%" or "50%", else the
// whole part "12" (volumes are truncated, never rounded). A value that is
// not finite or too large for the scaling gives "-".
std::string FormatQuoteNumber(double value, bool twoDecimals, bool zeroAsDigit, bool percent);

class QuoteRecord {
public:
    static constexpr int kBookLevels = 8;

    QuoteRecord() = default;

    // A fresh record of one commodity of a market description: identity,
    // name and circulating quantity; every quote value 0.
    static QuoteRecord FromCommodity(std::string_view market, const MarketCommodity& commodity);

    // The display text of field `id` into `text`: 1 for a known id, 0 with
    // an empty text otherwise. Ids 57, 58 and 61 leave their cache behind
    // for FieldColor.
    int FormatField(int id, std::string& text) const;
    // The text colour of field `id`: 1 when the id has a rule, 0 with white
    // otherwise. Reads the caches of ids 58 and 61: format those first.
    int FieldColor(int id, platform::COLORREF& colour) const;

    // A snapshot (request type 15): the day's prices and volumes and book
    // levels 1 to 5. Levels 6 to 8 are never filled.
    void SetFromRealtime(const RealtimeQuote& block);
    // The day base (request type 16) into ids 7 to 12.
    void SetBaseData(const BasePrices& base);
    // The last deal of a deal-details reply (request type 21).
    void SetLastDeal(const DealEntry& deal);

    std::string text1;         // id 1, filled by nothing
    std::string updateTime;    // id 2, hhmmss, filled by nothing
    std::string marketCode;    // first half of the map key
    std::string marketText;    // id 3, filled by nothing
    std::string commodityCode; // id 4, second half of the key
    std::string commodityName; // id 54
    std::string text6;         // id 6, filled by nothing

    double lastStrike = 0; // 7  昨结
    double lastClose = 0;  // 8  昨收
    double lastHold = 0;   // 9  昨持仓
    double maxRise = 0;    // 10 涨停价
    double maxFall = 0;    // 11 跌停价
    double open = 0;       // 12 开盘
    double high = 0;       // 13
    double low = 0;        // 14
    double cur = 0;        // 15 现价
    double average = 0;    // 16
    double volume = 0;     // 17 hands
    double amount = 0;     // 18 yuan, shown in ten-thousands
    double hold = 0;       // 19
    double buyTotal = 0;   // 20
    double sellTotal = 0;  // 21
    double buyPrice[kBookLevels] = {};   // 22-29
    double buyVolume[kBookLevels] = {};  // 30-37
    double sellPrice[kBookLevels] = {};  // 38-45
    double sellVolume[kBookLevels] = {}; // 46-53

    uint64_t updateStamp = 0;   // 0 in every record built here
    int32_t reserved[2] = {};   // not read here
    double reservedValue = -1.0; // not read here

    // Caches written by FormatField.
    mutable double riseRatio = 0;  // id 61
    mutable double amplitude = 0;  // id 57
    mutable double orderRatio = 0; // id 58
    double reservedCache = 0;      // not read here

    double liquidity = 0;      // circulating quantity in hands
    double lastDealPrice = 0;  // last deal
    double lastDealVolume = 0; // id 56 现手

private:
    // The stored number of ids 7 to 53; null for any other id.
    const double* NumberOf(int id) const;
    bool HasPrice() const;
};

// Records by (market code, commodity code), ordered by market first, then
// commodity, each compared byte by byte. Iteration runs in key order.
class QuoteMap {
public:
    struct Key {
        std::string market;
        std::string code;
    };
    struct KeyLess {
        using is_transparent = void;
        template <class A, class B>
        bool operator()(const A& a, const B& b) const
        {
            const int c = std::string_view(a.market).compare(b.market);
            return c != 0 ? c < 0 : std::string_view(a.code) < std::string_view(b.code);
        }
    };
    using Records = std::map<Key, QuoteRecord, KeyLess>;

    // Inserts the record or replaces the whole record under the key; 1.
    int Set(std::string_view market, std::string_view code, const QuoteRecord& record);
    // Copies the record out: 1 when found, 0 (out untouched) when absent.
    int Get(std::string_view market, std::string_view code, QuoteRecord* out) const;
    // Each changes an existing record only: 0 and nothing changed for a key
    // the map does not hold, else 1.
    int ApplyBaseData(std::string_view market, std::string_view code, const BasePrices& base);
    int ApplySnapshot(std::string_view market, std::string_view code, const RealtimeQuote& block);
    int ApplyLastDeal(std::string_view market, std::string_view code, const DealEntry& deal);

    // Null when absent.
    const QuoteRecord* Find(std::string_view market, std::string_view code) const;

    Records::const_iterator begin() const { return records_.begin(); }
    Records::const_iterator end() const { return records_.end(); }
    size_t size() const { return records_.size(); }
    bool empty() const { return records_.empty(); }
    void clear() { records_.clear(); }

private:
    struct KeyView {
        std::string_view market;
        std::string_view code;
    };
    QuoteRecord* FindMutable(std::string_view market, std::string_view code);

    Records records_;
};

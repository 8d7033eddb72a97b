/*
 * Holds the quote values of one commodity, turns them into display text and colours by numeric
 * field id, and keeps such records in a map by market and code. A record enters the map through
 * QuoteMap::Set; the Apply methods then overwrite its base prices, realtime block or last deal,
 * and do nothing for a key not yet there. FormatField and FieldColor share the ratios cached in
 * the record: for fields 58 and 61 the colour follows the ratio that FormatField last stored, so
 * the text must be formatted first. Values that can't be shown become "-".
 */
#include "app/QuoteRecord.h"

#include <charconv>
#include <cfloat>
#include <cmath>
#include <cstdlib>

namespace {

using platform::COLORREF;

// COLORREF holds its bytes as 0x00BBGGRR, so red is the lowest byte and yellow is 0x00FFFF.
constexpr COLORREF kWhite = 0xFFFFFF;
constexpr COLORREF kRed = 0x0000FF;
constexpr COLORREF kGreen = 0x00FF00;
constexpr COLORREF kYellow = 0x00FFFF;
constexpr COLORREF kCodeBlue = 0xCCEA43;

const std::string kNone = "-";

// Prices and amounts count as missing when nearly zero. NaN compares false and so is not empty;
// the formatting code has to catch it separately.
bool IsEmpty(double v) { return std::fabs(v) < 0.000001; }

// True when v truncates to an int64 without overflow (NaN and infinities
// fail). 2^63 itself is out of range; every double below it converts.
bool FitsInt64(double v) { return std::isfinite(v) && v > -9223372036854775808.0 && v < 9223372036854775808.0; }

// 24 characters hold the longest int64, 19 digits and a sign, so the conversion can't run out of
// room.
void AppendInt(std::string& out, int64_t v)
{
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
}

// "%.2f": rounded to two decimals, never in the user's locale.
void AppendFixed2(std::string& out, double v)
{
    char buf[400]; // the longest finite double in fixed notation fits
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 2);
    out.append(buf, r.ptr);
}

// "%.02f%%" of a ratio already times 100; "-" when it is not a number.
std::string Percent2(double v)
{
    if (!std::isfinite(v))
        return kNone;
    std::string text;
    AppendFixed2(text, v);
    text += '%';
    return text;
}

// "%I64d.%02d" of scaled / divisor and a two-digit remainder. A negative
// value keeps its sign in front instead of inside the decimals.
std::string ScaledText(int64_t scaled, int64_t divisor)
{
    std::string text;
    // Works on the unsigned magnitude, since negating the smallest int64 as a signed value would
    // overflow.
    uint64_t magnitude = static_cast<uint64_t>(scaled);
    if (scaled < 0) {
        text += '-';
        magnitude = 0 - magnitude;
    }
    const uint64_t d = static_cast<uint64_t>(divisor);
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, magnitude / d);
    text.append(buf, r.ptr);
    // Cuts to two digits and doesn't round, so callers add their half unit beforehand. With
    // divisor 10000, 123456 gives 12 and a remainder of 3456, 3456 * 100 / 10000 is 34, and the
    // text is "12.34".
    const unsigned frac = static_cast<unsigned>((magnitude % d) * 100 / d);
    text += '.';
    text += static_cast<char>('0' + frac / 10);
    text += static_cast<char>('0' + frac % 10);
    return text;
}

// A ratio cache is kept a number, so colour rules never see NaN.
double Finite(double v) { return std::isfinite(v) ? v : 0.0; }

} // namespace

// Narrows the value to float, scales it to whole hundredths and prints those: with two decimals,
// without decimals, or as a percentage that shows decimals only when it has some (12.5 gives
// "12.50%", 12 gives "12%"). Zero is "0" or "-" and never gets a percent sign.
std::string FormatQuoteNumber(double value, bool twoDecimals, bool zeroAsDigit, bool percent)
{
    // Must come before the cast: converting a double beyond the float range is undefined.
    if (!std::isfinite(value) || std::fabs(value) > FLT_MAX)
        return kNone;
    const float v = static_cast<float>(value);
    if (v == 0.0f)
        return zeroAsDigit ? "0" : kNone;
    // The result is truncated, not rounded; the small push away from zero only makes up for float
    // error. 12.29 is stored as about 12.28999996, which would truncate to 1228; with the push it
    // becomes 1229.05 and then 1229. 12.346 still gives 1234.
    const double scaled = (static_cast<double>(v) + (v < 0 ? -0.0005 : 0.0005)) * 100;
    if (!FitsInt64(scaled))
        return kNone;
    const int64_t n = static_cast<int64_t>(scaled);
    std::string text;
    if (percent) {
        if (n % 100 != 0)
            AppendFixed2(text, static_cast<double>(n) / 100.0);
        else
            AppendInt(text, n / 100);
        text += '%';
    } else if (twoDecimals) {
        AppendFixed2(text, static_cast<double>(n) / 100.0);
    } else {
        // The integer division drops the decimals, so 1234.6 becomes 123460 and prints as "1234".
        AppendInt(text, n / 100);
    }
    return text;
}

// Fills in identity and liquidity only; the prices and volumes come later through the Set methods.
QuoteRecord QuoteRecord::FromCommodity(std::string_view market, const MarketCommodity& commodity)
{
    QuoteRecord r;
    r.marketCode = market;
    r.commodityCode = commodity.code;
    r.commodityName = commodity.name;
    r.liquidity = commodity.liquidity;
    return r;
}

// Maps ids 7 to 53 to the stored numbers. The book takes four runs of eight ids: buy prices from
// 22, buy volumes from 30, sell prices from 38, sell volumes from 46. Text fields and the computed
// fields from 55 on give null, so callers must check the result unless the id is known to lie in
// range.
const double* QuoteRecord::NumberOf(int id) const
{
    switch (id) {
    case 7: return &lastStrike;
    case 8: return &lastClose;
    case 9: return &lastHold;
    case 10: return &maxRise;
    case 11: return &maxFall;
    case 12: return &open;
    case 13: return &high;
    case 14: return &low;
    case 15: return &cur;
    case 16: return &average;
    case 17: return &volume;
    case 18: return &amount;
    case 19: return &hold;
    case 20: return &buyTotal;
    case 21: return &sellTotal;
    default: break;
    }
    if (id >= 22 && id <= 29)
        return &buyPrice[id - 22];
    if (id >= 30 && id <= 37)
        return &buyVolume[id - 30];
    if (id >= 38 && id <= 45)
        return &sellPrice[id - 38];
    if (id >= 46 && id <= 53)
        return &sellVolume[id - 46];
    return nullptr;
}

bool QuoteRecord::HasPrice() const { return !IsEmpty(cur); }

// Writes the field's text and returns 1, or returns 0 with empty text for an unknown id. Text and
// computed fields are handled in the switch; the plain numbers go through NumberOf below it.
// Although const, it stores the ratios of fields 57, 58 and 61 in the record.
int QuoteRecord::FormatField(int id, std::string& text) const
{
    text.clear();
    switch (id) {
    case 1: text = text1; return 1;
    case 3: text = marketText; return 1;
    case 4: text = commodityCode; return 1;
    case 6: text = text6; return 1;
    case 54: text = commodityName; return 1;
    case 2:
        // "093015" becomes "09:30:15"; a time of another length is shown as it came.
        if (updateTime.size() == 6) {
            const std::string& t = updateTime;
            text = {t[0], t[1], ':', t[2], t[3], ':', t[4], t[5]};
        } else {
            text = updateTime;
        }
        return 1;
    case 18: {
        if (IsEmpty(amount)) {
            text = kNone;
            return 1;
        }
        // Shows the amount in units of ten thousand, rounded to two decimals: 1234567 gives
        // 12346.17, cut to 12346, and prints as "123.46".
        const double k = amount / 100 + 0.5;
        text = FitsInt64(k) ? ScaledText(static_cast<int64_t>(k), 100) : kNone;
        return 1;
    }
    case 55:
        text = HasPrice() ? FormatQuoteNumber(cur - lastClose, true, true, false) : kNone;
        return 1;
    case 56:
        text = HasPrice() ? FormatQuoteNumber(lastDealVolume, false, true, false) : kNone;
        return 1;
    case 57:
        if (!HasPrice()) {
            text = kNone;
            return 1;
        }
        amplitude = 0;
        // Guards the division; without a usable last close the amplitude stays 0 and shows as
        // "0.00%".
        if (lastClose > 0.001) {
            const double a = std::fabs((high - low) / lastClose);
            if (!std::isfinite(a)) {
                text = kNone;
                return 1;
            }
            amplitude = a;
        }
        text = Percent2(amplitude * 100);
        return 1;
    case 58: {
        double b = 0;
        double s = 0;
        // Compares the five best levels of each side, the ones SetFromRealtime fills.
        for (int i = 0; i < 5; ++i) {
            b += buyVolume[i];
            s += sellVolume[i];
        }
        // Runs from -1, only sellers, to 1, only buyers: 300 bought against 100 sold gives 200 /
        // 400, shown as "50%". A total below 1 counts as balanced, which also avoids dividing by
        // zero.
        const double ratio = b + s >= 1 ? (b - s) / (b + s) : 0.0;
        orderRatio = Finite(ratio);
        text = std::isfinite(ratio) ? FormatQuoteNumber(ratio * 100, false, true, true) : kNone;
        return 1;
    }
    case 59:
        // Volume as a share of liquidity, capped at 100%. A liquidity of 0.01 or less leaves the
        // text empty instead of "-".
        if (!HasPrice()) {
            text = kNone;
        } else if (liquidity > 0.01 || std::isnan(liquidity)) {
            // Checked before the cap: the cap would turn NaN into 100.
            const double share = volume / liquidity * 100;
            text = std::isfinite(share) ? Percent2(std::fmin(share, 100.0)) : kNone;
        }
        return 1;
    case 60: {
        // Before the first trade there is no current price, so the last close stands in.
        const double p = HasPrice() ? cur : lastClose;
        const double price = p * 100 + 0.5;
        int64_t m = 0;
        // The price becomes whole hundredths and the product is exact integer arithmetic; an
        // overflow in either step ends in "-" instead of a wrapped number.
        if (!FitsInt64(price) || !FitsInt64(liquidity)
            || __builtin_mul_overflow(static_cast<int64_t>(price), static_cast<int64_t>(liquidity), &m)
            || __builtin_add_overflow(m, int64_t{50}, &m)) {
            text = kNone;
            return 1;
        }
        // One displayed hundredth is 100 units of m, so the 50 added above rounds to the nearest.
        // Price 12.34 and liquidity 1000000 give 1234000050, shown as "123400.00".
        text = ScaledText(m, 10000);
        return 1;
    }
    case 61: {
        if (lastClose < 0.001 || !HasPrice() || !std::isfinite(lastClose) || !std::isfinite(cur)) {
            text = kNone;
            return 1;
        }
        // Kept as a fraction for FieldColor and multiplied by 100 only for the text: 11 against a
        // last close of 10 stores 0.1 and shows "10.00%".
        riseRatio = (cur - lastClose) / lastClose;
        text = std::fabs(riseRatio) > 0.00001 ? Percent2(riseRatio * 100) : "0.00%";
        return 1;
    }
    default: break;
    }

    const double* number = NumberOf(id);
    if (number == nullptr)
        return 0;
    if (IsEmpty(*number)) {
        text = kNone;
        return 1;
    }
    // These ranges, mainly the prices, get two decimals; the volumes and totals are shown as whole
    // numbers.
    const bool twoDecimals = (id >= 7 && id <= 16) || (id >= 22 && id <= 29) || (id >= 38 && id <= 45);
    text = FormatQuoteNumber(*number, twoDecimals, true, false);
    return 1;
}

// Returns 1 when the field has a colour rule. Otherwise it returns 0, with the colour already set
// to white, so the output is usable either way.
int QuoteRecord::FieldColor(int id, COLORREF& colour) const
{
    colour = kWhite;
    // Red for a rise and green for a fall of at least the threshold; anything smaller stays white,
    // so rounding noise in the doubles doesn't colour an unchanged price.
    const auto byChange = [&](double change, double threshold) {
        if (change >= threshold)
            colour = kRed;
        else if (change <= -threshold)
            colour = kGreen;
        return 1;
    };
    switch (id) {
    case 1: case 2: case 3: case 5: case 6: case 7: case 8: case 9:
        return 1;
    case 4: case 18:
        colour = kCodeBlue;
        return 1;
    case 10:
        colour = kRed;
        return 1;
    case 11:
        colour = kGreen;
        return 1;
    case 12: case 13: case 14: {
        // Safe to dereference, because NumberOf has a member for each id of this case; the same
        // holds for the ranges after the switch.
        const double v = *NumberOf(id);
        if (v > lastClose)
            colour = kRed;
        else if (v < lastClose)
            colour = kGreen;
        return 1;
    }
    case 17: case 19: case 20: case 21: case 54:
        colour = kYellow;
        return 1;
    case 58: return byChange(orderRatio, 0.00001);
    case 61: return byChange(riseRatio, 0.00001);
    default: break;
    }
    if (id == 15 || id == 16 || (id >= 22 && id <= 29) || (id >= 38 && id <= 45))
        return byChange(*NumberOf(id) - lastClose, 0.0001);
    if ((id >= 30 && id <= 37) || (id >= 46 && id <= 53)) {
        colour = kYellow;
        return 1;
    }
    return 0;
}

// Replaces the trading values but leaves the base prices alone, so changes are still measured
// against the last close from SetBaseData. Only book levels 0 to 4 are copied; the higher ones
// keep their values.
void QuoteRecord::SetFromRealtime(const RealtimeQuote& block)
{
    high = block.high;
    low = block.low;
    cur = block.cur;
    average = block.average;
    volume = block.volume;
    amount = block.money;
    hold = block.hold;
    buyTotal = block.buy;
    sellTotal = block.sell;
    for (int i = 0; i < 5; ++i) {
        buyPrice[i] = block.buy_price[i];
        buyVolume[i] = block.buy_volume[i];
        sellPrice[i] = block.sell_price[i];
        sellVolume[i] = block.sell_volume[i];
    }
}

void QuoteRecord::SetBaseData(const BasePrices& base)
{
    lastStrike = base.last_strike;
    lastClose = base.last_close;
    lastHold = base.last_hold;
    maxRise = base.max_rise;
    maxFall = base.max_fall;
    open = base.open;
}

void QuoteRecord::SetLastDeal(const DealEntry& deal)
{
    lastDealPrice = deal.cur;
    lastDealVolume = deal.volume;
}

// Replaces the whole record when the key exists, including values applied since, so a caller that
// wants to keep those must start from a copy of the stored record. The lookup uses views; key
// strings are built only for a new entry.
int QuoteMap::Set(std::string_view market, std::string_view code, const QuoteRecord& record)
{
    const auto it = records_.find(KeyView{market, code});
    if (it != records_.end())
        it->second = record;
    else
        records_.emplace(Key{std::string(market), std::string(code)}, record);
    return 1;
}

// Copies the record out, so later updates don't reach the caller's copy. With a null out it only
// tells whether the key exists.
int QuoteMap::Get(std::string_view market, std::string_view code, QuoteRecord* out) const
{
    const QuoteRecord* r = Find(market, code);
    if (r == nullptr)
        return 0;
    if (out != nullptr)
        *out = *r;
    return 1;
}

// The pointer leads into the map itself: later Set and Apply calls for this key show through it.
const QuoteRecord* QuoteMap::Find(std::string_view market, std::string_view code) const
{
    const auto it = records_.find(KeyView{market, code});
    return it == records_.end() ? nullptr : &it->second;
}

QuoteRecord* QuoteMap::FindMutable(std::string_view market, std::string_view code)
{
    const auto it = records_.find(KeyView{market, code});
    return it == records_.end() ? nullptr : &it->second;
}

// Like the two methods after it, updates in place and returns 0 for an unknown key without
// creating a record, so data that arrives before Set is dropped.
int QuoteMap::ApplyBaseData(std::string_view market, std::string_view code, const BasePrices& base)
{
    QuoteRecord* r = FindMutable(market, code);
    if (r == nullptr)
        return 0;
    r->SetBaseData(base);
    return 1;
}

int QuoteMap::ApplySnapshot(std::string_view market, std::string_view code, const RealtimeQuote& block)
{
    QuoteRecord* r = FindMutable(market, code);
    if (r == nullptr)
        return 0;
    r->SetFromRealtime(block);
    return 1;
}

int QuoteMap::ApplyLastDeal(std::string_view market, std::string_view code, const DealEntry& deal)
{
    QuoteRecord* r = FindMutable(market, code);
    if (r == nullptr)
        return 0;
    r->SetLastDeal(deal);
    return 1;
}

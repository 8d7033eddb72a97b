/*
 * Checks the way from incoming quote data to the text and colour of a list column, and the map
 * that keeps the records. Structures from the feed are copied into a QuoteRecord, FormatField and
 * FieldColor then answer by column id, and QuoteMap finds records by market and code. Most
 * expected values come from one sample record with a previous close of 10, so they can be worked
 * out by hand. Call order matters for column 61: its colour comes from the rise that the last
 * formatting stored, so the text has to be made first.
 */
#include "app/QuoteRecord.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// The text starts as "stale" so that a column which should come out empty fails if FormatField
// merely leaves its argument alone. A wrong return is reported with the id and the test goes on.
std::string Field(const QuoteRecord& r, int id)
{
    std::string text = "stale";
    EXPECT_EQ(r.FormatField(id, text), 1) << "id " << id;
    return text;
}

// The return value is dropped on purpose: for a column without a colour FieldColor returns 0 but
// still writes white, so callers can compare the result directly.
platform::COLORREF Colour(const QuoteRecord& r, int id)
{
    platform::COLORREF c = 0;
    r.FieldColor(id, c);
    return c;
}

// A traded commodity: previous close 10, a price, a book and a deal.
QuoteRecord Traded()
{
    // The numbers give round results: a rise of 1 on 10 is 10%, high minus low is 2 or 20% of the
    // close, and 500 traded of 1000 circulating is 50%. Tests that need prices or volumes in the
    // book fill them in themselves.
    QuoteRecord r;
    r.marketCode = "01";
    r.commodityCode = "600001";
    r.commodityName = "\xD7\xD6\xBB\xAD"; // 字画
    r.lastClose = 10;
    r.cur = 11;
    r.high = 11.5;
    r.low = 9.5;
    r.volume = 500;
    r.liquidity = 1000;
    r.lastDealVolume = 7;
    return r;
}

} // namespace

TEST(FormatQuoteNumber, TruncatesAfterAbsorbingTheFloatError)
{
    // The flags ask for two decimals, for a zero shown as "0" rather than "-", and for a percent
    // sign. Zero stays "0" even with two decimals asked for, and a percentage shows decimals only
    // if it has some: "50%" but "33.33%". The absorbed error is small: 1.2396 lacks 0.0004 and
    // reaches 1.24, while 12.346 lacks 0.004 and stays at 12.34.
    const struct {
        double v;
        bool two, zero, percent;
        const char* text;
    } cases[] = {
        {1.2345, true, true, false, "1.23"},   // second decimal truncated
        {1.2396, true, true, false, "1.24"},   // float error absorbed
        {-1.2345, true, true, false, "-1.23"}, // toward zero for negatives too
        {12.9, false, true, false, "12"},      // volumes are truncated
        {-12.9, false, true, false, "-12"},
        {0, true, true, false, "0"},
        {0, true, false, false, "-"},
        {1e-50, false, true, false, "0"}, // zero once taken as a float
        {50, false, true, true, "50%"},
        {33.333, false, true, true, "33.33%"},
        {-33.333, false, true, true, "-33.33%"},
        {12.346, false, true, true, "12.34%"},
        // Beyond 32 bits: printed with 64-bit formats (1e15 as a float).
        {1e15, false, true, false, "999999986991104"},
        {1e15, true, true, false, "999999986991104.00"},
        {kNaN, true, true, false, "-"},
        {kInf, false, true, false, "-"},
        {-kInf, false, true, true, "-"},
        {1e30, true, true, false, "-"},  // a float, but too large for 64-bit hundredths
        {1e300, true, true, false, "-"}, // not even a float
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatQuoteNumber(c.v, c.two, c.zero, c.percent), c.text) << c.v;
}

TEST(QuoteRecord, NewRecordDefaults)
{
    const QuoteRecord r;
    EXPECT_TRUE(r.marketCode.empty() && r.commodityCode.empty() && r.commodityName.empty() && r.updateTime.empty());
    EXPECT_EQ(r.cur, 0);
    EXPECT_EQ(r.buyPrice[7], 0);
    EXPECT_EQ(r.updateStamp, 0u);
    // Unlike the other numbers checked here, this one starts at -1 and not at 0.
    EXPECT_EQ(r.reservedValue, -1.0);
    // Texts of a fresh record: prices "-", an empty book "0".
    EXPECT_EQ(Field(r, 15), "-");
    EXPECT_EQ(Field(r, 17), "-");
    EXPECT_EQ(Field(r, 18), "-");
    EXPECT_EQ(Field(r, 58), "0");
    EXPECT_EQ(Field(r, 60), "0.00");
}

TEST(QuoteRecord, FieldTexts)
{
    QuoteRecord r = Traded();
    r.updateTime = "093005";
    r.amount = 1234567;
    r.buyPrice[0] = 1.2345f;
    r.sellPrice[0] = 1.2396f;
    r.buyVolume[0] = 12.9f;
    r.hold = 4398046511104.0; // 2^42: past 32 bits
    // Derived columns, worked from the sample: 18 is 1234567 / 10000 = 123.4567, 55 is 11 - 10, 57
    // is (11.5 - 9.5) / 10, 59 is 500 / 1000, 60 is 11 * 1000 / 100 and 61 is 1 / 10. Prices and
    // volumes of the book are cut instead, so 12.9 gives "12".
    const struct {
        int id;
        const char* text;
    } cases[] = {
        {2, "09:30:05"},   {4, "600001"},  {54, "\xD7\xD6\xBB\xAD"},
        {8, "10.00"},      {15, "11.00"},  {7, "-"},
        {22, "1.23"},      {38, "1.24"},   {30, "12"},
        {19, "4398046511104"},
        {17, "500"},       {18, "123.46"}, // ten-thousands, rounded once
        {55, "1.00"},      {56, "7"},      {57, "20.00%"},
        {59, "50.00%"},    {60, "110.00"}, {61, "10.00%"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Field(r, c.id), c.text) << "id " << c.id;

    // Only the six-digit time above gets its colons; five digits are shown as they came.
    r.updateTime = "93005";
    EXPECT_EQ(Field(r, 2), "93005");
    r.cur = 10; // unchanged
    // An unchanged price gives a bare "0" as a difference but "0.00%" as a rise, because the two
    // columns format zero differently.
    EXPECT_EQ(Field(r, 55), "0");
    EXPECT_EQ(Field(r, 61), "0.00%");
    r.cur = 10.00005; // below the rise threshold
    EXPECT_EQ(Field(r, 61), "0.00%");
    r.volume = 2000; // more than circulates: capped
    EXPECT_EQ(Field(r, 59), "100.00%");
    // With almost nothing circulating there is no meaningful share, and the column is empty rather
    // than "-" or "0.00%".
    r.liquidity = 0.01;
    EXPECT_EQ(Field(r, 59), "");
    r.cur = 10;
    r.liquidity = 1000000;
    EXPECT_EQ(Field(r, 60), "100000.00");
}

TEST(QuoteRecord, NoPriceShowsDashButValueAndOrderRatioStillComputed)
{
    QuoteRecord r = Traded();
    // Columns that depend on the current price turn to "-", while 60 falls back to the previous
    // close: 10 * 1000 / 100 = 100.00. The order ratio needs only the book: (300 - 100) / (300 +
    // 100) = 50%.
    r.cur = 0;
    r.buyVolume[0] = 300;
    r.sellVolume[0] = 100;
    for (int id : {15, 55, 56, 57, 59, 61})
        EXPECT_EQ(Field(r, id), "-") << "id " << id;
    EXPECT_EQ(Field(r, 60), "100.00"); // from the previous close
    EXPECT_EQ(Field(r, 58), "50%");

    r.lastClose = 0.0005; // too small to divide by
    r.cur = 1;
    EXPECT_EQ(Field(r, 61), "-");
    // The same tiny close gives "-" for the rise but zero for the day's range, so the two columns
    // guard their division differently.
    EXPECT_EQ(Field(r, 57), "0.00%");
}

TEST(QuoteRecord, OrderRatioTruncatesWhileRatiosOfPricesRound)
{
    const struct {
        double buy, sell;
        const char* text;
        platform::COLORREF colour;
    } cases[] = {
        {0, 0, "0", 0xFFFFFF},
        {300, 100, "50%", 0x0000FF},
        {200, 100, "33.33%", 0x0000FF},
        {100, 200, "-33.33%", 0x00FF00},
        {100, 100, "0", 0xFFFFFF},
        {0.4, 0.4, "0", 0xFFFFFF},          // less than one hand in the book
        {112346, 87654, "12.34%", 0x0000FF}, // 12.346 truncated
    };
    for (const auto& c : cases) {
        QuoteRecord r;
        // Buying is split over the first and fifth levels and selling sits in the third, so a sum
        // that misses an end of the five levels gives a wrong ratio. For the last case it is
        // (112346 - 87654) / 200000 = 12.346%.
        r.buyVolume[0] = c.buy / 2;
        r.buyVolume[4] = c.buy / 2;
        r.sellVolume[2] = c.sell;
        r.buyVolume[5] = 1e6; // level 6 is not part of the ratio
        EXPECT_EQ(Field(r, 58), c.text) << c.buy << "/" << c.sell;
        EXPECT_EQ(Colour(r, 58), c.colour) << c.buy << "/" << c.sell;
    }

    // The same 12.346% now reaches three other columns, which round it to 12.35 where the order
    // ratio cut it to 12.34.
    QuoteRecord r = Traded();
    r.cur = 11.2346; // a rise of 12.346%
    r.high = 11.2346;
    r.low = 10;
    EXPECT_EQ(Field(r, 61), "12.35%");
    EXPECT_EQ(Field(r, 57), "12.35%");
    r.volume = 123.46; // 12.346% of 1000
    EXPECT_EQ(Field(r, 59), "12.35%");
}

TEST(QuoteRecord, BadServerFloatsShowDash)
{
    for (double bad : {kNaN, kInf, -kInf}) {
        SCOPED_TRACE(bad);
        QuoteRecord r = Traded();
        r.high = r.low = r.average = r.volume = r.amount = bad;
        r.buyPrice[0] = bad;
        for (int id : {13, 14, 16, 17, 18, 22, 57, 59})
            EXPECT_EQ(Field(r, id), "-") << "id " << id;

        // The record is rebuilt before each group so that a dash can come only from the value just
        // spoiled.
        r = Traded();
        r.cur = bad;
        for (int id : {15, 55, 60, 61})
            EXPECT_EQ(Field(r, id), "-") << "id " << id;
        EXPECT_EQ(Colour(r, 61), 0xFFFFFFu);

        r = Traded();
        r.liquidity = bad;
        // Three outcomes for one field: NaN gives a dash, 500 divided by plus infinity is a plain
        // 0%, and minus infinity counts as too little circulating, which leaves the text empty.
        EXPECT_EQ(Field(r, 59), std::isnan(bad) ? "-" : bad > 0 ? "0.00%" : "");
        EXPECT_EQ(Field(r, 60), "-");

        r = Traded();
        r.buyVolume[1] = bad;
        EXPECT_EQ(Field(r, 58), bad > 0 ? "-" : "0"); // only +inf passes "at least one hand"
        EXPECT_EQ(Colour(r, 58), 0xFFFFFFu);

        r = Traded();
        r.lastClose = bad;
        EXPECT_EQ(Field(r, 61), "-");
    }
    QuoteRecord r = Traded();
    r.amount = 1e30; // far past 64-bit ten-thousandths
    EXPECT_EQ(Field(r, 18), "-");
    r.cur = 1e12;
    r.liquidity = 1e6;
    EXPECT_EQ(Field(r, 60), "-"); // the product overflows 64 bits
}

TEST(QuoteRecord, UnknownIdsGiveNothing)
{
    const QuoteRecord r = Traded();
    // Every column id of the list has a text; 0 (the row number) and 5 none.
    for (int id = 0; id <= 61; ++id) {
        std::string text;
        EXPECT_EQ(r.FormatField(id, text), id == 0 || id == 5 ? 0 : 1) << id;
        platform::COLORREF c = 0;
        // Column 5 has a colour although it has no text, and 55, 56, 57, 59 and 60 have a text but
        // no colour, so one return value can't stand in for the other.
        const bool coloured = (id >= 1 && id <= 54) || id == 58 || id == 61;
        EXPECT_EQ(r.FieldColor(id, c), coloured ? 1 : 0) << id;
    }
    for (int id : {0, 5, 62, -1, 1000}) {
        std::string text = "stale";
        EXPECT_EQ(r.FormatField(id, text), 0) << id;
        // A refused id still clears the caller's text, so an old value can't remain in the cell.
        EXPECT_EQ(text, "");
    }
    for (int id : {0, 55, 56, 57, 59, 60, 62, -1}) {
        platform::COLORREF c = 0;
        EXPECT_EQ(r.FieldColor(id, c), 0) << id;
        EXPECT_EQ(c, 0xFFFFFFu);
    }
}

TEST(QuoteRecord, FieldColours)
{
    // A COLORREF keeps red in its lowest byte and blue in the third, so 0x0000FF is red and
    // 0x00FFFF is yellow.
    constexpr platform::COLORREF white = 0xFFFFFF, red = 0x0000FF, green = 0x00FF00, yellow = 0x00FFFF;
    QuoteRecord r = Traded(); // previous close 10
    r.open = 10;
    r.high = 10.5;
    r.low = 9.99995;   // below, exactly compared
    r.cur = 10.00005;  // within the price threshold
    r.average = 9.9;
    r.buyPrice[2] = 10.1;
    r.sellPrice[7] = 9.9;
    // Book columns run in blocks of eight levels: buy prices from 22, buy volumes from 30, sell
    // prices from 38, sell volumes from 46. So 24 is buyPrice[2] at 10.1, above the close, and 45
    // is sellPrice[7] at 9.9, below it.
    const struct {
        int id;
        platform::COLORREF colour;
    } cases[] = {
        {1, white}, {2, white}, {3, white}, {5, white}, {6, white}, {7, white}, {8, white}, {9, white},
        {4, 0xCCEA43}, {18, 0xCCEA43}, {10, red}, {11, green},
        {12, white}, {13, red}, {14, green}, // exact comparison
        {15, white}, {16, green}, {24, red}, {45, green}, {22, green}, // empty price vs close 10
        {17, yellow}, {19, yellow}, {21, yellow}, {30, yellow}, {37, yellow}, {46, yellow}, {53, yellow}, {54, yellow},
    };
    for (const auto& c : cases) {
        platform::COLORREF got = 0;
        EXPECT_EQ(r.FieldColor(c.id, got), 1) << "id " << c.id;
        EXPECT_EQ(got, c.colour) << "id " << c.id;
    }

    // The rise colour follows the cache the text left behind.
    r.cur = 9;
    // Field takes a const record, so the stored rise changes even through a const reference.
    // Asking for the colour after a price change without formatting first answers for the earlier
    // rise.
    EXPECT_EQ(Colour(r, 61), white); // not formatted yet
    Field(r, 61);
    EXPECT_EQ(Colour(r, 61), green);
    r.cur = 12;
    Field(r, 61);
    EXPECT_EQ(Colour(r, 61), red);
}

TEST(QuoteRecord, SnapshotBaseDataAndLastDealLandInTheirFields)
{
    RealtimeQuote q{};
    // Numbers the floats 1 to 29 by position, which relies on them lying one after another from
    // high on: nine day values, then four groups of five levels. A swapped pair of fields shows up
    // as a swapped number.
    float* f = &q.high;
    for (int i = 0; i < 29; ++i)
        f[i] = static_cast<float>(i + 1);
    // Filled with a value that must not turn up in the record, whose own reserved field is checked
    // for 0 below.
    q.reserved[0] = q.reserved[1] = 99;

    QuoteRecord r;
    r.SetFromRealtime(q);
    const double day[] = {r.high, r.low, r.cur, r.average, r.volume, r.amount, r.hold, r.buyTotal, r.sellTotal};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(day[i], i + 1) << "float " << i;
    for (int level = 0; level < 5; ++level) {
        EXPECT_EQ(r.buyPrice[level], 10 + level);
        EXPECT_EQ(r.buyVolume[level], 15 + level);
        EXPECT_EQ(r.sellPrice[level], 20 + level);
        EXPECT_EQ(r.sellVolume[level], 25 + level);
    }
    for (int level = 5; level < 8; ++level)
        EXPECT_TRUE(r.buyPrice[level] == 0 && r.buyVolume[level] == 0 && r.sellPrice[level] == 0 && r.sellVolume[level] == 0);
    EXPECT_EQ(r.reserved[0], 0);
    EXPECT_EQ(Field(r, 26), "14.00"); // buy price of level 5
    EXPECT_EQ(Field(r, 50), "29");    // sell volume of level 5
    EXPECT_EQ(Field(r, 27), "-");     // level 6

    // The six prices go to columns 7 to 12 in order, so column 7 shows 1.50 and column 12 shows
    // 6.50.
    r.SetBaseData(BasePrices{1.5f, 2.5f, 3.5f, 4.5f, 5.5f, 6.5f});
    for (int id = 7; id <= 12; ++id)
        EXPECT_EQ(Field(r, id), std::to_string(id - 6) + ".50");

    DealEntry deal{};
    deal.cur = 8.25f;
    deal.volume = 40;
    r.SetLastDeal(deal);
    EXPECT_EQ(r.lastDealPrice, 8.25);
    EXPECT_EQ(Field(r, 56), "40");
}

TEST(QuoteMap, OrderedByMarketThenCodeInByteOrder)
{
    QuoteMap map;
    const std::pair<const char*, const char*> keys[] = {
        {"b", "1"}, {"B", "2"}, {"a", "\xB0\xA1"}, {"a", "z"}, {"a", "Z9"}, {"\xB0", "0"}, {"B", "10"},
    };
    for (const auto& [m, c] : keys) {
        QuoteRecord r;
        r.marketCode = m;
        r.commodityCode = c;
        EXPECT_EQ(map.Set(m, c, r), 1);
    }
    std::vector<std::string> order;
    for (const auto& [key, record] : map)
        order.push_back(key.market + "/" + key.code);
    // Bytes compare as unsigned: "\xB0" comes after "b", where signed characters would put it
    // first. Codes compare as text, so "10" precedes "2".
    const std::vector<std::string> expected = {"B/10", "B/2", "a/Z9", "a/z", "a/\xB0\xA1", "b/1", "\xB0/0"};
    EXPECT_EQ(order, expected);
}

TEST(QuoteMap, UpdatesChangeOnlyRecordsItHolds)
{
    QuoteMap map;
    MarketCommodity commodity;
    commodity.code = "600001";
    commodity.name = "\xD7\xD6\xBB\xAD";
    commodity.liquidity = 1000;
    map.Set("01", "600001", QuoteRecord::FromCommodity("01", commodity));

    RealtimeQuote q{};
    q.cur = 12;
    BasePrices base{};
    base.last_close = 10;
    DealEntry deal{};
    deal.volume = 5;
    EXPECT_EQ(map.ApplySnapshot("01", "600001", q), 1);
    EXPECT_EQ(map.ApplyBaseData("01", "600001", base), 1);
    EXPECT_EQ(map.ApplyLastDeal("01", "600001", deal), 1);
    EXPECT_EQ(map.ApplySnapshot("01", "600002", q), 0);
    EXPECT_EQ(map.ApplyBaseData("02", "600001", base), 0);
    // Joined together, "0" and "1600001" would read the same as "01" and "600001", so a key made
    // by plain joining would hit the wrong record.
    EXPECT_EQ(map.ApplyLastDeal("0", "1600001", deal), 0); // the halves never run together
    // An update for an unknown key returns 0 and adds no record; only Set creates one.
    EXPECT_EQ(map.size(), 1u);

    QuoteRecord out;
    out.cur = -7;
    EXPECT_EQ(map.Get("01", "600002", &out), 0);
    // A failed Get leaves the caller's record as it was.
    EXPECT_EQ(out.cur, -7);
    ASSERT_EQ(map.Get("01", "600001", &out), 1);
    // The three updates add up: each one leaves the values of the others, and those of the
    // commodity, in place.
    EXPECT_EQ(out.cur, 12);
    EXPECT_EQ(out.lastClose, 10);
    EXPECT_EQ(out.lastDealVolume, 5);
    EXPECT_EQ(out.liquidity, 1000);
    EXPECT_EQ(out.commodityName, "\xD7\xD6\xBB\xAD");

    // A new market description replaces the whole record: quote values back to 0.
    commodity.liquidity = 2000;
    // After such a replacement the snapshot, base data and last deal have to be applied again
    // before the record shows prices.
    map.Set("01", "600001", QuoteRecord::FromCommodity("01", commodity));
    ASSERT_EQ(map.Get("01", "600001", &out), 1);
    EXPECT_EQ(out.cur, 0);
    EXPECT_EQ(out.lastClose, 0);
    EXPECT_EQ(out.lastDealVolume, 0);
    EXPECT_EQ(out.liquidity, 2000);
    EXPECT_EQ(map.size(), 1u);
}

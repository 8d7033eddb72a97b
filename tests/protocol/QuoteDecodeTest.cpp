/*
 * Builds list answers byte by byte, decodes them through the protocol object and compares the
 * records with the expected names, order and texts. A list becomes one header record followed by
 * one record per item, and the item records carry the command of the answer plus one. Input values
 * are picked to tell similar rules apart: cutting from rounding, signed from unsigned, a full text
 * field from a terminated one. Where a size is asserted before decoding, it ties the hand-written
 * bytes to the layout constants, so a mismatch shows up there and not as odd field values.
 */
#include "WireFixture.h"

#include "protocol/WireLayouts.h"

#include <gtest/gtest.h>

namespace layout = protocol::layout;

namespace {

constexpr int32_t kMarch15 = 1331775005; // 2012-03-15 09:30:05 in UTC+8

// Writes version 3, session 77, the market and the item count, 15 bytes together. The caller must
// append the n items itself.
wire::Body QuoteHeader(uint16_t n, const std::string& market = "M1")
{
    wire::Body b;
    b.u8(3).i32(77).text(market, 8).u16(n);
    return b;
}

// Appends one 136-byte item to b. The three times are a real one, the epoch and -1, so a single
// item covers the date cases, and 0.999999 probes how floats become text.
void CommodityItem(wire::Body& b, const std::string& code, const std::string& name, int8_t flag, float price)
{
    b.text(code, 8).text(name, 32).i8(flag).i8(2).u16(930).f32(1.5f).f32(price).f32(100.0f).f32(0.999999f);
    b.i32(kMarch15).i32(0).i32(-1).text("area", 32).text("place", 32);
}

} // namespace

TEST(QuoteLists, MarketsAnswer)
{
    wire::ProtocolOwner protocol;
    wire::Body b;
    b.u8(1).i32(-3).u16(2);
    b.text("SH", 8).text("market one", 32).i32(kMarch15).i32(0).i32(-1);
    // The name fills all 32 bytes and leaves no room for a terminator, so the decoder has to stop
    // at the field width and still keep the last letter.
    b.text("SZ", 8).text(std::string(32, 'N'), 32).i32(0).i32(0).i32(0);
    // The last three arguments are the object id, the service kind and the flag. The flag 4 must
    // turn up again in the item records.
    auto r = wire::Decode(*protocol, *wire::Pack(0x101, b.data, 2, 5, 4));
    ASSERT_EQ(r.count, 3);
    EXPECT_EQ(r.records[0].command, 0x101);
    EXPECT_EQ(r.records[0].fields, (wire::Fields{{"version", "1"}, {"session_id", "-3"}}));
    EXPECT_EQ(r.records[1].command, 0x102);
    EXPECT_EQ(r.records[1].flag, 4);
    // Times are hour, minute and second run together as a number, so 09:30:05 loses its leading
    // zero and reads 93005. Time 0 is 08:00:00 on 1970-01-01 in UTC+8, while -1 gives "0" for both
    // date and time.
    EXPECT_EQ(r.records[1].fields, (wire::Fields{{"mark_code", "SH"},
                                                 {"mark_name", "market one"},
                                                 {"open_date", "20120315"},
                                                 {"open_time", "93005"},
                                                 {"close_date", "19700101"},
                                                 {"close_time", "80000"},
                                                 {"next_date", "0"},
                                                 {"next_time", "0"}}));
    EXPECT_EQ(r.records[2]["mark_name"], std::string(32, 'N'));
}

TEST(QuoteLists, CommodityForms)
{
    wire::ProtocolOwner protocol;
    wire::Body first = QuoteHeader(1);
    CommodityItem(first, "C001", std::string(32, 'n'), -1, 12.999f);
    // 15 header bytes plus 136 item bytes, 151 together.
    ASSERT_EQ(first.size(), layout::kQuoteHeaderSize + layout::kCommodityItemSize);

    auto r = wire::Decode(*protocol, *wire::Pack(0x103, first.data));
    ASSERT_EQ(r.count, 2);
    // Copied now, since r is overwritten by the next decode and the third form must show the same
    // names in the same order.
    const std::vector<std::string> keys103 = r.records[1].Keys();
    EXPECT_EQ(r.records[0].fields, (wire::Fields{{"version", "3"}, {"session_id", "77"}, {"mark_code", "M1"}}));
    EXPECT_EQ(r.records[1].command, 0x104);
    // The price 12.999 must read 12.99, where rounding would give 13.00, and min_buy 0.999999 must
    // read 1.00, where a plain cut would give 0.99. A change to the float formatting has to
    // satisfy both.
    EXPECT_EQ(r.records[1].fields, (wire::Fields{{"comm_code", "C001"},
                                                 {"comm_name", std::string(32, 'n')},
                                                 {"trade_flag", "-1"},
                                                 {"trade_type", "2"},
                                                 {"start", "930"},
                                                 {"liquidity", "1.50"},
                                                 {"price", "12.99"},
                                                 {"volume", "100.00"},
                                                 {"min_buy", "1.00"},
                                                 {"end_date", "20120315"},
                                                 {"end_time", "93005"},
                                                 {"deliver_date", "19700101"},
                                                 {"deliver_time", "80000"},
                                                 {"exit_date", "0"},
                                                 {"exit_time", "0"},
                                                 {"produce_area", "area"},
                                                 {"deliver_place", "place"}}));

    // The third form: same bytes, floats as a stream prints them, signed bytes as unsigned.
    r = wire::Decode(*protocol, *wire::Pack(0x107, first.data));
    ASSERT_EQ(r.count, 2);
    EXPECT_EQ(r.records[1].command, 0x108);
    // The byte -1 is widened with its sign to 32 bits and then printed as unsigned, hence
    // 4294967295 and not 255.
    EXPECT_EQ(r.records[1]["trade_flag"], "4294967295");
    EXPECT_EQ(r.records[1]["price"], "12.999");
    EXPECT_EQ(r.records[1]["min_buy"], "0.999999");
    EXPECT_EQ(r.records[1].Keys(), keys103);

    wire::Body second = QuoteHeader(1);
    // 4000000000 does not fit a signed 32-bit number, so start must be read as unsigned.
    second.text("C002", 8).text("second", 32).u32(4000000000u).f32(1.5f).f32(12.999f).f32(3).f32(4);
    // In this form the dates are plain numbers and not seconds: 20120315 passes through unchanged,
    // and 0xFFFFFFFF prints as 4294967295 where the first form gives "0". The closing 0xDEADBEEF
    // belongs to the 140-byte item but appears in no field.
    second.u32(20120315).u32(7).u32(0xFFFFFFFF).text("a", 32).text("p", 32).u32(0xDEADBEEF);
    ASSERT_EQ(second.size(), layout::kQuoteHeaderSize + layout::kCommodity2ItemSize);
    r = wire::Decode(*protocol, *wire::Pack(0x105, second.data));
    ASSERT_EQ(r.count, 2);
    EXPECT_EQ(r.records[1].command, 0x106);
    EXPECT_EQ(r.records[1].fields, (wire::Fields{{"comm_code", "C002"},
                                                 {"comm_name", "second"},
                                                 {"start", "4000000000"},
                                                 {"liquidity", "1.5"},
                                                 {"price", "12.999"},
                                                 {"volume", "3"},
                                                 {"min_buy", "4"},
                                                 {"end_date", "20120315"},
                                                 {"deliver", "7"},
                                                 {"exit_date", "4294967295"},
                                                 {"produce_area", "a"},
                                                 {"deliver_place", "p"}}));
}

TEST(QuoteLists, BasePricesQuotesAndDepth)
{
    wire::ProtocolOwner protocol;
    wire::Body base = QuoteHeader(1);
    // The last value, -0.004, must come out as 0.00 without a minus sign.
    base.text("C1", 8).f32(10.5f).f32(10.25f).f32(300).f32(11.55f).f32(9.45f).f32(-0.004f);
    auto r = wire::Decode(*protocol, *wire::Pack(0x121, base.data));
    ASSERT_EQ(r.count, 2);
    EXPECT_EQ(r.records[1].command, 0x122);
    EXPECT_EQ(r.records[1].fields, (wire::Fields{{"comm_code", "C1"},
                                                 {"last_strike", "10.50"},
                                                 {"last_close", "10.25"},
                                                 {"last_hold", "300.00"},
                                                 {"max_rise", "11.55"},
                                                 {"max_fall", "9.45"},
                                                 {"open", "0.00"}}));

    // Two quotes: volume 200 and money 2468 (average 12.34), then volume 0.
    wire::Body quote = QuoteHeader(2);
    for (float volume : {200.0f, 0.0f}) {
        // Here cur is 12.345, which the float holds slightly above that value; the expected 12.34
        // therefore shows a cut, as rounding would give 12.35.
        quote.text("Q", 8).f32(13).f32(12).f32(12.345f).f32(volume).f32(2468).f32(5).f32(12.3f).f32(12.4f);
        // The numbers 1 to 20 fill four groups of five in wire order: buy prices 1 to 5, buy
        // volumes 6 to 10, sell prices 11 to 15, sell volumes 16 to 20. A shifted group shows at
        // once.
        for (int i = 1; i <= 20; ++i)
            quote.f32(static_cast<float>(i));
    }
    r = wire::Decode(*protocol, *wire::Pack(0x123, quote.data));
    ASSERT_EQ(r.count, 3);
    // The average is not among the floats on the wire. It is worked out as money divided by volume
    // and placed between cur and volume.
    const std::vector<std::string> head = {"comm_code", "high", "low",  "cur", "average",
                                           "volume",    "money", "hold", "buy", "sell"};
    std::vector<std::string> keys = head;
    for (const char* stem : {"buy_price", "buy_volume", "sell_price", "sell_volume"})
        for (int i = 1; i <= 5; ++i)
            keys.push_back(stem + std::to_string(i));
    EXPECT_EQ(r.records[1].command, 0x124);
    EXPECT_EQ(r.records[1].Keys(), keys);
    EXPECT_EQ(r.records[1]["cur"], "12.34");
    EXPECT_EQ(r.records[1]["average"], "12.34");
    EXPECT_EQ(r.records[1]["buy_price1"], "1.00");
    EXPECT_EQ(r.records[1]["sell_volume5"], "20.00");
    // With volume 0 there is nothing to divide by, and the text is a bare "0", not "0.00".
    EXPECT_EQ(r.records[2]["average"], "0");

    wire::Body depth = QuoteHeader(1);
    depth.text("D", 8).f32(13).f32(12).f32(12.5f).f32(100).f32(1250).f32(5).f32(12.3f).f32(12.4f);
    // The number groups of the depth item start at 1, 101, 201 and 301, so a value names its own
    // group and level: 110 is buy volume 10 and 201 is sell price 1.
    for (int i = 1; i <= 10; ++i)
        depth.f32(static_cast<float>(i));
    for (int i = 1; i <= 10; ++i)
        depth.f32(static_cast<float>(100 + i));
    for (int i = 1; i <= 10; ++i)
        depth.text("ba" + std::to_string(i), 8);
    // Ten letters fill the readable part of a 12-byte slot and "zz" fills the rest. Level 2 holds
    // ten times 'c', and a "zz" in the result would mean the read ran too far.
    for (int i = 1; i <= 10; ++i)
        depth.text(std::string(10, static_cast<char>('a' + i)), 10).text("zz", 2); // slot tail not read
    for (int i = 1; i <= 10; ++i)
        depth.f32(static_cast<float>(200 + i));
    for (int i = 1; i <= 10; ++i)
        depth.f32(static_cast<float>(300 + i));
    for (int i = 1; i <= 10; ++i)
        depth.text("sa" + std::to_string(i), 8);
    for (int i = 1; i <= 10; ++i)
        depth.text("si" + std::to_string(i), 12);
    // The price 99.999 must read 99.99, not 100.00. The final four bytes complete the 608-byte
    // item and give no field.
    depth.f32(99.999f).u32(0);
    ASSERT_EQ(depth.size(), layout::kQuoteHeaderSize + layout::kDepthItemSize);
    r = wire::Decode(*protocol, *wire::Pack(0x12D, depth.data));
    ASSERT_EQ(r.count, 2);
    const wire::Record& d = r.records[1];
    EXPECT_EQ(d.command, 0x12E);
    keys = head;
    // All ten levels of one stem come before the next stem, in the same order as on the wire.
    for (const char* stem : {"buy_price", "buy_volume", "buy_account", "buy_index", "sell_price", "sell_volume",
                             "sell_account", "sell_index"})
        for (int i = 1; i <= 10; ++i)
            keys.push_back(stem + std::to_string(i));
    keys.push_back("price");
    EXPECT_EQ(d.Keys(), keys);
    EXPECT_EQ(d["average"], "12.50");
    EXPECT_EQ(d["buy_volume10"], "110.00");
    EXPECT_EQ(d["buy_account3"], "ba3");
    EXPECT_EQ(d["buy_index2"], std::string(10, 'c'));
    EXPECT_EQ(d["sell_price1"], "201.00");
    EXPECT_EQ(d["sell_index10"], "si10");
    EXPECT_EQ(d["price"], "99.99");
}

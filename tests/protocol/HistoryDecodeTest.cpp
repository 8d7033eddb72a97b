/*
 * Builds history answers byte by byte, decodes them through the protocol and compares the records
 * that come out. HistoryHead supplies the common 25-byte start, Bar appends one bar, and
 * CompressedAnswer turns the two into the zlib layout. An answer gives a header record first and,
 * in the layouts that carry items, one record per item after it. The tests cover compressed
 * blocks, blocks that must be rejected, plain layouts and the answers with variable-length parts.
 */
#include "WireFixture.h"

#include "protocol/WireLayouts.h"

#include <gtest/gtest.h>
#include <zlib.h>

namespace layout = protocol::layout;

namespace {

// The two times have different dates and hours, and one has a single-digit hour with nonzero
// seconds, so mixed-up fields or a wrong zone show in the expected strings.
constexpr int32_t kMarch15 = 1331775005; // 2012-03-15 09:30:05 in UTC+8
constexpr int32_t kJune1 = 1370048400;   // 2013-06-01 09:00:00 in UTC+8

// The fields take 1 + 4 + 8 + 8 + 4 = 25 bytes, so the time value sits at bytes 21 to 24. The
// codes are padded to eight bytes.
wire::Body HistoryHead(int32_t timeValue)
{
    wire::Body b;
    b.u8(1).i32(9).text("M1", 8).text("C1", 8).i32(timeValue);
    return b;
}

std::string Compress(const std::string& raw)
{
    // compressBound gives the worst-case size; compress then overwrites len with the real one, and
    // the string is cut to it. Without the cut, padding would follow the stream.
    uLongf len = compressBound(raw.size());
    std::string out(len, '\0');
    EXPECT_EQ(compress(reinterpret_cast<Bytef*>(out.data()), &len, reinterpret_cast<const Bytef*>(raw.data()),
                       raw.size()),
              Z_OK);
    out.resize(len);
    return out;
}

// The compressed layout as servers send it: the size overwrites byte 24,
// the last byte of the time value.
std::string CompressedAnswer(int32_t timeValue, const std::string& items, uint32_t statedSize)
{
    // statedSize is passed apart from the items so that a test can state a size that does not
    // match them.
    wire::Body b = HistoryHead(timeValue);
    // Cutting the head at the size offset drops the top byte of the little-endian time, and the
    // four size bytes then fill 24 to 27. The stream starts at byte 28.
    b.data.resize(layout::kCompressedSizeOffset);
    b.u32(statedSize).bytes(Compress(items));
    return b.data;
}

// One bar is a date and eleven floats, 48 bytes. The average is not among them: the decoder has to
// derive it from money and volume.
void Bar(wire::Body& b, int32_t day, float close, float volume, float money)
{
    b.i32(day).f32(11).f32(9).f32(10).f32(12).f32(8.5f).f32(close).f32(volume).f32(money).f32(7).f32(1).f32(2);
}

// Key order is part of what is checked: average comes between close and volume although the wire
// has no such field.
const std::vector<std::string> kBarKeys = {"date", "max_rise", "max_fall", "open",  "high",    "low",     "close",
                                           "average", "volume", "money", "hold", "buy_num", "sell_num"};
const std::vector<std::string> kTickKeys = {"date", "time", "cur", "volume", "create", "delete", "direction"};

} // namespace

TEST(HistoryAnswers, CompressedBarsAndTicks)
{
    wire::ProtocolOwner protocol;
    wire::Body bars;
    // The values are picked for their edge cases. A close of 10.999 must come out as 10.99, cut
    // and not rounded, and 2468 / 200 gives an average of 12.34. The second bar has no volume, so
    // there is nothing to divide by.
    Bar(bars, kMarch15, 10.999f, 200, 2468);
    Bar(bars, kJune1, 11, 0, 0);
    ASSERT_EQ(bars.size(), 96u);
    // The header's time value is read from bytes 21 to 24, so its last byte
    // is the size's low byte (96 = 0x60): 0x60000000 lies in 2021.
    auto r = wire::Decode(*protocol, *wire::Pack(0x125, CompressedAnswer(0, bars.data, 96)));
    // One header record and two bars; the items carry the header's command plus one.
    ASSERT_EQ(r.count, 3);
    EXPECT_EQ(r.records[0].command, 0x125);
    EXPECT_EQ(r.records[0].fields, (wire::Fields{{"version", "1"},
                                                 {"session_id", "9"},
                                                 {"mark_code", "M1"},
                                                 {"comm_code", "C1"},
                                                 {"year", "2021"}}));
    EXPECT_EQ(r.records[1].command, 0x126);
    EXPECT_EQ(r.records[1].Keys(), kBarKeys);
    EXPECT_EQ(r.records[1].fields, (wire::Fields{{"date", "20120315"},
                                                 {"max_rise", "11.00"},
                                                 {"max_fall", "9.00"},
                                                 {"open", "10.00"},
                                                 {"high", "12.00"},
                                                 {"low", "8.50"},
                                                 {"close", "10.99"},
                                                 {"average", "12.34"},
                                                 {"volume", "200.00"},
                                                 {"money", "2468.00"},
                                                 {"hold", "7.00"},
                                                 {"buy_num", "1.00"},
                                                 {"sell_num", "2.00"}}));
    EXPECT_EQ(r.records[2]["date"], "20130601");
    // With zero volume the average is a bare 0, without the two decimals that other values have.
    EXPECT_EQ(r.records[2]["average"], "0");

    // Ticks: 0x129 compressed; a block that is not a whole number of items keeps the whole ones.
    wire::Body ticks;
    // A tick is 4 + 4 * 4 + 2 = 22 bytes. The three bytes added after it make 25, which matches
    // the stated size, so the block is accepted and only the incomplete second item is dropped.
    ticks.i32(kMarch15).f32(10.5f).f32(3).f32(1).f32(0).u16(2);
    ticks.bytes("xyz");
    r = wire::Decode(*protocol, *wire::Pack(0x129, CompressedAnswer(kMarch15, ticks.data, 25)));
    ASSERT_EQ(r.count, 2);
    EXPECT_EQ(r.records[0].command, 0x129);
    // The March time is 0x4F61461D; with 25 = 0x19 as its top byte it reads 0x1961461D, a moment
    // in June 1983.
    EXPECT_EQ(r.records[0]["start_date"], "19830630"); // 0x19 over the time's top byte
    // The compressed header gives a start date but no start time, unlike the plain tick header
    // tested further down.
    EXPECT_EQ(r.records[0].Keys(), (std::vector<std::string>{"version", "session_id", "mark_code", "comm_code",
                                                             "start_date"}));
    EXPECT_EQ(r.records[1].command, 0x12A);
    // Times are printed as a number, so 09:30:05 loses its leading zero and becomes 93005.
    EXPECT_EQ(r.records[1].fields, (wire::Fields{{"date", "20120315"},
                                                 {"time", "93005"},
                                                 {"cur", "10.50"},
                                                 {"volume", "3.00"},
                                                 {"create", "1.00"},
                                                 {"delete", "0.00"},
                                                 {"direction", "2.00"}}));

    // Exactly the 28-byte header with size 0: the header record alone.
    r = wire::Decode(*protocol, *wire::Pack(0x125, CompressedAnswer(0, "", 0).substr(0, 28)));
    // Size 0 needs no stream at all: substr cuts off even the few bytes that zlib writes for empty
    // input.
    ASSERT_EQ(r.count, 1);
    EXPECT_EQ(r.records[0].command, 0x125);
}

// A block that fails is still accepted by its parser but yields no array, not even the header
// record. Callers must therefore not take an accepted answer as proof that records exist.
TEST(HistoryAnswers, CompressedBlocksThatDoNotMatchGiveNothing)
{
    wire::ProtocolOwner protocol;
    wire::Body bars;
    Bar(bars, kMarch15, 1, 1, 1);
    // The valid answer from which several bad ones are cut; one bar inflates to exactly 48 bytes,
    // so 47 and 49 miss by one on either side.
    const std::string good = CompressedAnswer(0, bars.data, 48);
    struct Case {
        const char* what;
        std::string body;
    };
    std::string corrupt = good;
    // Bytes 28 and 29 are the zlib header, so byte 30 is the first byte of deflate data. The XOR
    // is certain to change it.
    corrupt[30] = static_cast<char>(corrupt[30] ^ 0x55);
    // Bodies are built with explicit lengths where they hold zero bytes, since a plain C string
    // would end at the first one. Cutting three bytes from the good stream only reaches into its
    // four-byte checksum, so the bar data is complete and the answer must still be rejected.
    const Case cases[] = {
        {"stated size too large", CompressedAnswer(0, bars.data, 49)},
        {"stated size too small", CompressedAnswer(0, bars.data, 47)},
        {"stated size past the limit", CompressedAnswer(0, bars.data, 16u * 1024 * 1024 + 1)},
        {"size above the zlib ratio", good.substr(0, 24) + std::string("\xD0\x07\0\0x", 5)}, // 2000 from 1 byte
        {"header without a stream, size given", good.substr(0, 28)},
        {"corrupt stream", corrupt},
        {"truncated stream", good.substr(0, good.size() - 3)},
        {"shorter than the header", good.substr(0, 27)},
    };
    for (const Case& c : cases) {
        auto r = wire::Decode(*protocol, *wire::Pack(0x125, c.body));
        // accepted tells that the command found its parser; null and a count of 0 tell that
        // nothing was decoded.
        EXPECT_EQ(r.accepted, 1) << c.what;
        EXPECT_TRUE(r.null) << c.what;
        EXPECT_EQ(r.count, 0) << c.what;
    }
}

TEST(HistoryAnswers, PlainBarsTicksIndexedTicksAndDeals)
{
    wire::ProtocolOwner protocol;
    // Plain layouts keep the whole 25-byte head, followed by a 32-bit item count, so the header
    // time survives and a full date is expected instead of a year.
    wire::Body bars = HistoryHead(kMarch15);
    bars.u32(1);
    Bar(bars, kJune1, 5, 10, 25);
    auto r = wire::Decode(*protocol, *wire::Pack(0x127, bars.data));
    ASSERT_EQ(r.count, 2);
    EXPECT_EQ(r.records[0].fields, (wire::Fields{{"version", "1"},
                                                 {"session_id", "9"},
                                                 {"mark_code", "M1"},
                                                 {"comm_code", "C1"},
                                                 {"date", "20120315"}}));
    EXPECT_EQ(r.records[1].command, 0x128);
    // Money 25 over volume 10.
    EXPECT_EQ(r.records[1]["average"], "2.50");

    // Shared by the plain tick, indexed tick and deal answers below, which start with the same
    // head.
    const wire::Fields startHeader = {{"version", "1"},     {"session_id", "9"},        {"mark_code", "M1"},
                                      {"comm_code", "C1"}, {"start_date", "20120315"}, {"start_time", "93005"}};
    wire::Body ticks = HistoryHead(kMarch15);
    ticks.u32(1).i32(kJune1).f32(1).f32(2).f32(3).f32(4).u16(1);
    r = wire::Decode(*protocol, *wire::Pack(0x12B, ticks.data));
    ASSERT_EQ(r.count, 2);
    EXPECT_EQ(r.records[0].command, 0x12B);
    EXPECT_EQ(r.records[0].fields, startHeader);
    EXPECT_EQ(r.records[1].command, 0x12C);
    EXPECT_EQ(r.records[1].Keys(), kTickKeys);
    EXPECT_EQ(r.records[1]["time"], "90000");
    EXPECT_EQ(r.records[1]["direction"], "1.00");

    // 0x131 answers take the types of 0x12B; the indexes are the 8th and 9th keys.
    wire::Body indexed = HistoryHead(kMarch15);
    indexed.u32(2);
    // The first index is shorter than its field and the second fills all eight bytes with no
    // terminator, so reading must stop at the field's width and not run into the next item.
    for (int i = 0; i < 2; ++i)
        indexed.i32(kJune1).f32(1).f32(2).f32(3).f32(4).u16(2).text("P" + std::to_string(i), 8).text(std::string(8, 'C'), 8);
    r = wire::Decode(*protocol, *wire::Pack(0x131, indexed.data));
    ASSERT_EQ(r.count, 3);
    EXPECT_EQ(r.records[0].command, 0x12B);
    EXPECT_EQ(r.records[0].fields, startHeader);
    // Record 0 is the header, so record 2 is the second item, the one whose index is P1.
    EXPECT_EQ(r.records[2].command, 0x12C);
    std::vector<std::string> keys = kTickKeys;
    keys.push_back("put_index");
    keys.push_back("catch_index");
    EXPECT_EQ(r.records[2].Keys(), keys);
    EXPECT_EQ(r.records[2]["put_index"], "P1");
    EXPECT_EQ(r.records[2]["catch_index"], std::string(8, 'C'));

    wire::Body deals = HistoryHead(kMarch15);
    // As a float 10.005 lies slightly above that value, so rounding would print 10.01; the
    // expected 10.00 shows that prices are cut here too. The buyer and seller codes come before
    // the direction on the wire.
    deals.u32(1).i32(kJune1).f32(10.005f).f32(2).f32(3).f32(4).text("B01", 8).text("S01", 8).u16(2);
    r = wire::Decode(*protocol, *wire::Pack(0x173, deals.data));
    ASSERT_EQ(r.count, 2);
    EXPECT_EQ(r.records[0].command, 0x173);
    EXPECT_EQ(r.records[0].fields, startHeader);
    EXPECT_EQ(r.records[1].command, 0x174);
    EXPECT_EQ(r.records[1].fields, (wire::Fields{{"date", "20130601"},
                                                 {"time", "90000"},
                                                 {"cur", "10.00"},
                                                 {"volume", "2.00"},
                                                 {"create", "3.00"},
                                                 {"delete", "4.00"},
                                                 {"buyer", "B01"},
                                                 {"seller", "S01"},
                                                 {"direction", "2.00"}}));
}

TEST(HistoryAnswers, SectionsTextsAnnouncementsGroupsAndDocument)
{
    wire::ProtocolOwner protocol;
    wire::Body sections;
    // The head ends with the number of codes that follow, and each code then states how many start
    // and end pairs it has.
    sections.u8(1).i32(5).text("M1", 8).i32(kJune1).u16(2);
    // The second pair tests the edges: 0 is a valid time, 08:00 on the first day of 1970 in UTC+8,
    // while -1 gives 0 for both date and time.
    sections.text("C1", 8).u16(2).i32(kMarch15).i32(kJune1).i32(0).i32(-1);
    sections.text("C2", 8).u16(0);
    auto r = wire::Decode(*protocol, *wire::Pack(0x141, sections.data));
    ASSERT_EQ(r.count, 3);
    EXPECT_EQ(r.records[0].fields, (wire::Fields{{"version", "1"},
                                                 {"session_id", "5"},
                                                 {"mark_code", "M1"},
                                                 {"close_date", "20130601"},
                                                 {"close_time", "90000"}}));
    EXPECT_EQ(r.records[1].command, 0x142);
    EXPECT_EQ(r.records[1].fields, (wire::Fields{{"comm_code", "C1"},
                                                 {"time_num", "2"},
                                                 {"start_date1", "20120315"},
                                                 {"start_time1", "93005"},
                                                 {"end_date1", "20130601"},
                                                 {"end_time1", "90000"},
                                                 {"start_date2", "19700101"},
                                                 {"start_time2", "80000"},
                                                 {"end_date2", "0"},
                                                 {"end_time2", "0"}}));
    // A code without pairs still gets its record, with no numbered keys.
    EXPECT_EQ(r.records[2].fields, (wire::Fields{{"comm_code", "C2"}, {"time_num", "0"}}));

    // Information texts: the last entry has its title but one byte of its text length.
    wire::Body info;
    // This layout states no number of entries; they run to the end of the body, and each title and
    // text has a 16-bit length before it.
    info.u8(2).i32(6).text("M1", 8).text("C1", 8);
    info.u16(2).bytes("T1").u16(5).bytes("text1");
    // An empty title does not end the list: the entry is kept and its text is still read.
    info.u16(0).u16(3).bytes("abc");
    info.u16(2).bytes("T3").u8(9);
    r = wire::Decode(*protocol, *wire::Pack(0x143, info.data));
    ASSERT_EQ(r.count, 1);
    EXPECT_EQ(r.records[0].command, 0x143);
    // The entry with T3 is dropped whole, title included, and num counts only the two complete
    // ones.
    EXPECT_EQ(r.records[0].fields, (wire::Fields{{"version", "2"},
                                                 {"session_id", "6"},
                                                 {"mark_code", "M1"},
                                                 {"comm_code", "C1"},
                                                 {"num", "2"},
                                                 {"title1", "T1"},
                                                 {"text1", "text1"},
                                                 {"title2", ""},
                                                 {"text2", "abc"}}));

    // Announcements: exchange time (UTC+8) whatever the machine's zone.
    wire::Body notes;
    notes.u8(1).i32(8).text("M1", 8).u16(3);
    // Midnight UTC becomes 08:00, and the type bytes are signed, so -2 must not turn into 254.
    notes.i32(1325376000).i8(1).i8(-2).u16(5).bytes("title").u16(7).bytes("content");
    notes.i32(1356955200).i8(0).i8(0).u16(0).u16(0);
    // This lies more than eight hours before 1970, so it is still negative after the shift to
    // UTC+8.
    notes.i32(-30000).i8(0).i8(0).u16(0).u16(1).bytes("x");
    r = wire::Decode(*protocol, *wire::Pack(0x145, notes.data, 2, 5, 3));
    ASSERT_EQ(r.count, 4);
    EXPECT_EQ(r.records[0].command, 0x145);
    EXPECT_EQ(r.records[0].flag, 3);
    // Unlike the bars and ticks, announcement items carry no command, object id, service kind or
    // flag; only the header record repeats those of the pack.
    EXPECT_EQ(r.records[1].command, 0);
    EXPECT_EQ(r.records[1].objectId, 0);
    EXPECT_EQ(r.records[1].serviceKind, 0);
    EXPECT_EQ(r.records[1].flag, 0);
    EXPECT_EQ(r.records[1].fields, (wire::Fields{{"date", "20120101"},
                                                 {"time", "80000"},
                                                 {"info_type", "1"},
                                                 {"content_type", "-2"},
                                                 {"title", "title"},
                                                 {"content", "content"}}));
    EXPECT_EQ(r.records[2]["date"], "20121231");
    EXPECT_EQ(r.records[2]["title"], "");
    // This is what a zeroed struct tm prints: year 1900 + 0, month 0 + 1, day 0. It differs from
    // the plain 0 that a negative time gives in the section answer.
    EXPECT_EQ(r.records[3]["date"], "19000100");
    EXPECT_EQ(r.records[3]["time"], "0");

    wire::Body groups;
    groups.u8(1).i32(4).text("M1", 8).u16(2);
    groups.text("metals", 16).u16(2).text("AU", 8).text("AG", 8);
    // The name fills its 16 bytes without a terminator, and the group is empty; it must still end
    // at the field's width and give a record.
    groups.text(std::string(16, 'g'), 16).u16(0);
    r = wire::Decode(*protocol, *wire::Pack(0x147, groups.data));
    ASSERT_EQ(r.count, 3);
    EXPECT_EQ(r.records[0].command, 0x147);
    EXPECT_EQ(r.records[1].command, 0x148);
    EXPECT_EQ(r.records[1].fields,
              (wire::Fields{{"type_name", "metals"}, {"comm_num", "2"}, {"comm1", "AU"}, {"comm2", "AG"}}));
    EXPECT_EQ(r.records[2].fields, (wire::Fields{{"type_name", std::string(16, 'g')}, {"comm_num", "0"}}));

    wire::Body doc;
    // The length says 11 but only eight bytes follow.
    doc.u8(1).i32(2).text("M1", 8).u32(11).bytes("<a>b</a>");
    r = wire::Decode(*protocol, *wire::Pack(0x183, doc.data));
    ASSERT_EQ(r.count, 1);
    EXPECT_EQ(r.records[0].command, 0x183);
    // The stated length passes the body: the bytes present are kept.
    EXPECT_EQ(r.records[0].fields,
              (wire::Fields{{"version", "1"}, {"session_id", "2"}, {"mark_code", "M1"}, {"xml", "<a>b</a>"}}));
}

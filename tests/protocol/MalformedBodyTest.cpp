// Bodies cut short or claiming more than they hold: no records and no
// out-of-bounds read (the sanitizer build runs these too).
#include "WireFixture.h"

#include <gtest/gtest.h>

namespace {

struct Answer {
    int command;
    std::string body;  // a complete answer
    int records;       // what it decodes to
    size_t keepsFrom;  // cuts at or past this length still give a record (0: never)
};

// These 15 bytes (1 + 4 + 8 + 2) open the list answers. The count n is written as given and no
// items are added, so a caller can promise more than it appends.
wire::Body QuoteHeader(uint16_t n)
{
    wire::Body b;
    b.u8(1).i32(1).text("M", 8).u16(n);
    return b;
}

// Takes 29 bytes (1 + 4 + 8 + 8 + 4 + 4). The count is 32 bits wide here, which is what lets count
// times item size overflow in the cases further down.
wire::Body HistoryHeader(uint32_t n)
{
    wire::Body b;
    b.u8(1).i32(1).text("M", 8).text("C", 8).i32(0).u32(n);
    return b;
}

// Bodies end exactly at their last byte, because the test cuts them one byte at a time. Where 3
// records are expected, they are the header record and two items.
std::vector<Answer> CompleteAnswers()
{
    std::vector<Answer> v;
    v.push_back({0x01, std::string(40, '\1'), 1, 0});
    v.push_back({0x05, std::string(9, '\1'), 1, 0});
    v.push_back({0x22, std::string(80, '\1'), 1, 0});
    v.push_back({0x24, std::string(4, '\1'), 1, 0});
    {
        wire::Body b;
        b.u8(1).i32(1).u16(2).bytes(std::string(2 * 52, 'm'));
        v.push_back({0x101, b.data, 3, 0});
    }
    // Pairs of command and item size. For 0x103 the body is 15 + 2 x 136 = 287 bytes, so a cut at
    // 151 still holds one whole item and yet must give nothing.
    const std::pair<int, size_t> fixed[] = {{0x103, 136}, {0x105, 140}, {0x107, 136},
                                            {0x121, 32},  {0x123, 120}, {0x12D, 608}};
    for (auto [command, size] : fixed)
        v.push_back({command, QuoteHeader(2).bytes(std::string(2 * size, 'q')).data, 3, 0});
    const std::pair<int, size_t> history[] = {{0x127, 48}, {0x12B, 22}, {0x131, 38}, {0x173, 38}};
    for (auto [command, size] : history)
        v.push_back({command, HistoryHeader(2).bytes(std::string(2 * size, 'h')).data, 3, 0});
    {
        // C1 announces one 8-byte entry and C2 none, so where C2 starts depends on the count
        // inside C1.
        wire::Body b;
        b.u8(1).i32(1).text("M", 8).i32(0).u16(2).text("C1", 8).u16(1).i32(0).i32(0).text("C2", 8).u16(0);
        v.push_back({0x141, b.data, 3, 0});
    }
    {
        wire::Body b = QuoteHeader(2);
        b.i32(0).i8(0).i8(0).u16(1).bytes("t").u16(2).bytes("cc");
        b.i32(0).i8(0).i8(0).u16(0).u16(0);
        v.push_back({0x145, b.data, 3, 0});
    }
    {
        wire::Body b = QuoteHeader(2);
        b.text("g1", 16).u16(1).text("A", 8).text("g2", 16).u16(0);
        v.push_back({0x147, b.data, 3, 0});
    }
    {
        wire::Body b;
        b.u8(1).i32(1).text("M", 8).text("C", 8).u16(1).bytes("t").u16(1).bytes("x");
        // The fixed part is 21 bytes (1 + 4 + 8 + 8), so cuts from 21 to 26 of the 27 bytes lose
        // text but keep the record.
        v.push_back({0x143, b.data, 1, 21});
    }
    {
        wire::Body b;
        b.u8(1).i32(1).text("M", 8).u32(3).bytes("abc");
        // The fixed part is 17 bytes, so cuts at 17, 18 and 19 keep the record although the length
        // still says 3.
        v.push_back({0x183, b.data, 1, 17});
    }
    return v;
}

} // namespace

TEST(MalformedBodies, EveryCutGivesNoRecordsExceptWhereCompleteEntriesAreKept)
{
    wire::ProtocolOwner protocol;
    for (const Answer& a : CompleteAnswers()) {
        // Checked before cutting: if the whole body did not decode, the cuts would give no records
        // for the wrong reason.
        auto whole = wire::Decode(*protocol, *wire::Pack(a.command, a.body));
        ASSERT_EQ(whole.count, a.records) << std::hex << a.command;
        // Extra bytes behind a complete answer are not read.
        auto longer = wire::Decode(*protocol, *wire::Pack(a.command, a.body + std::string(7, '\xEE')));
        EXPECT_EQ(longer.count, a.records) << std::hex << a.command;
        // Starts at 1 because an empty body follows other rules: 0x22 and 0x24 answer it with a
        // record without fields.
        for (size_t len = 1; len < a.body.size(); ++len) {
            auto r = wire::Decode(*protocol, *wire::Pack(a.command, a.body.substr(0, len)));
            EXPECT_EQ(r.accepted, 1);
            if (a.keepsFrom && len >= a.keepsFrom) {
                EXPECT_EQ(r.count, 1) << std::hex << a.command << " cut at " << std::dec << len;
            } else {
                EXPECT_TRUE(r.null) << std::hex << a.command << " cut at " << std::dec << len;
                EXPECT_EQ(r.count, 0);
            }
        }
    }
}

TEST(MalformedBodies, CountsPastTheBodyGiveNoRecords)
{
    wire::ProtocolOwner protocol;
    struct Case {
        int command;
        std::string body;
    };
    // In the 0x12B case 0xFFFFFFFF x 22 wraps to -22 in 32 bits, and adding the 29 header bytes
    // gives 7, which would seem to fit the body.
    const Case cases[] = {
        {0x103, QuoteHeader(0xFFFF).bytes(std::string(136, 'x')).data},
        {0x12D, QuoteHeader(2).bytes(std::string(608, 'x')).data},
        {0x145, QuoteHeader(0xFFFF).data},
        {0x147, QuoteHeader(1).text("g", 16).u16(0xFFFF).data},
        // 0x10000000 x 48 is 0 in 32-bit arithmetic.
        {0x127, HistoryHeader(0x10000000).data},
        {0x12B, HistoryHeader(0xFFFFFFFF).bytes(std::string(22, 'x')).data},
        {0x173, HistoryHeader(0x80000000).data},
    };
    for (const Case& c : cases) {
        auto r = wire::Decode(*protocol, *wire::Pack(c.command, c.body));
        EXPECT_EQ(r.accepted, 1) << std::hex << c.command;
        EXPECT_TRUE(r.null) << std::hex << c.command;
    }
    // A valid header with no items gives the header record alone.
    EXPECT_EQ(wire::Decode(*protocol, *wire::Pack(0x123, QuoteHeader(0).data)).count, 1);
    EXPECT_EQ(wire::Decode(*protocol, *wire::Pack(0x173, HistoryHeader(0).data)).count, 1);
}

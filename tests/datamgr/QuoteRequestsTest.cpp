// Request bodies byte for byte, and the time and code helpers they use.
#include "datamgr/QuoteRequests.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

// The first byte gets no leading space because out is still empty then. The cast to unsigned char
// keeps bytes above 0x7f from being sign-extended, and four chars hold a space, two digits and the
// terminator.
std::string Hex(std::string_view bytes)
{
    std::string out;
    char b[4];
    for (const char c : bytes) {
        std::snprintf(b, sizeof b, out.empty() ? "%02x" : " %02x", static_cast<unsigned char>(c));
        out += b;
    }
    return out;
}

// 2025-01-02 15:00:00 and 2025-01-01 00:00:00 in the tests' zone (UTC+8).
constexpr time_t kAfternoon = 1735801200;
// Both constants depend on the process running in UTC+8: this one is 2024-12-31 16:00 UTC, and
// kAfternoon lies 39 hours later.
constexpr time_t kNewYear = 1735660800;

// body is a std::string because the layouts contain zero bytes, which would end a C string early.
struct GoldenCase {
    const char* name;
    std::string body;
    const char* hex;
};

TEST(QuoteRequestBodies, MatchTheWireLayoutByteForByte)
{
    // Common to the forms with a market: one byte 01, a four-byte id, then the market zero-padded
    // to eight bytes. Code lists add a two-byte count and eight bytes per code. Sessions put a
    // four-byte time before that count, and history has a commodity and a time but no count.
    const GoldenCase cases[] = {
        {"first time sync", TimeSyncBody(1), "01 01 00 00 00"},
        {"market list, id little-endian", MarketListBody(0x01020304), "01 04 03 02 01"},
        {"commodities, 2-char market", CommoditiesBody(7, "KB"), "01 07 00 00 00 4b 42 00 00 00 00 00 00"},
        {"commodities, 8-char market has no terminator", CommoditiesBody(7, "ABCDEFGH"),
         "01 07 00 00 00 41 42 43 44 45 46 47 48"},
        {"commodities, a longer market is cut to 8", CommoditiesBody(7, "ABCDEFGHIJ"),
         "01 07 00 00 00 41 42 43 44 45 46 47 48"},
        {"base prices, three codes", CodeListBody(2, "KB", {"A1", "B2", "ABCDEFGH"}),
         "01 02 00 00 00 4b 42 00 00 00 00 00 00 03 00 "
         "41 31 00 00 00 00 00 00 42 32 00 00 00 00 00 00 41 42 43 44 45 46 47 48"},
        {"sessions, list form", SessionsBody(3, "KBQ", kAfternoon, {"X", "YY"}),
         "01 03 00 00 00 4b 42 51 00 00 00 00 00 70 39 76 67 02 00 "
         "58 00 00 00 00 00 00 00 59 59 00 00 00 00 00 00"},
        {"sessions, one date", SessionsBody(4, "KB", kNewYear, {"ABCDEFGH"}),
         "01 04 00 00 00 4b 42 00 00 00 00 00 00 00 15 74 67 01 00 41 42 43 44 45 46 47 48"},
        {"history, 2-char codes", HistoryBody(0x7fffffff, "KB", "C1", kNewYear),
         "01 ff ff ff 7f 4b 42 00 00 00 00 00 00 43 31 00 00 00 00 00 00 00 15 74 67"},
        {"history, 8-char codes", HistoryBody(9, "MARKET01", "COMMOD01", kAfternoon),
         "01 09 00 00 00 4d 41 52 4b 45 54 30 31 43 4f 4d 4d 4f 44 30 31 70 39 76 67"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Hex(c.body), c.hex) << c.name;
}

TEST(QuoteRequestBodies, SizesOfEachForm)
{
    // 1 + 4 + 8 + 2 + 3 * 8 = 39; the sessions form below adds four bytes of time, so one code
    // gives 19 + 8 = 27.
    EXPECT_EQ(CodeListBody(1, "KB", {"A", "B", "C"}).size(), 39u);
    EXPECT_EQ(SessionsBody(1, "KB", kNewYear, {"A"}).size(), 27u);
    EXPECT_EQ(HistoryBody(1, "KB", "A", kNewYear).size(), kHistoryBodySize);
    // The largest list still fits one frame body.
    const std::vector<std::string> many(kMaxCodesPerRequest, "ABCDEFGH");
    // Sessions bodies take 19 + 8n bytes, four more than a plain code list, so this bound covers
    // both list forms.
    EXPECT_LE(SessionsBody(1, "KB", kNewYear, many).size(), 65509u);
}

TEST(QuoteRequestBodies, ReadBackWhatTheyHold)
{
    const std::string list = SessionsBody(77, "KB", kNewYear, {"A1", "ABCDEFGH"});
    EXPECT_EQ(BodyRequestId(list), 77);
    EXPECT_EQ(BodyMarket(list), "KB");
    EXPECT_EQ(BodyCodes(QC_SESSIONS, list), (std::vector<std::string>{"A1", "ABCDEFGH"}));
    // The count sits at offset 13 here but at 17 in a sessions body, which is why BodyCodes needs
    // the command.
    EXPECT_EQ(BodyCodes(QC_QUOTES, CodeListBody(1, "KB", {"Z"})), std::vector<std::string>{"Z"});
    EXPECT_EQ(BodyCommodity(HistoryBody(1, "KB", "ABCDEFGH", 0)), "ABCDEFGH");
    // A body too short to reach its market or its count reads as empty instead of running past the
    // end.
    EXPECT_EQ(BodyMarket("\x01\x02"), "");
    EXPECT_TRUE(BodyCodes(QC_SESSIONS, std::string("\x01\x02\x00", 3)).empty());
}

TEST(QuoteRequestPack, CarriesTheQuoteHeaderAndTheBody)
{
    const std::string body = CommoditiesBody(5, "KB");
    const auto message = MakeQuoteRequestPack(QC_COMMODITIES, body);
    ASSERT_TRUE(message && message->pack);
    EXPECT_EQ(message->pack->Form(), NET_PACK_FORM_RAW);
    EXPECT_EQ(message->pack->objectId, 2);
    EXPECT_EQ(message->pack->serviceKind, 5);
    EXPECT_EQ(message->pack->command, 263);
    EXPECT_EQ(message->pack->flag, 1);
    EXPECT_EQ(PackBody(*message), body);
}

TEST(DateTimeToTime, LocalCalendarBothWays)
{
    EXPECT_EQ(DateTimeToTime(20250102, 150000), kAfternoon);
    EXPECT_EQ(DateTimeToTime(20250101, 0), kNewYear);
    // 08:00 on 1 January 1970 in UTC+8 is the epoch itself, so 0 is a valid result here.
    EXPECT_EQ(DateTimeToTime(19700101, 80000), 0);
    int date = 0, time = 0;
    ASSERT_TRUE(TimeToDateTime(kAfternoon + 59, &date, &time));
    EXPECT_EQ(date, 20250102);
    EXPECT_EQ(time, 150059);
}

TEST(QuoteCodeIsValid, LettersDigitsDashUnderscoreUpToEight)
{
    const std::pair<const char*, bool> cases[] = {
        {"A", true},          {"ab-12_Z9", true}, {"", false},        {"ABCDEFGHI", false},
        {"../x", false},      {"a/b", false},     {"a b", false},     {"\xc4\xbf", false},
    };
    for (const auto& [code, valid] : cases)
        EXPECT_EQ(QuoteCodeIsValid(code), valid) << code;
    // The explicit length keeps the embedded zero; read as a C string this would be just "A",
    // which is valid.
    EXPECT_FALSE(QuoteCodeIsValid(std::string("A\0B", 3)));
}

} // namespace

// Fixed records: bounded reads of full-width text fields, the view-side
// market records and the ordering of the data manager's keys.
#include "common/MarketInfo.h"
#include "common/QuoteData.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>

namespace {

TEST(FixedText, FullFieldsAreReadExactlyToTheirWidth)
{
    // Two char arrays lie next to each other without padding, so a read that ran past the nine
    // bytes of code would pick up the letters B.
    struct {
        char code[9];
        char next[8];
    } record;
    std::memset(record.code, 'A', sizeof record.code);
    std::memset(record.next, 'B', sizeof record.next);
    EXPECT_EQ(ReadFixedText(record.code), "AAAAAAAAA");
    // A zero inside the field ends the text early: the bytes at 4 to 8 are still A but are not
    // read.
    record.code[3] = 0;
    EXPECT_EQ(ReadFixedText(record.code), "AAA");
    EXPECT_EQ(ReadFixedText(nullptr, 9), "");

    char field[9];
    std::memset(field, 'x', sizeof field);
    WriteFixedText(field, "TOO-LONG-CODE");
    // Compared as nine raw bytes so that the terminator is checked too. The expected literal needs
    // its length as well, or the string would end before the zero.
    EXPECT_EQ(std::string(field, 9), std::string("TOO-LONG\0", 9)); // 8 kept, terminator
    char area[32];
    // Here the limit equals the full width, so 32 of the 40 characters are stored and no room is
    // left for a terminator. Such a field must be read with its width, as the next line does.
    WriteFixedText(area, sizeof area, std::string(40, 'z'), sizeof area);
    EXPECT_EQ(ReadFixedText(area), std::string(32, 'z'));
}

TEST(MarketInfo, AssignReadsEveryFieldBoundedAndReplacesTheList)
{
    IPCS_QUOTA_MARK mark;
    mark.state = 2;
    std::memset(mark.mark_code, 'K', sizeof mark.mark_code); // 9 bytes, no terminator
    std::memset(mark.mark_name, 'N', sizeof mark.mark_name);
    mark.open_date = 20240101;
    mark.next_time = 80000;
    mark.SetCount(2);
    MarkCommodity& e = mark.entries[0];
    std::memset(e.comm_code, 'c', sizeof e.comm_code);
    std::memset(e.comm_name, 'n', sizeof e.comm_name);
    std::memset(e.produce_area, 'p', sizeof e.produce_area);
    std::memset(e.deliver_place, 'd', sizeof e.deliver_place);
    e.trade_type = 3;
    e.min_buy = 1.5f;
    e.exit_date = 20121231;
    e.exit_time = 150000;
    // A short, terminated code next to the full-width ones: both kinds must come out right in one
    // list.
    WriteFixedText(mark.entries[1].comm_code, "SECOND");

    MarketInfo info;
    EXPECT_FALSE(info.Assign(nullptr));
    ASSERT_TRUE(info.Assign(&mark));
    EXPECT_EQ(info.state, 2);
    EXPECT_EQ(info.marketCode, std::string(9, 'K')); // never runs into mark_name
    EXPECT_EQ(info.marketName, std::string(33, 'N'));
    EXPECT_EQ(info.open_date, 20240101);
    EXPECT_EQ(info.next_time, 80000);
    ASSERT_EQ(info.commodities.size(), 2u);
    const MarketCommodity& c = info.commodities[0];
    EXPECT_EQ(c.code, std::string(9, 'c'));
    EXPECT_EQ(c.name, std::string(35, 'n'));
    EXPECT_EQ(c.produce_area, std::string(32, 'p'));
    EXPECT_EQ(c.deliver_place, std::string(32, 'd'));
    EXPECT_EQ(c.trade_type, 3);
    EXPECT_EQ(c.min_buy, 1.5f);
    EXPECT_EQ(c.exit_date, 20121231);
    EXPECT_EQ(c.exit_time, 150000);
    EXPECT_EQ(info.commodities[1].code, "SECOND");

    // The second record has one entry where the first had two. A size of 1 afterwards shows that
    // Assign replaces the list and does not append to it.
    IPCS_QUOTA_MARK other;
    other.SetCount(1);
    WriteFixedText(other.entries[0].comm_code, "ONLY");
    ASSERT_TRUE(info.Assign(&other));
    ASSERT_EQ(info.commodities.size(), 1u);
    EXPECT_EQ(info.commodities[0].code, "ONLY");
    info.Release();
    EXPECT_TRUE(info.commodities.empty());
    EXPECT_TRUE(info.marketCode.empty());
}

TEST(QuoteKeys, OrderByMarketThenCommodityAndCutToEightCharacters)
{
    // A map walks its keys in order, so the stored numbers reveal the ordering. Both A markets
    // come before B, and within A commodity B1 (3) precedes Z9 (2), giving 3, 2, 1, 4.
    std::map<CommodityKey, int> table;
    table[{"B", "A1"}] = 1;
    table[{"A", "Z9"}] = 2;
    table[{"A", "B1"}] = 3;
    table[{"\xB0", "A"}] = 4; // bytes compare unsigned: after ASCII
    std::vector<int> order;
    for (const auto& [key, v] : table)
        order.push_back(v);
    EXPECT_EQ(order, (std::vector<int>{3, 2, 1, 4}));
    EXPECT_EQ(CommodityKey("MARKET-LONG", "COMMODITY").marketCode, "MARKET-L");
    // Codes that differ only after the eighth character are the same key, so two such commodities
    // would share one map entry.
    EXPECT_EQ(CommodityKey("MARKET-LONG", "COMMODITY"), CommodityKey("MARKET-L", "COMMODIT"));

    const CodeKey key("ABCDEFGHIJ");
    EXPECT_EQ(key.Text(), "ABCDEFGH");
    EXPECT_EQ(key.code[8], 0);
    // A code that is the beginning of a longer one sorts before it.
    EXPECT_LT(CodeKey("AB"), CodeKey("ABC"));
    EXPECT_EQ(CodeKey("AB"), CodeKey("AB"));
}

TEST(QuoteRecords, DealTextsKeepTheirTerminator)
{
    // The braces zero the record, which is why the seller that is not set reads as an empty text
    // below.
    DealEntry deal{};
    // Twelve characters are cut to eight, BUYER-12, and the ninth byte stays zero.
    deal.SetBuyer("BUYER-123456");
    deal.direction = -1;
    EXPECT_EQ(deal.Buyer(), "BUYER-12");
    EXPECT_EQ(deal.buyer[8], 0);
    EXPECT_EQ(deal.Seller(), "");
    EXPECT_EQ(deal.direction, -1);
    BasePrices base{};
    EXPECT_FALSE(base.IsPresent());
    // One non-zero price is enough to make the record count as present.
    base.last_close = 0.01f;
    EXPECT_TRUE(base.IsPresent());
}

} // namespace

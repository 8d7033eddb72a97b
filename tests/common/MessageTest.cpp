// Behaviour of individual messages beyond copying: defaults, owned texts,
// the received-record list and the data reply.
#include "common/Messages.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

// Null and an empty text lead to different results: null is refused and leaves the old text in
// place, while "" is accepted and turns the string null.
TEST(InterPack, SetStringRefusesNullAndStoresEmptyAsNull)
{
    PackString s;
    INTER_PACK::SetString(s, "abc");
    EXPECT_STREQ(s.Get(), "abc");
    INTER_PACK::SetString(s, nullptr); // refused: unchanged
    EXPECT_STREQ(s.Get(), "abc");
    // The source here is the very text being replaced, so SetString has to read it before letting
    // the old storage go.
    INTER_PACK::SetString(s, s.Get()); // its own text
    EXPECT_STREQ(s.Get(), "abc");
    INTER_PACK::SetString(s, "");
    EXPECT_TRUE(s.IsNull());

    // A clone of a switch whose market code was set empty has none.
    IPCS_SWITCH_QUOTA_VIEW view;
    INTER_PACK::SetString(view.marketCode, "");
    INTER_PACK::SetString(view.commodityCode, "C1");
    std::unique_ptr<INTER_PACK> clone(view.Clone());
    // The cast to a reference throws std::bad_cast if Clone returned another class, so this line
    // checks the type of the clone as well as its field.
    EXPECT_TRUE(dynamic_cast<IPCS_SWITCH_QUOTA_VIEW&>(*clone).marketCode.IsNull());
}

// The length argument is the room in the buffer on entry and the number of characters copied on
// return. A terminator is written only when room is left: "hello" with 5 fills all five bytes,
// with 6 it also gets its zero, and both calls report 5.
TEST(InterPack, CopyStringIsBoundedAndRefusesNull)
{
    char out[8];
    // The filler makes a write past the stated room visible: out[5] must still be 'x' after the
    // first call.
    std::memset(out, 'x', sizeof out);
    unsigned len = 5;
    INTER_PACK::CopyString("hello", out, &len); // full: no terminator
    EXPECT_EQ(len, 5u);
    EXPECT_EQ(std::string(out, 6), "hellox");
    len = 6;
    INTER_PACK::CopyString("hello", out, &len);
    EXPECT_EQ(len, 5u);
    EXPECT_STREQ(out, "hello");
    len = 6;
    INTER_PACK::CopyString(nullptr, out, &len);
    EXPECT_EQ(len, 0u);
    len = 6;
    INTER_PACK::CopyString("hello", nullptr, &len);
    EXPECT_EQ(len, 0u);
    INTER_PACK::CopyString("hello", out, nullptr); // nothing to report into
}

TEST(InterPack, DefaultsAndCodesSurviveCopying)
{
    EXPECT_EQ(IPCS_LOGIN().loggedIn, 1);
    EXPECT_EQ(IPCS_PACK_CONSIGN().action, 1);
    IPCS_QUOTA_DATA_REQUEST request;
    EXPECT_EQ(request.requestId, -1);
    EXPECT_EQ(request.requestType, 6);
    EXPECT_EQ(request.requestTimeType, 2);
    // These defaults differ from a text set to "" through SetString, which ends up null. Code that
    // tests IsNull therefore sees a fresh request as having a market code.
    ASSERT_FALSE(request.marketCode.IsNull()); // allocated empty strings
    EXPECT_STREQ(request.marketCode.Get(), "");
    EXPECT_STREQ(request.commodityCode.Get(), "");
    const IPCS_QUOTA_REFRESH_TIME refresh;
    EXPECT_EQ(refresh.period, 5000);
    EXPECT_EQ(refresh.shortPeriod, 1000);
    EXPECT_EQ(refresh.count, 5);
    const IPCS_QUOTA_COLOR colors;
    const platform::COLORREF expected[17] = {0xFF0000, 0x00FF00, 0xFFFFFF, 0xFF0000, 0x00FF00, 0xFFFFFF,
                                             0,        0xFF0000, 0xFF0000, 0xFF0000, 0x00FFFF, 0, 0, 0, 0, 0, 0};
    // The comparison covers 17 entries byte by byte, so the order of the colours matters as well
    // as their values.
    EXPECT_EQ(std::memcmp(colors.colors, expected, sizeof expected), 0);
    EXPECT_EQ(INTER_PACK_NET_SEND().word1, -1);

    // Copying between the two sync classes keeps each one's own code.
    IPCS_COMM_SYNC_TRANSFER a;
    a.action = 2;
    a.quantity = 9;
    // The code belongs to the class and is not copied as data: b is built as 41, and show stays 40
    // although it takes over the action of a.
    IPCS_COMM_SYNC_TRANSFER b(a);
    EXPECT_EQ(b.Code(), 41);
    EXPECT_EQ(b.quantity, 9);
    IPCS_COMM_SYNC_SHOW show;
    show.CopyFrom(a);
    EXPECT_EQ(show.Code(), 40);
    EXPECT_EQ(show.action, 2);
    // A source of another class changes nothing.
    IPCS_LOGIN login;
    login.CopyFrom(show);
    EXPECT_EQ(login.loggedIn, 1);
}

// Builds a record with a named-field pack for one command. The command is set before the move,
// because the local pointer is null afterwards.
std::unique_ptr<INTER_PACK_NET> Record(int command)
{
    auto item = std::make_unique<INTER_PACK_NET>();
    auto pack = std::make_unique<NET_PACK_PARSE>();
    pack->command = command;
    item->pack = std::move(pack);
    return item;
}

TEST(IPCS_RECV_LIST, ItemsAreBoundedAndCommandsFoundOnlyInPackets)
{
    IPCS_RECV_LIST list;
    list.SetCount(4);
    EXPECT_TRUE(list.SetItem(0, Record(513)));
    EXPECT_TRUE(list.SetItem(1, std::make_unique<INTER_PACK_NET>())); // no pack
    EXPECT_TRUE(list.SetItem(2, std::make_unique<IPCS_LOGIN>()));     // not category 1
    EXPECT_FALSE(list.SetItem(4, Record(1)));
    EXPECT_EQ(list.GetItem(-1), nullptr);
    EXPECT_EQ(list.GetItem(4), nullptr);
    EXPECT_EQ(list.GetItem(3), nullptr); // an empty slot

    // One match is enough: 600 is in no record, but 513 is in slot 0.
    const int hit[] = {600, 513};
    // The 0 makes sure that neither the record without a pack nor the empty slot counts as command
    // 0.
    const int miss[] = {26, 0};
    EXPECT_TRUE(list.ContainsCommand(hit, 2));
    EXPECT_FALSE(list.ContainsCommand(miss, 2)); // IPCS_LOGIN's code is not a command
    EXPECT_FALSE(list.ContainsCommand(hit, 0));
    EXPECT_FALSE(list.ContainsCommand(nullptr, 2));

    list.SetCount(0);
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.GetItem(0), nullptr);
}

TEST(IPCS_RECV_LIST, RecordsAreTheFieldRecordsOfOneCommandInOrder)
{
    IPCS_RECV_LIST list;
    list.SetCount(7);
    list.SetItem(0, Record(657));
    list.SetItem(1, Record(656));                         // another command
    // The command matches, but the pack is a plain NET_PACK. Records must check the class too,
    // since its result is typed as NET_PACK_PARSE pointers.
    auto raw = std::make_unique<INTER_PACK_NET>();
    raw->pack = std::make_unique<NET_PACK>();
    raw->pack->command = 657;
    list.SetItem(2, std::move(raw));                      // not named fields
    list.SetItem(3, std::make_unique<INTER_PACK_NET>());  // no pack
    list.SetItem(4, std::make_unique<IPCS_LOGIN>());      // not category 1
    list.SetItem(6, Record(657));                         // slot 5 stays empty

    const std::vector<const NET_PACK_PARSE*> records = list.Records(657);
    ASSERT_EQ(records.size(), 2u);
    // The result points at the packs inside the list rather than at copies, so the pointers are
    // good only while the list keeps those items.
    EXPECT_EQ(records[0], static_cast<const INTER_PACK_NET*>(list.GetItem(0))->pack.get());
    EXPECT_EQ(records[1], static_cast<const INTER_PACK_NET*>(list.GetItem(6))->pack.get());
    EXPECT_TRUE(list.Records(600).empty());
    EXPECT_TRUE(IPCS_RECV_LIST().Records(657).empty());
}

TEST(IPCS_LOG_MES, BytesAreCopiedBounded)
{
    IPCS_LOG_MES log;
    EXPECT_EQ(log.GetTextLength(), 0);
    INTER_PACK::SetString(log.text, "four");
    EXPECT_EQ(log.GetTextLength(), 4);
    log.SetData("abcdef", 6);
    char out[8] = {};
    unsigned len = 4;
    // The length is capped from both sides: room for 4 out of six bytes gives "abcd", and room for
    // 8 gives the six that exist.
    log.GetData(out, &len);
    EXPECT_EQ(len, 4u);
    EXPECT_EQ(std::string(out, 4), "abcd");
    len = 8;
    log.GetData(out, &len);
    EXPECT_EQ(len, 6u);
    log.SetData(log.Bytes(), 3); // from its own buffer
    EXPECT_EQ(std::string(log.Bytes(), 3), "abc");
    // Length 0 drops the bytes altogether and Bytes becomes null, unlike NET_PACK::SetData, which
    // keeps its buffer.
    log.SetData("x", 0);
    EXPECT_EQ(log.ByteCount(), 0);
    EXPECT_EQ(log.Bytes(), nullptr);
}

TEST(IPCS_STATUS_COMM, SetCountGivesNullSlotsAndTextIsBounded)
{
    IPCS_STATUS_COMM status;
    std::memcpy(status.text, "ABCDEFGH", 8); // all 8 bytes, no terminator
    status.value = 0x7A7A7A7A;              // would be read as text past the field
    EXPECT_EQ(status.Text(), "ABCDEFGH");
    status.SetCount(2);
    INTER_PACK::SetString(status.strings[0], "s");
    // SetCount starts afresh instead of resizing: slot 0 held "s" and must be null after going
    // from 2 to 3.
    status.SetCount(3);
    ASSERT_EQ(status.Count(), 3);
    for (const auto& s : status.strings)
        EXPECT_TRUE(s.IsNull());
}

TEST(IPCS_QUOTA_DATA_RESPOND, ArraysAreSizedClearedAndBounded)
{
    IPCS_QUOTA_DATA_RESPOND reply;
    EXPECT_TRUE(reply.IsEmptyReply());
    reply.SetDealCount(3);
    ASSERT_EQ(reply.DealCount(), 3);
    for (int i = 0; i < 3; ++i) {
        const DealEntry* d = reply.GetDeal(i);
        ASSERT_NE(d, nullptr);
        const DealEntry zero{};
        EXPECT_EQ(std::memcmp(d, &zero, sizeof zero), 0);
    }
    EXPECT_EQ(reply.GetDeal(3), nullptr);
    EXPECT_EQ(reply.GetDeal(-1), nullptr);
    reply.SetDealCount(0);
    EXPECT_EQ(reply.DealCount(), 0);
    // A capacity of 0 shows that the memory was released, which merely clearing a vector would not
    // do.
    EXPECT_EQ(reply.deals.capacity(), 0u);

    // A served quote reply carries no array and no text, yet is not empty.
    IPCS_QUOTA_DATA_REQUEST request;
    request.requestType = QRT_QUOTE;
    request.requestId = 12;
    IPCS_QUOTA_DATA_RESPOND quote;
    quote.request.CopyFrom(request);
    quote.quote.cur = 10.5f;
    // With no arrays and no text, this mark is what makes the reply count as not empty. The check
    // runs on a clone, so copying has to carry the mark along.
    quote.MarkServed();
    std::unique_ptr<INTER_PACK> copy(quote.Clone());
    EXPECT_FALSE(dynamic_cast<IPCS_QUOTA_DATA_RESPOND&>(*copy).IsEmptyReply());

    // Copying an empty reply over a full one leaves no arrays behind.
    IPCS_QUOTA_DATA_RESPOND full;
    full.SetBarCount(4);
    full.SetDealCount(2);
    full.CopyFrom(IPCS_QUOTA_DATA_RESPOND());
    EXPECT_EQ(full.BarCount(), 0);
    EXPECT_EQ(full.bars.capacity(), 0u);
    EXPECT_EQ(full.deals.capacity(), 0u);

    // The empty reply still carries the request, here with id 12, so the receiver can tell which
    // request it answers.
    auto empty = IPCS_QUOTA_DATA_RESPOND::EmptyReplyFor(request);
    EXPECT_TRUE(empty->IsEmptyReply());
    EXPECT_EQ(empty->request.requestId, 12);
    EXPECT_EQ(empty->BarCount() + empty->TickCount() + empty->DealCount() + empty->SessionCount() +
                  empty->SpareCount(),
              0);
    EXPECT_TRUE(empty->f10Text.IsNull());
}

TEST(IPCS_QUOTA_MARK, SetCountAndCopyReplaceEntries)
{
    IPCS_QUOTA_MARK fresh;
    EXPECT_EQ(fresh.state, 1);
    IPCS_QUOTA_MARK target;
    target.SetCount(5);
    target.entries[4].price = 1;
    // Setting the same count again is not a no-op; it wipes the five entries, so the price of 1 is
    // lost.
    target.SetCount(5);
    EXPECT_EQ(target.entries[4].price, 0); // every byte zero again
    target.CopyFrom(fresh);
    EXPECT_EQ(target.Count(), 0);
    IPCS_QUOTA_MARK built(fresh); // the copying constructor
    EXPECT_EQ(built.Code(), 28);
}

} // namespace

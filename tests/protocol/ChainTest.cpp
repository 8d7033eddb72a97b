#include "WireFixture.h"

#include "protocol/HistoryParsers.h"
#include "protocol/IProtocolImple.h"
#include "protocol/ParserTrans.h"
#include "protocol/QuoteListParsers.h"
#include "protocol/SessionParsers.h"

#include <gtest/gtest.h>

#include <typeindex>

namespace {

// The type of the first parser of the chain that accepts the pack, the way
// IProtocol::Decode picks it.
std::type_index FirstTaker(const IProtocolImple& protocol, const NET_PACK& pack)
{
    for (const auto& parser : protocol.Chain())
        if (parser->CanDecode(&pack))
            return typeid(*parser);
    return typeid(void);
}

} // namespace

TEST(ParserChain, EachCommandReachesItsParserInChainOrder)
{
    IProtocolImple protocol;
    const std::pair<int, std::type_index> cases[] = {
        {0x01, typeid(ParserSys001)},  {0x05, typeid(ParserSys005)},  {0x06, typeid(ParserSys006)},
        {0x07, typeid(ParserSys007)},  {0x21, typeid(ParserSys021)},  {0x22, typeid(ParserSys022)},
        {0x24, typeid(ParserSys024)},  {0x25, typeid(ParserSys025)},  {0x101, typeid(ParserSys101)},
        {0x103, typeid(ParserSys103)}, {0x105, typeid(ParserSys105)}, {0x107, typeid(ParserSys107)},
        {0x121, typeid(ParserSys121)}, {0x123, typeid(ParserSys123)}, {0x125, typeid(ParserSys125)},
        {0x127, typeid(ParserSys127)}, {0x129, typeid(ParserSys129)}, {0x12B, typeid(ParserSys12B)},
        {0x12D, typeid(ParserSys12D)}, {0x131, typeid(ParserSys131)}, {0x141, typeid(ParserSys141)},
        {0x143, typeid(ParserSys143)}, {0x147, typeid(ParserSys146)}, {0x145, typeid(ParserSys145)},
        {0x173, typeid(ParserSys173)}, {0x183, typeid(ParserSys183)},
    };
    for (const auto& [command, type] : cases) {
        // Object id 6 (a trading object) does not matter to a binary parser.
        auto pack = wire::Pack(command, "", 6);
        EXPECT_EQ(FirstTaker(protocol, *pack), type) << command;
    }
    ASSERT_EQ(protocol.Chain().size(), 27u);
    EXPECT_EQ(protocol.Chain().back().get(), &protocol.Trans());

    // Trading functions 301 and 305 collide with 0x12D and 0x131 on object id 6.
    EXPECT_EQ(FirstTaker(protocol, *wire::Pack(301, "", 6)), typeid(ParserSys12D));
    EXPECT_EQ(FirstTaker(protocol, *wire::Pack(200, "", 6)), typeid(ParserTrans));
    EXPECT_EQ(FirstTaker(protocol, *wire::Pack(200, "", 18)), typeid(ParserTrans));
}

TEST(ParserChain, DecodeEntryPoints)
{
    wire::ProtocolOwner protocol;
    NET_PACK_PARSE sentinel;
    NET_PACK_PARSE* records = &sentinel;
    int count = 42;

    // Nobody takes 0x146, 0x171, or a trading function on a quote object;
    // the outputs stay untouched.
    for (int command : {0x146, 0x171, 200}) {
        auto pack = wire::Pack(command, "x", 2);
        EXPECT_EQ((*protocol).Decode(pack.get(), &records, &count), 0) << command;
        EXPECT_EQ(records, &sentinel);
        EXPECT_EQ(count, 42);
    }
    EXPECT_EQ((*protocol).Decode(nullptr, &records, &count), 0);
    EXPECT_EQ((*protocol).DecodeTrans(nullptr, &records, &count), 0);

    // Accepted but empty: 1 with no array.
    auto empty = wire::Pack(0x123, "");
    auto r = wire::Decode(*protocol, *empty);
    EXPECT_EQ(r.accepted, 1);
    EXPECT_TRUE(r.null);

    // Object ids 6 and 18 belong to the trading codec, through either entry:
    // command 7 there is function 7 (no record), not a notice, and functions
    // 301 and 305 are trading answers, not the 0x12D and 0x131 quote lists.
    auto notice = wire::Pack(7, std::string("abc\0def", 7), 18, 18, 1);
    for (int objectId : {6, 18}) {
        notice->objectId = objectId;
        r = wire::Decode(*protocol, *notice);
        EXPECT_EQ(r.accepted, 1) << objectId;
        EXPECT_TRUE(r.null) << objectId;
    }
    notice->objectId = 5;
    r = wire::Decode(*protocol, *notice);
    ASSERT_EQ(r.records.size(), 1u);
    EXPECT_EQ(r.records[0].command, 7);
    EXPECT_EQ(r.records[0].objectId, 5);
    EXPECT_EQ(r.records[0].serviceKind, 18);
    EXPECT_EQ(r.records[0].flag, 1);
    EXPECT_EQ(r.records[0].fields, (wire::Fields{{"description", "abc"}}));
    for (int function : {301, 305}) {
        const std::string answer = std::string("error_no=0\a\ahavelast=1\a\a");
        auto trade = wire::Pack(function, answer, 18, 18, 1);
        r = wire::Decode(*protocol, *trade);
        ASSERT_EQ(r.accepted, 1) << function;
        ASSERT_FALSE(r.records.empty()) << function;
        EXPECT_GE(r.records[0].command, 513) << function; // a trading command, not 0x12D or 0x131
        const auto t = wire::DecodeTrans(*protocol, *trade);
        ASSERT_EQ(t.records.size(), r.records.size());
        EXPECT_EQ(t.records[0].command, r.records[0].command);
    }
    EXPECT_EQ(wire::DecodeTrans(*protocol, *wire::Pack(7, "", 5)).accepted, 0);

    // Session packets on the trade connection travel with object id 5 and
    // keep it in their record.
    auto groups = wire::Pack(0x25, "", 5, 18);
    r = wire::Decode(*protocol, *groups);
    ASSERT_EQ(r.records.size(), 1u);
    EXPECT_EQ(r.records[0].command, 0x25);
    EXPECT_EQ(r.records[0].objectId, 5);

    (*protocol).ReleaseArray(nullptr);
    (*protocol).ReleasePack(nullptr);
}

TEST(ParserChain, EncodeOnlyTradingCommands)
{
    wire::ProtocolOwner protocol;
    for (int command : {512, 769, 0x123}) {
        NET_PACK_PARSE request;
        request.command = command;
        request.serviceKind = 18;
        EXPECT_EQ((*protocol).Encode(&request), nullptr) << command;
    }
    EXPECT_EQ((*protocol).Encode(nullptr), nullptr);
    NET_PACK_PARSE request;
    request.command = 566;
    request.serviceKind = 18;
    request.objectId = 1;
    NET_PACK* pack = (*protocol).Encode(&request);
    ASSERT_NE(pack, nullptr);
    EXPECT_EQ(pack->Form(), NET_PACK_FORM_RAW);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(pack->Data()), pack->Length()), "func=200\a\a");
    (*protocol).ReleasePack(pack);
}

TEST(ParserChain, OnlyMarketDataRecordsSkipWiping)
{
    // Session answers (the hello, server addresses) and trading answers may
    // hold login or account data and must stay wiped; the quote service's
    // market data is public. A zero body gives every binary parser a record.
    IProtocolImple protocol;
    const std::string zeros(4096, '\0');
    int checked = 0;
    for (const auto& parser : protocol.Chain()) {
        if (dynamic_cast<const ParserTrans*>(parser.get()))
            continue;
        for (int command = 0; command < 0x200; ++command) {
            auto pack = wire::Pack(command, zeros, 2);
            if (!parser->CanDecode(pack.get()))
                continue;
            int count = 0;
            std::unique_ptr<NET_PACK_PARSE[]> records(parser->Decode(pack.get(), &count));
            ASSERT_TRUE(records) << command;
            const bool market = command >= 0x100;
            for (int i = 0; i < count; ++i)
                EXPECT_EQ(records[i].IsPublic(), market) << command << " record " << i;
            ++checked;
        }
    }
    EXPECT_EQ(checked, static_cast<int>(protocol.Chain().size()) - 1); // each binary parser takes one command

    auto trade = wire::Pack(431, "error_no=0\a\aerror_info=\a\aentrust_no=1\a\ahavelast=1\a\a", 18, 18);
    const ParserTrans trans;
    int count = 0;
    std::unique_ptr<NET_PACK_PARSE[]> records(trans.Decode(trade.get(), &count));
    ASSERT_EQ(count, 2);
    EXPECT_FALSE(records[0].IsPublic());
    EXPECT_FALSE(records[1].IsPublic());
}

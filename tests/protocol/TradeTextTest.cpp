/*
 * Checks the trading text format in both directions. A request becomes a func field with the
 * function number, then its name=value pairs, each closed by two BEL bytes; an answer body in the
 * same form is cut into rows that come back as records. Request tests run from Request through
 * Encode and compare the bytes BodyOf reads, while answer tests run from Text through DecodeAnswer
 * to a copied wire::Result. A pack or array that a test takes straight from the protocol is given
 * back with ReleasePack or ReleaseArray.
 */
#include "WireFixture.h"

#include "protocol/ParserTrans.h"
#include "support/TradeTextCases.h"

#include <gtest/gtest.h>

namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

// The pairs are a vector and not a map, so their order and any repeated name reach the encoder
// unchanged; the byte comparisons depend on both.
std::unique_ptr<NET_PACK_PARSE> Request(int command, const Pairs& pairs, int objectId = 1, int serviceKind = 18)
{
    auto r = std::make_unique<NET_PACK_PARSE>();
    r->command = command;
    r->objectId = objectId;
    r->serviceKind = serviceKind;
    for (const auto& [name, value] : pairs)
        r->AddField(name, value);
    return r;
}

std::string BodyOf(const NET_PACK& p) { return std::string(reinterpret_cast<const char*>(p.Data()), p.Length()); }

// "k=v" fields each followed by the two separator bytes.
std::string Text(const std::vector<std::string>& fields)
{
    std::string s;
    for (const auto& f : fields)
        s += f + "\a\a";
    return s;
}

// The function number travels as the pack's command. The service kind stays 18, while the object
// id can vary, as the check with id 6 needs.
wire::Result DecodeAnswer(IProtocol& protocol, int function, const std::string& body, int objectId = 18)
{
    return wire::DecodeTrans(protocol, *wire::Pack(function, body, objectId, 18));
}

} // namespace

TEST(TradingText, RequestBodiesByteForByte)
{
    wire::ProtocolOwner protocol;
    // The trade login, in its own field order (note "functiion_id").
    auto login = Request(566, {{"version", "1"},
                               {"password", "pw 9"},
                               {"account_content", "10086"},
                               {"identity_type", ""},
                               {"op_branch_no", "1"},
                               {"op_entrust_way", "7"},
                               {"op_station", ""},
                               {"branch_no", "1"},
                               {"functiion_id", ""},
                               {"input_content", "1"},
                               {"content_type", "0"}});
    // Command 566 turns into function 200, which appears twice: as the leading func field, ahead
    // of version=1, and as the command of the pack.
    NET_PACK* pack = (*protocol).Encode(login.get());
    ASSERT_NE(pack, nullptr);
    EXPECT_EQ(BodyOf(*pack), Text({"func=200", "version=1", "password=pw 9", "account_content=10086",
                                   "identity_type=", "op_branch_no=1", "op_entrust_way=7", "op_station=",
                                   "branch_no=1", "functiion_id=", "input_content=1", "content_type=0"}));
    EXPECT_EQ(pack->command, 200);
    EXPECT_EQ(pack->flag, 1);
    EXPECT_EQ(pack->objectId, 1);
    EXPECT_EQ(pack->serviceKind, 18);
    EXPECT_EQ(pack->Form(), NET_PACK_FORM_RAW);
    (*protocol).ReleasePack(pack);

    // The common header keeps its trailing blanks; duplicates are sent twice.
    auto funds = Request(562, {{"version", "1"},
                               {"op_branch_no ", "1"},
                               {"op_entrust_way", "7"},
                               {"identity_type", ""},
                               {"op_station", ""},
                               {"branch_no ", "1"},
                               {"function_id ", "405"},
                               {"exchange_type", "KBQ"},
                               {"password", "x=y"},
                               {"fund_account", "F1"},
                               {"fund_account", "F2"}});
    pack = (*protocol).Encode(funds.get());
    ASSERT_NE(pack, nullptr);
    // The caller's own "function_id " goes out as an ordinary pair beside the func field that the
    // encoder adds. A value may itself hold "=", as in password=x=y.
    EXPECT_EQ(BodyOf(*pack), Text({"func=405", "version=1", "op_branch_no =1", "op_entrust_way=7", "identity_type=",
                                   "op_station=", "branch_no =1", "function_id =405", "exchange_type=KBQ",
                                   "password=x=y", "fund_account=F1", "fund_account=F2"}));
    (*protocol).ReleasePack(pack);

    // 566 with a = 1 and an empty b; 645 goes to function 300 on the transfer service.
    pack = (*protocol).Encode(Request(566, {{"a", "1"}, {"b", ""}}).get());
    ASSERT_NE(pack, nullptr);
    EXPECT_EQ(BodyOf(*pack), "func=200\a\aa=1\a\ab=\a\a");
    (*protocol).ReleasePack(pack);
    pack = (*protocol).Encode(Request(645, {}, 3, 6).get());
    ASSERT_NE(pack, nullptr);
    EXPECT_EQ(BodyOf(*pack), "func=300\a\a");
    EXPECT_EQ(pack->serviceKind, 6);
    (*protocol).ReleasePack(pack);

    // Not a request command, or not a trading service.
    EXPECT_EQ((*protocol).Encode(Request(657, {}).get()), nullptr);
    EXPECT_EQ((*protocol).Encode(Request(566, {}, 1, 5).get()), nullptr);
}

TEST(TradingText, ValuesThatWouldBreakTheBodyAreRefused)
{
    ParserTrans codec;
    // In each entry the second pair is the bad one and counting starts at 0, so the message has to
    // say "field 1". The last entry has the BEL in its name. A BEL let through would look like
    // part of a separator.
    const Pairs bad[] = {
        {{"version", "1"}, {"password", "a\ab"}},
        {{"version", "1"}, {"remark", "line\nbreak"}},
        {{"version", "1"}, {"remark", "cr\r"}},
        {{"version", "1"}, {"na\ame", "v"}},
    };
    for (const Pairs& pairs : bad) {
        std::string why;
        EXPECT_EQ(codec.Encode(Request(566, pairs).get(), &why), nullptr);
        EXPECT_NE(why.find("field 1"), std::string::npos) << why;
        EXPECT_NE(why.find(pairs[1].first), std::string::npos) << why;
    }
    std::string why;
    EXPECT_EQ(codec.Encode(Request(700, {}).get(), &why), nullptr);
    EXPECT_NE(why.find("700"), std::string::npos);
    wire::ProtocolOwner protocol;
    EXPECT_EQ((*protocol).Encode(Request(566, bad[0]).get()), nullptr);
}

TEST(TradingText, AnswersWithSummaryAndRows)
{
    wire::ProtocolOwner protocol;
    // Function 400: S 643, D 644.
    auto r = DecodeAnswer(*protocol, 400,
                          Text({"error_no=0", "x=1", "havelast=1", "x=2", "error_no=5", "memo=a=b", "empty=",
                                "havelast=1"}));
    // Three records come from two rows: havelast closes a row and stays in it as its last field,
    // and the summary is put in front. The summary takes error_no from the first row, so the 5 in
    // the second leaves it at 0; error_info is present but empty because that row has none.
    ASSERT_EQ(r.count, 3);
    EXPECT_EQ(r.records[0].command, 643);
    EXPECT_EQ(r.records[0].fields, (wire::Fields{{"error_no", "0"}, {"error_info", ""}}));
    EXPECT_EQ(r.records[1].command, 644);
    EXPECT_EQ(r.records[1].fields, (wire::Fields{{"error_no", "0"}, {"x", "1"}, {"havelast", "1"}}));
    EXPECT_EQ(r.records[2].command, 644);
    EXPECT_EQ(r.records[2].fields,
              (wire::Fields{{"x", "2"}, {"error_no", "5"}, {"memo", "a=b"}, {"empty", ""}, {"havelast", "1"}}));
    // The pack carried 18 for both ids, yet the records keep 0: the decoder does not copy them
    // over.
    for (const auto& rec : r.records) {
        EXPECT_EQ(rec.objectId, 0);
        EXPECT_EQ(rec.serviceKind, 0);
        EXPECT_EQ(rec.flag, 0);
    }

    // Function 200: S = D = 566, no summary; the last field needs no separator.
    r = DecodeAnswer(*protocol, 200, Text({"error_no=0", "error_info=ok", "havelast=1"}) + "fund_account=F");
    // The first three fields end with havelast and form row one; the unterminated fund_account=F
    // is row two. As S equals D, no summary comes before them.
    ASSERT_EQ(r.count, 2);
    EXPECT_EQ(r.records[0].command, 566);
    EXPECT_EQ(r.records[0].fields, (wire::Fields{{"error_no", "0"}, {"error_info", "ok"}, {"havelast", "1"}}));
    EXPECT_EQ(r.records[1].fields, (wire::Fields{{"fund_account", "F"}}));

    // Object id 6 maps too.
    EXPECT_EQ(DecodeAnswer(*protocol, 300, Text({"error_no=0"}), 6).count, 2);
}

TEST(TradingText, AnswerSplittingEdgeCases)
{
    wire::ProtocolOwner protocol;
    // A function with S = D (405, typed 562): the records are the rows.
    for (const tradetext::Case& c : tradetext::SplittingCases()) {
        auto r = DecodeAnswer(*protocol, 405, c.body);
        // DecodeTrans reports 1 even for a body it cannot split; the failure shows as a null
        // array, which is what the case's accepted flag is compared with.
        EXPECT_EQ(r.accepted, 1) << c.what;
        EXPECT_EQ(r.null, !c.accepted) << c.what;
        ASSERT_EQ(r.records.size(), c.rows.size()) << c.what;
        for (size_t i = 0; i < c.rows.size(); ++i) {
            EXPECT_EQ(r.records[i].command, 562) << c.what;
            EXPECT_EQ(r.records[i].fields, c.rows[i]) << c.what;
        }
    }

    // A zero byte ends a key's or a value's text where it stands.
    {
        using namespace std::string_literals;
        // The s suffix makes a std::string of full length, where a plain literal would stop at the
        // first zero byte. The value before "junk" is read as 1 and the key before "z" as
        // havelast, so that field still closes the first row and y=2 starts the second.
        auto r = DecodeAnswer(*protocol, 405, "error_no=0\a\ax=1\0junk\a\ahavelast\0z=1\a\ay=2\a\a"s);
        ASSERT_EQ(r.records.size(), 2u);
        EXPECT_EQ(r.records[0].fields, (Pairs{{"error_no", "0"}, {"x", "1"}, {"havelast", "1"}}));
        EXPECT_EQ(r.records[1].fields, (Pairs{{"y", "2"}}));
    }

    // No records at all: a field without "=", only separators, an empty
    // body, a function that does not map.
    for (const std::string& body : {Text({"error_no=0", "note"}), std::string("\a\a\a\a"), std::string()}) {
        auto r = DecodeAnswer(*protocol, 405, body);
        EXPECT_EQ(r.accepted, 1);
        EXPECT_TRUE(r.null);
    }
    EXPECT_TRUE(DecodeAnswer(*protocol, 999, Text({"error_no=0"})).null);

    // The list form of the splitter agrees with the decoder.
    ParseList list;
    const std::string body = Text({"error_no=0", "havelast=1", "x=1"});
    // S is 643 and D is 644, so the two rows give three records: the summary, the row ending in
    // havelast, and x=1.
    ASSERT_EQ(SplitTradeRecords(643, 644, body.data(), body.size(), &list), 1);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0]->command, 643);
    EXPECT_EQ(list[2]->command, 644);
    EXPECT_EQ(*list[2]->Find("x"), "1");
    const std::string broken = Text({"error_no=0", "oops"});
    // The list still holds the three records of the call before, so finding it empty proves that a
    // failed split clears it.
    EXPECT_EQ(SplitTradeRecords(643, 644, broken.data(), broken.size(), &list), 0);
    EXPECT_TRUE(list.empty());
}

TEST(TradingText, AFirstRowWithoutErrorNoIsAnError)
{
    wire::ProtocolOwner protocol;
    // With a summary record: its error_no says failure, error_info stays empty.
    // error_no met only in the second row does not count.
    auto r = DecodeAnswer(*protocol, 431, Text({"x=1", "havelast=1", "error_no=0", "error_info=late"}));
    ASSERT_EQ(r.count, 3);
    EXPECT_EQ(r.records[0].command, 668);
    EXPECT_EQ(r.records[0].fields, (wire::Fields{{"error_no", kMissingErrorNo}, {"error_info", ""}}));

    // Without one (login): the first row gets error_no last; the rest is kept.
    r = DecodeAnswer(*protocol, 200, Text({"error_info=who", "fund_account=F"}));
    ASSERT_EQ(r.count, 1);
    EXPECT_EQ(r.records[0].fields,
              (wire::Fields{{"error_info", "who"}, {"fund_account", "F"}, {"error_no", kMissingErrorNo}}));
    NET_PACK_PARSE* records = nullptr;
    int count = 0;
    auto pack = wire::Pack(200, Text({"client_rights=4"}), 18, 18);
    // Called without the wire helper because that keeps text copies, and GetInt64 needs the live
    // record. The array therefore has to be released here, after the last read.
    ASSERT_EQ((*protocol).DecodeTrans(pack.get(), &records, &count), 1);
    int64_t errorNo = 0;
    ASSERT_EQ(records[0].GetInt64("error_no", &errorNo), 1);
    EXPECT_NE(errorNo, 0); // what a reader that takes 0 as success sees
    (*protocol).ReleaseArray(records);
}

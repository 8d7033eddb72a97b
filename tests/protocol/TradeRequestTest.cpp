// The trading requests pair by pair as they go on the wire, the answer
// reader, the value conversions and the date and time texts.
#include "protocol/TradeAnswer.h"
#include "protocol/TradeRequest.h"

#include "common/NetMessages.h"
#include "common/RecvList.h"
#include "platform/TextCodec.h"
#include "protocol/IProtocol.h"

#include <gtest/gtest.h>

#include <clocale>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

// The three values differ so that a swap shows: they must arrive as fund_account, password and
// stock_account.
const TradeAccount kAccount{"10000001", "pw1", "A0001"};
// Month and day have one digit here, so the text 20130105 proves the zero padding.
const TradeDate kStart{2013, 1, 5};
const TradeDate kEnd{2013, 5, 6};

// The blank at the end of "op_branch_no ", "branch_no " and "function_id " is part of the name and
// is compared exactly; trimming it here would break the match.
Pairs Header(const char* function)
{
    return {{"version", "1"},   {"op_branch_no ", "1"}, {"op_entrust_way", "7"}, {"identity_type", ""},
            {"op_station", ""}, {"branch_no ", "1"},    {"function_id ", function}};
}

// Takes a copy of the first list, so shared constants such as kListAccount stay unchanged. Pairs
// are appended without merging, which keeps order and repeated names.
Pairs Join(Pairs a, const Pairs& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

const Pairs kListAccount = {
    {"exchange_type", "KBQ"}, {"fund_account", "10000001"}, {"password", "pw1"}, {"stock_account", "A0001"}};
// These three pairs close the paged list requests.
const Pairs kPage = {{"request_num", "500"}, {"position_str", ""}, {"query_direction", ""}};

// Holds two numbers per request: command identifies the request inside the program, function is
// what goes on the wire. Day orders use 668 and 431.
struct RequestCase {
    const char* what;
    int command;
    int function;
    std::function<void(TradeRequest*)> build;
    Pairs expected;
};

// The expected pairs are written out by hand and not taken from the builders, so a change in a
// name, a blank or the order fails here. Requests with the common shape are joined from Header,
// kListAccount and kPage. Positions and funds list their account pairs themselves, because
// positions has no exchange_type and funds has another order. Delivery, login and agreement are
// spelled out in full, since their header names carry fewer blanks or come in another order.
std::vector<RequestCase> Cases()
{
    return {
        {"day orders", 668, 431, [](TradeRequest* r) { BuildDayOrdersRequest(kAccount, r); },
         Join(Join(Join(Header("431"), kListAccount),
                   {{"locate_entrust_no", ""}, {"stock_code", ""}, {"action_in", "0"}, {"query_type", "1"}}),
              kPage)},
        {"day deals", 670, 432, [](TradeRequest* r) { BuildDayDealsRequest(kAccount, r); },
         Join(Join(Join(Header("432"), kListAccount), {{"stock_code", ""}, {"entrust_bs", ""}}), kPage)},
        {"deal history", 672, 441, [](TradeRequest* r) { BuildDealHistoryRequest(kAccount, kStart, kEnd, r); },
         Join(Join(Join(Header("441"), kListAccount),
                   {{"stock_code", ""}, {"start_date", "20130105"}, {"end_date", "20130506"}}),
              kPage)},
        {"positions", 551, 403, [](TradeRequest* r) { BuildPositionsRequest(kAccount, r); },
         Join(Join(Header("403"), {{"fund_account", "10000001"},
                                   {"password", "pw1"},
                                   {"stock_account", "A0001"},
                                   {"stock_code", ""}}),
              kPage)},
        {"funds", 562, 405, [](TradeRequest* r) { BuildFundsRequest(kAccount, r); },
         Join(Header("405"),
              {{"exchange_type", "KBQ"}, {"password", "pw1"}, {"fund_account", "10000001"}, {"money_type", ""}})},
        {"delivery: plain function_id, repeated names", 674, 338,
         [](TradeRequest* r) { BuildDeliveryRequest(kAccount, kEnd, kEnd, r); },
         {{"version", "1"},
          {"op_branch_no ", "1"},
          {"op_entrust_way", "7"},
          {"identity_type", ""},
          {"op_station", ""},
          {"function_id", "338"},
          {"exchange_type", "KBQ"},
          {"branch_no ", "1"},
          {"password", "pw1"},
          {"fund_account", "10000001"},
          {"stock_code", ""},
          {"start_date", "20130506"},
          {"end_date", "20130506"},
          {"stock_account", "A0001"},
          {"stock_code", ""},
          {"deliver_type", "1"},
          {"query_direction", "1"},
          {"request_num", "500"},
          {"position_str", ""},
          {"query_direction", ""}}},
        {"day orders without login values: the pairs stay, empty", 668, 431,
         [](TradeRequest* r) { BuildDayOrdersRequest(TradeAccount{}, r); },
         Join(Join(Join(Header("431"),
                        {{"exchange_type", "KBQ"}, {"fund_account", ""}, {"password", ""}, {"stock_account", ""}}),
                   {{"locate_entrust_no", ""}, {"stock_code", ""}, {"action_in", "0"}, {"query_type", "1"}}),
              kPage)},
        {"trade login", 566, 200, [](TradeRequest* r) { BuildTradeLoginRequest("880001", "pw", r); },
         {{"version", "1"},
          {"password", "pw"},
          {"account_content", "880001"},
          {"identity_type", ""},
          {"op_branch_no", "1"},
          {"op_entrust_way", "7"},
          {"op_station", ""},
          {"branch_no", "1"},
          {"functiion_id", ""},
          {"input_content", "1"},
          {"content_type", "0"}}},
        {"agreement", 658, 234, [](TradeRequest* r) { BuildAgreementRequest("880001", "pw", r); },
         {{"version", "1"},
          {"password", "pw"},
          {"fund_account", "880001"},
          {"identity_type", ""},
          {"op_entrust_way", "7"},
          {"op_station", ""},
          {"branch_no", "1"},
          {"functiion_id", "234"}}},
    };
}

// Builds the expected body: func=431, two bell characters, then name=value and two bell characters
// for each pair, the last one included. An empty value still leaves its name and the equals sign,
// as in "op_station=".
std::string WireBody(int function, const Pairs& pairs)
{
    std::string body = "func=" + std::to_string(function) + "\a\a";
    for (const auto& [name, value] : pairs)
        body += name + "=" + value + "\a\a";
    return body;
}

TEST(TradeRequestTest, EveryRequestGoesOutWithItsExactPairsInOrder)
{
    std::unique_ptr<IProtocol> protocol(CreateProtocol());
    for (const auto& c : Cases()) {
        SCOPED_TRACE(c.what);
        TradeRequest request(c.command);
        c.build(&request);
        // The message must stay alive until the end of the loop body, because pack below is a
        // reference into it.
        const auto message = request.BuildSend();
        ASSERT_TRUE(message->pack);
        // Count, Name and Value need the derived type. The cast is not checked at run time, so it
        // relies on BuildSend producing a NET_PACK_PARSE.
        const auto& pack = static_cast<const NET_PACK_PARSE&>(*message->pack);
        EXPECT_EQ(pack.serviceKind, 18);
        EXPECT_EQ(pack.command, c.command);
        // A list of pairs and not a map, because a map would sort the names and drop the second
        // stock_code of the delivery request.
        Pairs sent;
        for (unsigned i = 0; i < pack.Count(); ++i)
            sent.emplace_back(pack.Name(i), pack.Value(i));
        EXPECT_EQ(sent, c.expected);

        // On the wire: the function number, then every pair, blanks and duplicates kept.
        NET_PACK* encoded = protocol->Encode(&pack);
        ASSERT_NE(encoded, nullptr);
        // Encoding replaces the command by the function number: a day orders pack goes in as 668
        // and comes out as 431.
        EXPECT_EQ(encoded->command, c.function);
        // The text is built from pointer and length, so no terminator is expected behind the data.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(encoded->Data()), encoded->Length()),
                  WireBody(c.function, c.expected));
        // The encoded pack goes back to the protocol object that made it, after the last look at
        // its bytes.
        protocol->ReleasePack(encoded);
    }
}

// ---- answers

std::unique_ptr<INTER_PACK_NET> Item(int command, const Pairs& fields)
{
    // Builds one list item holding one record. The fields are added before the move, since record
    // is empty once the item owns it.
    auto item = std::make_unique<INTER_PACK_NET>();
    auto record = std::make_unique<NET_PACK_PARSE>();
    record->command = command;
    for (const auto& [k, v] : fields)
        record->AddField(k, v);
    item->pack = std::move(record);
    return item;
}

// Takes the items by value and moves them into the list, which owns them from then on. The count
// is set first, so that the slots exist when they are filled.
IPCS_RECV_LIST List(std::vector<std::unique_ptr<INTER_PACK_NET>> items)
{
    IPCS_RECV_LIST list;
    list.SetCount(static_cast<int>(items.size()));
    for (size_t i = 0; i < items.size(); ++i)
        list.SetItem(static_cast<int>(i), std::move(items[i]));
    return list;
}

TEST(TradeAnswerTest, ReadsSummaryAndRowsOrNothing)
{
    std::vector<std::unique_ptr<INTER_PACK_NET>> items;
    items.push_back(Item(668, {{"error_no", "0"}, {"error_info", "ok"}}));
    items.push_back(Item(669, {{"entrust_no", "1"}}));
    items.push_back(Item(670, {{"entrust_no", "x"}})); // another function's record
    items.push_back(Item(669, {{"entrust_no", "2"}}));
    const auto list = List(std::move(items));

    TradeAnswer answer;
    // The first record is the summary and must have command 668; later ones become rows if theirs
    // is 669. The 670 record in between is skipped without ending the read, so entrust_no "2" is
    // row 1.
    ASSERT_TRUE(ReadTradeAnswer(&list, 668, 669, &answer));
    EXPECT_EQ(answer.errorInfo, "ok");
    ASSERT_EQ(answer.rows.size(), 2u);
    EXPECT_EQ(ReadText(*answer.rows[1], "entrust_no"), "2");
    // The list does hold a 670 record, but in third place. That is not enough, because the summary
    // has to come first.
    EXPECT_FALSE(ReadTradeAnswer(&list, 670, 671, &answer)) << "not this view's answer";

    std::vector<std::unique_ptr<INTER_PACK_NET>> failed;
    failed.push_back(Item(668, {{"error_no", "-1"}, {"error_info", "bad"}}));
    failed.push_back(Item(669, {{"entrust_no", "1"}}));
    const auto errorList = List(std::move(failed));
    // An answer with an error still counts as read, so the result is true and the caller looks at
    // errorNo. The same answer object held two rows from the first read, and none of them may
    // remain.
    ASSERT_TRUE(ReadTradeAnswer(&errorList, 668, 669, &answer));
    EXPECT_EQ(answer.errorNo, -1);
    EXPECT_TRUE(answer.rows.empty()) << "an error brings no rows";

    std::vector<std::unique_ptr<INTER_PACK_NET>> noError;
    // Without error_no nobody can tell success from failure, so the read reports false instead of
    // assuming 0.
    noError.push_back(Item(668, {{"error_info", "?"}}));
    const auto incomplete = List(std::move(noError));
    EXPECT_FALSE(ReadTradeAnswer(&incomplete, 668, 669, &answer)) << "no error_no: ignored";

    // Funds: summary and rows share 562, so the first record is a row too.
    std::vector<std::unique_ptr<INTER_PACK_NET>> funds;
    funds.push_back(Item(562, {{"error_no", "0"}, {"current_balance", "1"}}));
    const auto fundsList = List(std::move(funds));
    ASSERT_TRUE(ReadTradeAnswer(&fundsList, 562, 562, &answer));
    EXPECT_EQ(answer.rows.size(), 1u);
}

// Run under the C locale and under a comma-decimal one: the wire never
// follows the user's locale.
class ConverterTest : public ::testing::TestWithParam<const char*> {
protected:
    // The current locale is stored before it is changed. The name is copied into a string because
    // a later setlocale call may overwrite the buffer it points to.
    void SetUp() override
    {
        saved_ = std::setlocale(LC_ALL, nullptr);
        // A null result means the locale is not installed and nothing was changed, so the test is
        // skipped and not failed.
        if (!std::setlocale(LC_ALL, GetParam()))
            GTEST_SKIP() << "locale " << GetParam() << " not installed";
    }
    // Also runs after a skip or a failure, so the locale does not leak into other tests of the
    // process.
    void TearDown() override { std::setlocale(LC_ALL, saved_.c_str()); }
    std::string saved_;
};

TEST_P(ConverterTest, MoneyRoundsToThousandthsAndNumbersReadTheirLeadingDigits)
{
    NET_PACK_PARSE row;
    row.AddField("a", "12.34");
    row.AddField("b", "-0.5");
    row.AddField("c", " 7abc");
    row.AddField("d", "2.01");
    row.AddField("e", "abc");
    // Exactly half a thousandth: it must round up to 1, not drop to 0.
    row.AddField("f", "0.0005");
    // Under the German locale a comma is the decimal sign and a locale-bound reader would give
    // 1500. The expected 1000 means reading stops at the comma.
    row.AddField("g", "1,5");
    // Money is counted in thousandths, so 12.34 is 12340, while number drops the fraction, so -0.5
    // is 0. Leading blanks are skipped and trailing letters ignored; a text without digits and a
    // missing field both give 0.
    struct {
        const char* key;
        int64_t money;
        int64_t number;
    } const cases[] = {
        {"a", 12340, 12}, {"b", -500, 0},      {"c", 7000, 7}, {"d", 2010, 2},
        {"e", 0, 0},      {"missing", 0, 0}, {"f", 1, 0},    {"g", 1000, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(ReadMoney(row, c.key), c.money);
        EXPECT_EQ(ReadNumber(row, c.key), c.number);
    }
    // Text comes back untouched, with its leading blank, unlike the number readers above.
    EXPECT_EQ(ReadText(row, "c"), " 7abc");
    EXPECT_EQ(ReadText(row, "missing"), "");
    EXPECT_DOUBLE_EQ(MoneyValue(12340), 12.34);
    // 2.01 lies just below 2010/1000 in binary: truncation would lose a thousandth.
    EXPECT_EQ(ThousandthsOf(2.01), 2010);
    // Rounding has to be symmetric: adding a half and cutting towards zero would give -2009 here.
    EXPECT_EQ(ThousandthsOf(-2.01), -2010);
    EXPECT_EQ(FormatRequestDate({2013, 1, 5}), "20130105");
}

// The whole test runs once per locale named here, with SetUp switching to it.
INSTANTIATE_TEST_SUITE_P(Locales, ConverterTest, ::testing::Values("C", "de_DE.UTF-8"));

TEST(TradeDisplayTextTest, DatesTimesAndDirections)
{
    // Dates are split by digits into year, month and day and padded to 4, 2 and 2 places. There is
    // no calendar check and no blank for zero: 5 is simply day 5 of month 0.
    const std::pair<int64_t, const char*> dates[] = {
        {20130506, "2013-05-06"}, {0, "0000-00-00"}, {20130101, "2013-01-01"}, {5, "0000-00-05"}};
    for (const auto& [value, text] : dates)
        EXPECT_EQ(FormatDate(value), text) << value;
    // Up to six digits are a time alone, so 93015 is padded to 09:30:15. From 1000000 on, the
    // digits above the lowest six are a date: here 1, shown as 00-00-01 with a year of at least
    // two places, not four as in FormatDate. Values such as 99:99:99 pass unchecked, and the
    // 14-digit ones need 64 bits.
    const std::pair<int64_t, const char*> times[] = {
        {0, "00:00:00"},
        {93015, "09:30:15"},
        {235959, "23:59:59"},
        {999999, "99:99:99"},
        {1000000, "00-00-01 00:00:00"},
        {20130506093015, "2013-05-06 09:30:15"},
        {20121231235959, "2012-12-31 23:59:59"},
    };
    for (const auto& [value, text] : times)
        EXPECT_EQ(FormatDateTime(value), text) << value;

    // BsTextOf returns GBK bytes, so they are converted before the comparison with these UTF-8
    // literals. A code of 0 gets a text of its own and not an empty one.
    EXPECT_EQ(platform::GbkToUtf8(BsTextOf(1)), "买入");
    EXPECT_EQ(platform::GbkToUtf8(BsTextOf(2)), "卖出");
    EXPECT_EQ(platform::GbkToUtf8(BsTextOf(0)), "未定义");
    // The colour is looked up by the GBK text and not by the code, so changing the wording in
    // BsTextOf alone would lose the colour.
    EXPECT_EQ(DirectionColor(BsTextOf(1)), 0x0000FFu);
    EXPECT_EQ(DirectionColor(BsTextOf(2)), 0x008000u);
    EXPECT_EQ(DirectionColor(platform::Utf8ToGbk("买入成交")), 0u) << "only the exact text colours";
}

} // namespace

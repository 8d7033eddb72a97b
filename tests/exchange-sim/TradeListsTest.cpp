// The trade server's account lists, asked with the client's own request
// builders and read back with the client's codec: every list answers, a
// request that differs from the client's layouts is refused naming the
// difference, passwords are checked, the lookup spans accounts, faults.
#include "ClientCodec.h"
#include "TradeService.h"

#include "Market.h"

#include "platform/NumberText.h"
#include "platform/TextCodec.h"
#include "protocol/IProtocol.h"
#include "protocol/TradeRequest.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>

namespace {

using namespace exsim;

using Record = std::map<std::string, std::string>;
// The two vectors run in step: commands[i] belongs to records[i].
struct Decoded {
    std::vector<int> commands;
    std::vector<Record> records;
};

// Tests the service without a socket: a request is encoded with the client's protocol, given to
// TradeService::Answer, and the answer decoded with the client's codec. The clock is fixed, so
// dates in the lists can be compared with constants. Each test gets a new fixture object, so
// faults and markets set in one do not reach another.
class TradeListsTest : public ::testing::Test {
protected:
    // 2013-05-06 10:30 local: a Monday.
    static time_t Now()
    {
        std::tm tm{};
        // tm_year counts from 1900 and tm_mon from 0, so 113 and 4 mean May 2013. A tm_isdst of -1
        // lets mktime work out daylight saving for the local zone.
        tm.tm_year = 113;
        tm.tm_mon = 4;
        tm.tm_mday = 6;
        tm.tm_hour = 10;
        tm.tm_min = 30;
        tm.tm_isdst = -1;
        return std::mktime(&tm);
    }

    Decoded Ask(const TradeRequest& request) { return Send(*request.BuildPack(3)); }

    Decoded Send(const NET_PACK_PARSE& request)
    {
        NET_PACK* encoded = protocol->Encode(&request);
        EXPECT_NE(encoded, nullptr);
        std::string note;
        // The view points into encoded, so the pack may be released only after Answer has
        // returned.
        const Packet answer =
            service.Answer(static_cast<uint16_t>(encoded->command), kKindTrade,
                           std::string_view(reinterpret_cast<const char*>(encoded->Data()), encoded->Length()), &note);
        protocol->ReleasePack(encoded);
        Decoded d;
        for (const simtest::Record& r : simtest::DecodeAnswer(answer)) {
            d.commands.push_back(r.command);
            d.records.emplace_back(r.fields.begin(), r.fields.end()); // the first of a repeated key
        }
        return d;
    }

    const TradeAccount account{"10000001", kDemoPassword, "10000001"};
    std::unique_ptr<IProtocol> protocol{CreateProtocol()};
    TradeService service{DemoAccounts(), Now, {}, "KBQ", platform::Utf8ToGbk("市场")};
};

TEST_F(TradeListsTest, EveryClientListIsAnsweredWithRows)
{
    // One row per list: the client's command number, the builder that fills the request, and a
    // field that tells a data row from the status row.
    struct Case {
        const char* what;
        int command;
        std::function<void(TradeRequest*)> build;
        const char* key; // a field every row has
    };
    const TradeDate from{2013, 4, 1};
    const TradeDate to{2013, 5, 6};
    const Case cases[] = {
        {"day orders", 668, [&](TradeRequest* r) { BuildDayOrdersRequest(account, r); }, "entrust_no"},
        {"day deals", 670, [&](TradeRequest* r) { BuildDayDealsRequest(account, r); }, "business_no"},
        {"deal history", 672, [&](TradeRequest* r) { BuildDealHistoryRequest(account, from, to, r); }, "date"},
        {"positions", 551, [&](TradeRequest* r) { BuildPositionsRequest(account, r); }, "stock_code"},
        {"funds", 562, [&](TradeRequest* r) { BuildFundsRequest(account, r); }, "current_balance"},
        {"delivery", 674, [&](TradeRequest* r) { BuildDeliveryRequest(account, from, to, r); }, "report_time"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TradeRequest request(c.command);
        c.build(&request);
        const Decoded d = Ask(request);
        // Funds, 562, come as a single record that holds both error_no and the amounts. The other
        // lists begin with a status record, so they need at least two.
        ASSERT_GE(d.records.size(), c.command == 562 ? 1u : 2u);
        EXPECT_EQ(d.records[0].at("error_no"), "0");
        // Starts at the data: record 0 for funds, record 1 for the others.
        for (size_t i = c.command == 562 ? 0 : 1; i < d.records.size(); ++i)
            EXPECT_TRUE(d.records[i].count(c.key)) << i;
    }
}

TEST_F(TradeListsTest, StateIsVariedAndConsistent)
{
    const AccountState s = service.ListState("10000001");
    const AccountState again = service.ListState("10000001");
    EXPECT_EQ(s.orders.size(), again.orders.size());
    EXPECT_EQ(s.orders[0].entrustNo, again.orders[0].entrustNo) << "the same seed, the same lists";
    std::set<std::string> statuses;
    for (const auto& o : s.orders)
        statuses.insert(o.status);
    EXPECT_GE(statuses.size(), 5u);
    EXPECT_EQ(s.orders[2].entrustTime, s.orders[3].entrustTime) << "two orders share a second";
    // Looks for a position whose cost is above its last price, so that the client has a loss to
    // show.
    bool loss = false;
    for (const auto& p : s.positions)
        loss = loss || p.cost > p.last;
    EXPECT_TRUE(loss);
    std::set<int> days;
    for (const auto& d : s.history)
        days.insert(d.date);
    EXPECT_GE(days.size(), 3u);
    // A set is ordered, so rbegin is the latest date. 20130506 is the day Now returns.
    EXPECT_LT(*days.rbegin(), 20130506) << "history lies before today";
    // Plain ASCII reads the same in GBK and UTF-8, so a difference after conversion means that the
    // name has other characters.
    EXPECT_NE(platform::GbkToUtf8(s.positions[0].nameGbk), s.positions[0].nameGbk) << "Chinese names";
    // The statements' funds run on from one to the next.
    for (size_t i = 1; i < s.deliveries.size(); ++i)
        EXPECT_NEAR(s.deliveries[i].postBalance, s.deliveries[i - 1].postBalance + s.deliveries[i].balance, 0.0011);
    EXPECT_NE(service.ListState("10000002").orders[0].entrustNo, s.orders[0].entrustNo);

    // Told the market, the lists draw from its commodities.
    MarketOptions other;
    other.seed = 7;
    other.commodities = 3;
    const Market market(other, Now());
    // Changes the service itself. The state s used above was copied before, so it still shows the
    // lists as they were without a market.
    service.SetMarket(MarketCommodities(market), other.seed);
    for (const auto& p : service.ListState("10000001").positions)
        EXPECT_GE(market.Find(p.code), 0) << p.code;
}

TEST_F(TradeListsTest, DateRangesAndCancellableOrders)
{
    TradeRequest history(672);
    // From and to are both the day of Now, on which the history has no deals.
    BuildDealHistoryRequest(account, {2013, 5, 6}, {2013, 5, 6}, &history);
    const Decoded today = Ask(history);
    EXPECT_EQ(today.records.size(), 2u) << "no deals of today in the history: the error row only";
    // The second record must not be a deal: date is the field that the first test finds in each
    // row of the history.
    EXPECT_EQ(today.records[1].count("date"), 0u);

    const AccountState s = service.ListState("10000001");
    // Takes a day known to have a deal and splits it for the request: 20130429 would give 2013,
    // then 201304 % 100 = 4, then 29.
    const int day = s.history.front().date;
    TradeRequest one(672);
    BuildDealHistoryRequest(account, {day / 10000, day / 100 % 100, day % 100}, {day / 10000, day / 100 % 100, day % 100},
                            &one);
    const Decoded d = Ask(one);
    // Counts the deals of that day in the state itself; the answer must have one record for each
    // and the status record.
    size_t expected = 0;
    for (const auto& h : s.history)
        expected += h.date == day ? 1 : 0;
    EXPECT_EQ(d.records.size(), expected + 1);

    // The cancel view's query: action_in 1 and entrust_no in place of locate_entrust_no.
    NET_PACK_PARSE cancellable;
    cancellable.objectId = 3;
    cancellable.serviceKind = 18;
    cancellable.command = 668;
    TradeRequest base(668);
    BuildDayOrdersRequest(account, &base);
    // Copies the client's pairs in their order, because the service checks names by position.
    // Three pairs change: locate_entrust_no is renamed, action_in becomes 1 and query_type becomes
    // 0.
    for (const auto& [k, v] : base.Pairs()) {
        if (k == "locate_entrust_no")
            cancellable.AddField("entrust_no", "0");
        else
            cancellable.AddField(k, k == "action_in" ? "1" : (k == "query_type" ? "0" : v));
    }
    const Decoded open = Send(cancellable);
    ASSERT_GE(open.records.size(), 2u);
    // Starts after the status record. Orders in any state but 2 or 7 must have been filtered out.
    for (size_t i = 1; i < open.records.size(); ++i) {
        const std::string& status = open.records[i].at("entrust_status");
        EXPECT_TRUE(status == "2" || status == "7") << status;
    }
}

TEST_F(TradeListsTest, LookupFindsAnOrderOfAnyAccountAndNamesAMissingOne)
{
    // An order of the second account, while the request is built from an empty TradeAccount. The
    // answer must name the owner by itself.
    const std::string other = service.ListState("10000002").orders[1].entrustNo;
    TradeRequest lookup(668);
    BuildDayOrdersRequest(TradeAccount{}, &lookup);
    NET_PACK_PARSE pack;
    pack.command = 668;
    pack.serviceKind = 18;
    // Keeps the client's layout and changes two values: the order number to look for and a
    // request_num of 1.
    for (const auto& [k, v] : lookup.Pairs())
        pack.AddField(k, k == "locate_entrust_no" ? other : (k == "request_num" ? "1" : v));
    Decoded d = Send(pack);
    ASSERT_EQ(d.records.size(), 2u);
    EXPECT_EQ(d.records[1].at("entrust_no"), other);
    EXPECT_EQ(d.records[1].at("stock_account"), "10000002");

    // SetValue goes by index, so this relies on locate_entrust_no being at index 11 of the day
    // orders layout.
    pack.SetValue(11, "999999999");
    d = Send(pack);
    EXPECT_EQ(d.records[0].at("error_no"), std::to_string(kErrOrderNotFound));
}

TEST_F(TradeListsTest, StrictLayoutsPasswordsAndFaults)
{
    TradeRequest good(670);
    BuildDayDealsRequest(account, &good);
    auto pack = good.BuildPack(3);

    // pair is an index from 0, while the message counts from 1: index 6 is reported as pair 7 and
    // index 12 as pair 13.
    struct Case {
        const char* what;
        unsigned pair;
        const char* name;
        const char* expectedInInfo;
    } const cases[] = {
        {"a trailing blank lost", 6, "function_id", "pair 7: expected \"function_id \", got \"function_id\""},
        {"a pair renamed", 12, "stock", "pair 13"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        NET_PACK_PARSE bad;
        // Each case starts from a fresh copy of the good request, so exactly one name is wrong.
        bad.CopyFrom(*pack);
        bad.SetName(c.pair, c.name);
        const Decoded d = Send(bad);
        EXPECT_EQ(d.records[0].at("error_no"), std::to_string(kErrBadRequest));
        EXPECT_NE(d.records[0].at("error_info").find(c.expectedInInfo), std::string::npos) << d.records[0].at("error_info");
    }
    NET_PACK_PARSE longer;
    longer.CopyFrom(*pack);
    // The good request has 16 pairs, so the added one is the 17th.
    longer.AddField("extra", "");
    EXPECT_NE(Send(longer).records[0].at("error_info").find("pair 17: unexpected"), std::string::npos);

    // The password has to be checked for each list separately, so each builder is run with the
    // wrong one. The two lists with a date range get a single day.
    for (const int command : {668, 670, 672, 551, 562, 674}) {
        TradeRequest r(command);
        const TradeAccount wrong{"10000001", "nope", "10000001"};
        const TradeDate day{2013, 5, 6};
        switch (command) {
        case 668: BuildDayOrdersRequest(wrong, &r); break;
        case 670: BuildDayDealsRequest(wrong, &r); break;
        case 672: BuildDealHistoryRequest(wrong, day, day, &r); break;
        case 551: BuildPositionsRequest(wrong, &r); break;
        case 562: BuildFundsRequest(wrong, &r); break;
        default: BuildDeliveryRequest(wrong, day, day, &r); break;
        }
        EXPECT_EQ(Ask(r).records[0].at("error_no"), std::to_string(kErrWrongPassword)) << command;
    }

    // Faults are set by the function number on the wire: the day deals request, built as 670, is
    // answered under 432.
    service.SetListFault(432, ListFault{ListFault::Error, -7, "busy"});
    EXPECT_EQ(Send(*pack).records[0].at("error_no"), "-7");
    service.SetListFault(432, ListFault{ListFault::NoErrorNo, 0, "?"});
    std::string note;
    // Repeats the first half of Send by hand, since the check needs the raw body before the codec
    // has read it.
    NET_PACK* encoded = protocol->Encode(pack.get());
    const Packet raw = service.Answer(432, kKindTrade,
                                      std::string_view(reinterpret_cast<const char*>(encoded->Data()), encoded->Length()),
                                      &note);
    protocol->ReleasePack(encoded);
    EXPECT_EQ(raw.body.find("error_no"), std::string::npos);
    // The decoded record still has an error_no, or at would throw, and its value must not be 0.
    EXPECT_NE(Send(*pack).records[0].at("error_no"), "0") << "the client never reads it as a success";
    // A default ListFault clears the fault, and the same pack is answered normally again.
    service.SetListFault(432, ListFault{});
    EXPECT_EQ(Send(*pack).records[0].at("error_no"), "0");
}

} // namespace

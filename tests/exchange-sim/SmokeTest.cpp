// The exchange end to end over 127.0.0.1: hello, the quote answers the client
// asks for and the trade login, decoded with the client's own codecs.
#include "Calendar.h"
#include "ClientCodec.h"
#include "SimFixture.h"

#include "TestBytes.h"

#include "platform/NumberText.h"
#include "platform/TextCodec.h"

#include <algorithm>
#include <thread>

namespace {

using namespace exsim;
using namespace simtest;

// Adds the two ways to ask: Ask for binary quote requests and Trade for requests made of text
// pairs. Both record a failure and return an empty vector when no answer comes, so a test has to
// assert the size before it indexes.
class Smoke : public SimFixture {
protected:
    // Sends a quote request and decodes its answer.
    std::vector<Record> Ask(SimClient& c, uint16_t command, const std::string& body)
    {
        EXPECT_TRUE(c.Send(2, kKindBinary, command, body));
        // Waits by command, so other packets that arrive in between are skipped.
        const auto a = c.NextOf(command);
        EXPECT_TRUE(a);
        if (!a)
            return {};
        EXPECT_EQ(a->objectId, kObjectSession);
        return DecodeAnswer(*a);
    }
    // command is the client's number for the request and function the one on the wire. A login is
    // encoded as 566, travels and is answered as 200, and decodes as a record with command 566
    // again.
    std::vector<Record> Trade(SimClient& c, int command, int objectId, uint16_t function,
                              const std::vector<std::pair<std::string, std::string>>& pairs)
    {
        const auto pack = EncodeRequest(command, objectId, pairs);
        EXPECT_TRUE(pack);
        if (!pack)
            return {};
        EXPECT_EQ(pack->command, function);
        EXPECT_TRUE(c.SendPack(*pack));
        const auto a = c.NextOf(function);
        EXPECT_TRUE(a);
        if (!a)
            return {};
        EXPECT_EQ(a->objectId, kObjectTrade);
        return DecodeAnswer(*a);
    }
};

double Num(const std::string& text) { return platform::ParseDouble(text); }
// The local calendar date as text in yyyymmdd form, the form in which the decoded records carry
// dates.
std::string Date(uint32_t t) { return std::to_string(LocalDate(static_cast<time_t>(t))); }

TEST_F(Smoke, HelloIsAcceptedOnBothConnectionsWithSessionObjectId)
{
    for (Service s : {Service::Quote, Service::Trade}) {
        SimClient c;
        ASSERT_TRUE(c.Connect(s == Service::Quote ? sim.QuotePort() : sim.TradePort()));
        ASSERT_TRUE(c.SendHello(s == Service::Quote ? 5 : 6));
        const auto reply = c.Next();
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->objectId, kObjectSession);
        const auto r = DecodeAnswer(*reply);
        ASSERT_EQ(r.size(), 1u);
        EXPECT_EQ(r[0].command, 1);
        EXPECT_EQ(r[0]["result"], "1");
        EXPECT_EQ(r[0]["bourse_id"], "18");
        EXPECT_EQ(r[0]["error_no"], "0");
    }
    // A heartbeat is recorded and not answered.
    SimClient c;
    ASSERT_TRUE(c.Connect(sim.QuotePort()));
    ASSERT_TRUE(c.SendHello(5));
    ASSERT_TRUE(c.Next());
    // Sent with flag 0, where Send defaults to 1. The predicate below looks for just this pair of
    // command and flag.
    ASSERT_TRUE(c.Send(2, kKindBinary, 4, "", 0));
    EXPECT_TRUE(sim.WaitFor([](const ReceivedPacket& p) { return p.command == 4 && p.flag == 0; },
                            std::chrono::milliseconds(2000)));
    // A short wait, since silence is the expected result and the full time is spent each run.
    EXPECT_FALSE(c.Next(std::chrono::milliseconds(200)));

    // Everything was recorded in arrival order.
    const auto got = sim.Received();
    // Two hellos from the loop, then the hello and the heartbeat of the last client. Index 1 is
    // thus the trade hello, whose login type 6 lies at byte 7 of the body.
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[0].service, Service::Quote);
    EXPECT_EQ(got[1].service, Service::Trade);
    EXPECT_EQ(got[1].command, 1);
    EXPECT_EQ(got[1].body[7], 6);
}

TEST_F(Smoke, MarketListCommoditiesAndPrices)
{
    auto c = Connect(Service::Quote);
    const Market& m = sim.GetMarket();
    const MarketItem market = m.Describe();

    auto r = Ask(*c, 257, Head(41));
    // A quote answer decodes to a header record, which echoes the request id, followed by the
    // rows. The rows carry the next command number, here 258 after 257.
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0]["session_id"], "41");
    EXPECT_EQ(r[1].command, 258);
    EXPECT_EQ(r[1]["mark_code"], "KBQ");
    EXPECT_EQ(r[1]["mark_name"], m.NameGbk());
    EXPECT_EQ(r[1]["open_date"], Date(market.open));
    EXPECT_EQ(r[1]["close_time"], "150000");
    EXPECT_GT(market.next, static_cast<uint32_t>(time(nullptr))); // next lies in the future
    EXPECT_EQ(r[1]["next_date"], Date(market.next));

    r = Ask(*c, 263, MarketRequest(42, "KBQ"));
    // One header and fifty commodities, so commodity i is found at record i + 1.
    ASSERT_EQ(r.size(), 51u);
    EXPECT_EQ(r[0].command, 263);
    EXPECT_EQ(r[0]["session_id"], "42");
    EXPECT_EQ(r[0]["mark_code"], "KBQ");
    for (int i = 0; i < 50; ++i) {
        const Record& item = r[static_cast<size_t>(i) + 1];
        EXPECT_EQ(item.command, 264);
        EXPECT_EQ(item["comm_code"], m.Commodity(i).code);
        EXPECT_EQ(item["comm_name"], m.Commodity(i).nameGbk);
        EXPECT_FALSE(platform::GbkToUtf8(item["comm_name"]).empty());
    }
    // An unknown market answers an empty list under its own code.
    r = Ask(*c, 263, MarketRequest(43, "XX"));
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0]["mark_code"], "XX");

    r = Ask(*c, 289, CodesRequest(44, "KBQ", {"800003", "nosuch", "800001"}));
    // The unknown code is left out and the others keep the order asked: a header and two rows for
    // three codes. The sessions request in the next test keeps unknown codes instead.
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[0]["session_id"], "44");
    EXPECT_EQ(r[1].command, 290);
    EXPECT_EQ(r[1]["comm_code"], "800003");
    // Code 800003 is index 2, as the codes count from 800001 at index 0. The tolerance allows for
    // prices that went through text and differ by about a hundredth.
    EXPECT_NEAR(Num(r[1]["last_close"]), m.BasePrices(2).lastClose, 0.011);
    EXPECT_GT(Num(r[1]["last_close"]), 0);
    EXPECT_NEAR(Num(r[1]["max_rise"]), m.BasePrices(2).maxRise, 0.011);
    EXPECT_NEAR(Num(r[1]["max_fall"]), m.BasePrices(2).maxFall, 0.011);
    EXPECT_EQ(r[2]["comm_code"], "800001");

    r = Ask(*c, 291, CodesRequest(45, "KBQ", {"800002"}));
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0]["session_id"], "45");
    // Reading the quote after the answer works because the fixture stops the quotes from moving.
    const QuoteItem q = m.Quote(1);
    EXPECT_EQ(r[1].command, 292);
    EXPECT_NEAR(Num(r[1]["cur"]), q.cur, 0.011);
    EXPECT_NEAR(Num(r[1]["volume"]), q.volume, 0.011);
    EXPECT_NEAR(Num(r[1]["buy_price1"]), q.buyPrice[0], 0.011);
    EXPECT_NEAR(Num(r[1]["sell_price5"]), q.sellPrice[4], 0.011);
}

TEST_F(Smoke, SessionsYearBarsAndTicksFileUnderTheDateAsked)
{
    auto c = Connect(Service::Quote);
    const Market& m = sim.GetMarket();
    const Calendar& cal = m.GetCalendar();
    // Taken from the exchange's own calendar, so the expected dates follow the day it serves and
    // not a fixed date.
    const int day = cal.PrevTradingDay(m.MarketDay());

    // One-date sessions: the close on that date, every asked code present.
    auto r = Ask(*c, 321, CodesRequest(51, "KBQ", {"800004", "zz"}, static_cast<uint32_t>(LocalTime(day, 0))));
    // The header and one row per code. The unknown "zz" keeps its row but has no sessions, which
    // shows as a time_num of 0.
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[0]["session_id"], "51");
    EXPECT_EQ(r[0]["close_date"], std::to_string(day));
    EXPECT_EQ(r[1]["comm_code"], "800004");
    EXPECT_EQ(r[1]["time_num"], "2");
    EXPECT_EQ(r[1]["start_date1"], std::to_string(day));
    // Fields are numbered by session: the first starts at 93000 and the second ends at 150000,
    // hours, minutes and seconds run together.
    EXPECT_EQ(r[1]["start_time1"], "93000");
    EXPECT_EQ(r[1]["end_time2"], "150000");
    EXPECT_EQ(r[2]["comm_code"], "zz");
    EXPECT_EQ(r[2]["time_num"], "0");

    // List form, with the close of the market list: today's sections for every code.
    const MarketItem market = m.Describe();
    r = Ask(*c, 321, CodesRequest(50, "KBQ", {"800001", "800002", "800003"}, market.close));
    ASSERT_EQ(r.size(), 4u);
    EXPECT_EQ(r[0]["close_date"], std::to_string(m.MarketDay()));
    EXPECT_EQ(r[0]["close_time"], "150000");
    for (size_t k = 1; k < r.size(); ++k)
        EXPECT_EQ(r[k]["time_num"], "2");

    // Past years: the year the client files the bars under is the year asked.
    for (int year : {2011, day / 10000 - 3, day / 10000 - 1}) {
        SCOPED_TRACE(year);
        // Asks with the first of January: for 2011, 2011 * 10000 + 101 is 20110101. It need not be
        // a trading day, as the first bar is checked against the calendar below.
        r = Ask(*c, 293, HistoryRequest(52, "KBQ", "800005", static_cast<uint32_t>(LocalTime(year * 10000 + 101, 0))));
        const auto& days = cal.TradingDays(year);
        // One bar for each trading day of the year, plus the header.
        ASSERT_EQ(r.size(), days.size() + 1);
        EXPECT_EQ(r[0]["session_id"], "52");
        EXPECT_EQ(r[0]["comm_code"], "800005");
        EXPECT_EQ(r[0]["year"], std::to_string(year));
        EXPECT_EQ(r[1].command, 294);
        EXPECT_EQ(r[1]["date"], std::to_string(days.front()));
        EXPECT_EQ(r.back()["date"], std::to_string(days.back()));
        // Index 4 is code 800005. Comparing with the market's own bar shows that the last row
        // holds the right commodity and day.
        EXPECT_NEAR(Num(r.back()["close"]), m.DayBar(4, days.back()).close, 0.011);
    }

    // The current year from a date on, dated as asked.
    const int from = cal.TradingDays(day / 10000).front();
    r = Ask(*c, 295, HistoryRequest(53, "KBQ", "800005", static_cast<uint32_t>(LocalTime(from, 0))));
    ASSERT_GT(r.size(), 1u);
    EXPECT_EQ(r[0]["date"], std::to_string(from));
    EXPECT_EQ(r[1]["date"], std::to_string(from));
    EXPECT_EQ(r.back()["date"], std::to_string(day));

    // Ticks of a past date and of the market day from a time on; deals.
    r = Ask(*c, 297, HistoryRequest(54, "KBQ", "800001", static_cast<uint32_t>(LocalTime(day, 0))));
    // The header and 240 ticks, the first at 93000.
    ASSERT_EQ(r.size(), 241u);
    EXPECT_EQ(r[1]["time"], "93000");
    // Can be 0, depending on the time at which the test runs, which is why the deal rows are
    // looked at only when there are some. Both answers below must hold this many rows and a
    // header.
    const size_t today = m.DealsFrom(0, 0).size();
    r = Ask(*c, 299, HistoryRequest(55, "KBQ", "800001", 0));
    EXPECT_EQ(r.size(), today + 1);
    r = Ask(*c, 371, HistoryRequest(56, "KBQ", "800001", 0));
    ASSERT_EQ(r.size(), today + 1);
    if (today > 0) {
        EXPECT_EQ(r[1].command, 372);
        EXPECT_EQ(r[1]["buyer"].size(), 8u);
    }

    // Server time echoes the request id.
    r = Ask(*c, 5, Head(57));
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0]["session_id"], "57");
    EXPECT_EQ(r[0]["date"], std::to_string(LocalDate(time(nullptr))));

    r = Ask(*c, 325, MarketRequest(0, "KBQ"));
    ASSERT_EQ(r.size(), 2u);
    EXPECT_FALSE(r[1]["title"].empty());
}

TEST_F(Smoke, TradeLoginAnswersAsARealServerWould)
{
    auto c = Connect(Service::Trade);
    struct Case {
        std::string account, password;
        int errorNo;
    };
    // One good login, one wrong password and one unknown account. The two failures must be told
    // apart by their error numbers.
    const Case cases[] = {
        {"10000001", kDemoPassword, 0},
        {"10000001", "wrong", kErrWrongPassword},
        {"99999999", kDemoPassword, kErrUnknownAccount},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.account + "/" + k.password);
        const auto r = Trade(*c, 566, 1, 200, LoginPairs(k.account, k.password));
        ASSERT_EQ(r.size(), 1u);
        EXPECT_EQ(r[0].command, 566);
        // Looks at the position and not just the name: error_no has to be the first field of the
        // record.
        EXPECT_EQ(r[0].fields[0].first, "error_no");
        EXPECT_EQ(r[0]["error_no"], std::to_string(k.errorNo));
        EXPECT_FALSE(r[0]["error_info"].empty());
        if (k.errorNo == 0) {
            EXPECT_EQ(r[0]["fund_account"], "10000001");
            EXPECT_EQ(r[0]["account_content"], "10000001");
            // 7 is 4 + 2 + 1, so this account already has the bit 4 that the agreement test finds
            // missing for account 10000002.
            EXPECT_EQ(r[0]["client_rights"], "7");
            EXPECT_EQ(r[0]["id_kind"], "0");
            EXPECT_EQ(r[0]["money_type"], "0");
            EXPECT_EQ(r[0]["svr_date"], std::to_string(LocalDate(time(nullptr))));
            EXPECT_NEAR(Num(r[0]["enable_balance"]), 1000000.0, 0.001);
            EXPECT_NE(r[0]["login_date"], "<missing>");
            EXPECT_EQ(platform::GbkToUtf8(r[0]["client_name"]), "演示客户");
        }
    }
    // The password never reaches the log.
    for (const auto& line : Log())
        EXPECT_EQ(line.find(kDemoPassword), std::string::npos) << line;
}

TEST_F(Smoke, AgreementForTheAccountWithoutTheRightAndOtherFunctionsNotSupported)
{
    auto c = Connect(Service::Trade);
    auto r = Trade(*c, 566, 1, 200, LoginPairs("10000002", kDemoPassword));
    ASSERT_EQ(r.size(), 1u);
    // Bit 4 of client_rights is the right that signing the agreement grants. The other bits are
    // masked out, so they may have any value.
    EXPECT_EQ(platform::ParseInt64(r[0]["client_rights"]) & 4, 0);

    // The order of the pairs matters to this test as well: the password is second, and the
    // wrong-password step below changes it by index.
    const std::vector<std::pair<std::string, std::string>> agreement = {
        {"version", "1"}, {"password", kDemoPassword}, {"fund_account", "10000002"}, {"identity_type", ""},
        {"op_entrust_way", "7"}, {"op_station", ""}, {"branch_no", "1"}, {"functiion_id", "234"}};
    r = Trade(*c, 658, 1, 234, agreement);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].command, 658);
    EXPECT_EQ(r[0]["error_no"], "0");

    // Signed once, the next login carries the right.
    r = Trade(*c, 566, 1, 200, LoginPairs("10000002", kDemoPassword));
    ASSERT_EQ(r.size(), 1u);
    EXPECT_NE(platform::ParseInt64(r[0]["client_rights"]) & 4, 0);

    // A wrong password does not sign.
    auto bad = agreement;
    // Index 1 is the password pair of the copy; agreement itself stays good for use after the
    // reset.
    bad[1].second = "nope";
    r = Trade(*c, 658, 1, 234, bad);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0]["error_no"], std::to_string(kErrWrongPassword));

    // A reset forgets the signature: the agreement path can be taken again.
    sim.ResetAccounts();
    r = Trade(*c, 566, 1, 200, LoginPairs("10000002", kDemoPassword));
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(platform::ParseInt64(r[0]["client_rights"]) & 4, 0);
    r = Trade(*c, 658, 1, 234, agreement);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0]["error_no"], "0");

    // A function the exchange does not serve (S = D = 563): an error record.
    r = Trade(*c, 563, 3, 500, {{"version", "1"}});
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].command, 563);
    EXPECT_EQ(r[0]["error_no"], std::to_string(kErrNotSupported));
    EXPECT_EQ(r[0]["error_info"], kNotSupportedText);
}

// Runs the server with another market. Customise is called from SetUp before the start, so the
// code and name are in place when the server comes up. Tests written for Smoke are not repeated
// for this class.
class OtherMarket : public Smoke {
    void Customise(SimOptions& o) override
    {
        o.market.code = "TST";
        o.market.nameUtf8 = "测试市场";
    }
};

TEST_F(OtherMarket, TradeLoginNamesTheMarketServed)
{
    auto c = Connect(Service::Trade);
    const auto r = Trade(*c, 566, 1, 200, LoginPairs("10000001", kDemoPassword));
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0]["error_no"], "0");
    // The login names the market by its code and by its GBK name; both must come from the options
    // and not from a built-in default.
    EXPECT_EQ(r[0]["exchange_type"], "TST");
    EXPECT_EQ(platform::GbkToUtf8(r[0]["exchange_name"]), "测试市场");
}

// Asks day after day until two answers have a header time outside the day asked. With only one
// such answer, a single log line could not show that the message is given once and not each time.
TEST_F(Smoke, TicksOfADateSayTheirHeaderTimeIsOutsideTheDateOnce)
{
    auto c = Connect(Service::Quote);
    const Calendar& cal = sim.GetMarket().GetCalendar();
    int outside = 0;
    for (int day : cal.TradingDays(2024)) {
        ASSERT_TRUE(c->Send(2, kKindBinary, 297, HistoryRequest(60, "KBQ", "800001", static_cast<uint32_t>(LocalTime(day, 0)))));
        // Uses the raw packet instead of Ask, because the header time is read from its bytes.
        const auto a = c->NextOf(297);
        ASSERT_TRUE(a);
        // The comparison adds 1 when the dates differ. Offset 21 is where HistoryRequest puts its
        // time too: 1 version byte, 4 for the id, 8 for the market and 8 for the code.
        outside += LocalDate(static_cast<time_t>(U32(a->body, 21))) != day;
        if (outside >= 2)
            break;
    }
    ASSERT_GE(outside, 2);
    const auto lines = Log();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& l) { return l.find("header time outside") != std::string::npos; }),
              1);
}

// Quotes rest outside the sessions unless the market is kept open, and moves
// made while closed never become deals of the day.
TEST(ClosedMarket, QuotesRestUnlessAlwaysOpenAndNeverFileDeals)
{
    // The clock set below returns this moment at each call, so the market stays closed however
    // long the test runs.
    const time_t evening = LocalTime(20261221, 200000); // a Monday after the close
    for (bool alwaysOpen : {false, true}) {
        SCOPED_TRACE(alwaysOpen);
        SimOptions o;
        o.market.commodities = 2;
        // At 2000 moves a second, the 300 ms wait further down leaves room for about 600 moves, so
        // a quote that should move has ample chance to do so.
        o.quoteMovesPerSecond = 2000;
        o.alwaysOpen = alwaysOpen;
        o.clock = [evening] { return evening; };
        ExchangeSim sim;
        std::string error;
        ASSERT_TRUE(sim.Start(o, &error)) << error;
        const Market& m = sim.GetMarket();
        // Volume serves as the sign of movement. It is read after the start, when moves may
        // already be under way, so the open case asks only for growth and not for an amount.
        const float volume = m.Quote(0).volume;
        const size_t deals = m.DealsFrom(0, 0).size();
        // Without deals in the list at the start, the equality at the end would prove little.
        ASSERT_GT(deals, 0u); // the day's session
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        if (alwaysOpen)
            EXPECT_GT(m.Quote(0).volume, volume);
        else
            EXPECT_EQ(m.Quote(0).volume, volume);
        // Holds in both rounds: even with the market kept open, moves made at this hour add no
        // deal.
        EXPECT_EQ(m.DealsFrom(0, 0).size(), deals);
        sim.Stop();
    }
}

} // namespace

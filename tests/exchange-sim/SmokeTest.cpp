// The exchange end to end over 127.0.0.1: hello, the quote answers the client
// asks for and the trade login, read back the way the client reads them.
#include "Calendar.h"
#include "SimFixture.h"
#include "TestBytes.h"
#include "TradeText.h"

#include "platform/NumberText.h"
#include "platform/TextCodec.h"

#include <zlib.h>

namespace {

using namespace exsim;
using namespace simtest;

class Smoke : public SimFixture {};

TEST_F(Smoke, HelloIsAcceptedOnBothConnectionsWithSessionObjectId)
{
    for (Service s : {Service::Quote, Service::Trade}) {
        SimClient c;
        ASSERT_TRUE(c.Connect(s == Service::Quote ? sim.QuotePort() : sim.TradePort()));
        ASSERT_TRUE(c.SendHello(s == Service::Quote ? 5 : 6));
        const auto reply = c.Next();
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->command, 1);
        EXPECT_EQ(reply->objectId, kObjectSession);
        ASSERT_EQ(reply->body.size(), 40u);
        EXPECT_EQ(reply->body[1], 1);  // result
        EXPECT_EQ(reply->body[2], 18); // bourse_id
        EXPECT_EQ(reply->body[7], 0);  // error_no
    }
    // The hellos were recorded as they arrived.
    const auto got = sim.Received();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].service, Service::Quote);
    EXPECT_EQ(got[1].service, Service::Trade);
    EXPECT_EQ(got[1].body[7], 6);
}

TEST_F(Smoke, MarketListCommoditiesAndPrices)
{
    auto c = Connect(Service::Quote);
    const Market& m = sim.GetMarket();
    const uint32_t now = static_cast<uint32_t>(time(nullptr));

    ASSERT_TRUE(c->Send(2, kKindBinary, 257, Head(41)));
    auto a = c->NextOf(257);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->objectId, kObjectSession);
    EXPECT_EQ(U32(a->body, 1), 41u);
    ASSERT_EQ(U16(a->body, 5), 1);
    ASSERT_EQ(a->body.size(), 7u + 52u);
    EXPECT_EQ(Text(a->body, 7, 8), "KBQ");
    EXPECT_EQ(Text(a->body, 15, 32), m.NameGbk());
    EXPECT_LT(U32(a->body, 47), U32(a->body, 51)); // open before close
    EXPECT_GT(U32(a->body, 55), now);              // next lies in the future

    ASSERT_TRUE(c->Send(2, kKindBinary, 263, MarketRequest(42, "KBQ")));
    a = c->NextOf(263);
    ASSERT_TRUE(a);
    EXPECT_EQ(U32(a->body, 1), 42u);
    EXPECT_EQ(Text(a->body, 5, 8), "KBQ");
    ASSERT_EQ(U16(a->body, 13), 50);
    ASSERT_EQ(a->body.size(), 15u + 50u * 136u);
    for (int i = 0; i < 50; ++i) {
        const size_t at = 15 + 136 * static_cast<size_t>(i);
        EXPECT_EQ(Text(a->body, at, 8), m.Commodity(i).code);
        EXPECT_EQ(Text(a->body, at + 8, 32), m.Commodity(i).nameGbk);
        EXPECT_FALSE(platform::GbkToUtf8(m.Commodity(i).nameGbk).empty());
    }
    // An unknown market answers an empty list under its own code.
    ASSERT_TRUE(c->Send(2, kKindBinary, 263, MarketRequest(43, "XX")));
    a = c->NextOf(263);
    ASSERT_TRUE(a);
    EXPECT_EQ(Text(a->body, 5, 8), "XX");
    EXPECT_EQ(U16(a->body, 13), 0);

    const std::vector<std::string> codes = {"800003", "nosuch", "800001"};
    ASSERT_TRUE(c->Send(2, kKindBinary, 289, CodesRequest(44, "KBQ", codes)));
    a = c->NextOf(289);
    ASSERT_TRUE(a);
    EXPECT_EQ(U32(a->body, 1), 44u);
    ASSERT_EQ(U16(a->body, 13), 2);
    EXPECT_EQ(Text(a->body, 15, 8), "800003");
    EXPECT_EQ(F32(a->body, 15 + 12), m.BasePrices(2).lastClose);
    EXPECT_GT(F32(a->body, 15 + 12), 0);
    EXPECT_EQ(F32(a->body, 15 + 20), m.BasePrices(2).maxRise);
    EXPECT_EQ(Text(a->body, 15 + 32, 8), "800001");

    ASSERT_TRUE(c->Send(2, kKindBinary, 291, CodesRequest(45, "KBQ", {"800002"})));
    a = c->NextOf(291);
    ASSERT_TRUE(a);
    EXPECT_EQ(U32(a->body, 1), 45u);
    ASSERT_EQ(a->body.size(), 15u + 120u);
    const QuoteItem q = m.Quote(1);
    EXPECT_EQ(F32(a->body, 15 + 16), q.cur);
    EXPECT_EQ(F32(a->body, 15 + 20), q.volume);
    EXPECT_EQ(F32(a->body, 15 + 40), q.buyPrice[0]);
    EXPECT_EQ(F32(a->body, 15 + 80), q.sellPrice[0]);
}

TEST_F(Smoke, SessionsYearBarsAndTicksFileUnderTheDateAsked)
{
    auto c = Connect(Service::Quote);
    const Market& m = sim.GetMarket();
    const int day = m.GetCalendar().PrevTradingDay(m.MarketDay());

    // One-date sessions: the close on that date, every asked code present.
    ASSERT_TRUE(c->Send(2, kKindBinary, 321,
                        CodesRequest(51, "KBQ", {"800004", "zz"}, static_cast<uint32_t>(LocalTime(day, 0)))));
    auto a = c->NextOf(321);
    ASSERT_TRUE(a);
    EXPECT_EQ(U32(a->body, 1), 51u);
    EXPECT_EQ(LocalDate(U32(a->body, 13)), day);
    ASSERT_EQ(U16(a->body, 17), 2);
    EXPECT_EQ(Text(a->body, 19, 8), "800004");
    ASSERT_EQ(U16(a->body, 27), 2);
    EXPECT_EQ(U32(a->body, 29), static_cast<uint32_t>(LocalTime(day, 93000)));
    EXPECT_EQ(Text(a->body, 19 + 10 + 16, 8), "zz");
    EXPECT_EQ(U16(a->body, 19 + 10 + 16 + 8), 0);

    // A past year: the header time the client reads lies in that year.
    const int year = day / 10000 - 3;
    ASSERT_TRUE(c->Send(2, kKindBinary, 293,
                        HistoryRequest(52, "KBQ", "800005", static_cast<uint32_t>(LocalTime(year * 10000 + 101, 0)))));
    a = c->NextOf(293);
    ASSERT_TRUE(a);
    EXPECT_EQ(U32(a->body, 1), 52u);
    EXPECT_EQ(LocalDate(U32(a->body, 21)) / 10000, year);
    const uint32_t size = U32(a->body, 24);
    std::string block(size, '\0');
    uLongf len = size;
    ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(block.data()), &len,
                         reinterpret_cast<const Bytef*>(a->body.data() + 28), static_cast<uLong>(a->body.size() - 28)),
              Z_OK);
    ASSERT_EQ(len, size);
    EXPECT_EQ(size / 48, m.GetCalendar().TradingDays(year).size());
    EXPECT_EQ(LocalDate(U32(block, 0)), m.GetCalendar().TradingDays(year).front());

    // The current year from a date on, dated as asked.
    const int from = m.GetCalendar().TradingDays(day / 10000).front();
    ASSERT_TRUE(c->Send(2, kKindBinary, 295, HistoryRequest(53, "KBQ", "800005", static_cast<uint32_t>(LocalTime(from, 0)))));
    a = c->NextOf(295);
    ASSERT_TRUE(a);
    EXPECT_EQ(LocalDate(U32(a->body, 21)), from);
    const uint32_t n = U32(a->body, 25);
    ASSERT_EQ(a->body.size(), 29u + 48u * n);
    EXPECT_GT(n, 0u);
    EXPECT_EQ(LocalDate(U32(a->body, 29)), from);
    EXPECT_LT(U32(a->body, 29 + 48 * (n - 1)), static_cast<uint32_t>(LocalTime(m.MarketDay(), 0)));

    // Ticks and deals of the market day from a time on.
    for (uint16_t cmd : {uint16_t{299}, uint16_t{371}}) {
        ASSERT_TRUE(c->Send(2, kKindBinary, cmd, HistoryRequest(54, "KBQ", "800001", 0)));
        a = c->NextOf(cmd);
        ASSERT_TRUE(a);
        const uint32_t count = U32(a->body, 25);
        EXPECT_EQ(a->body.size(), 29u + (cmd == 299 ? 22u : 38u) * count);
        EXPECT_EQ(count, m.DealsFrom(0, 0).size());
    }

    // Server time echoes the request id.
    ASSERT_TRUE(c->Send(2, kKindBinary, 5, Head(55)));
    a = c->NextOf(5);
    ASSERT_TRUE(a);
    ASSERT_EQ(a->body.size(), 9u);
    EXPECT_EQ(U32(a->body, 1), 55u);
    EXPECT_NEAR(static_cast<double>(U32(a->body, 5)), static_cast<double>(time(nullptr)), 5.0);
}

TEST_F(Smoke, TradeLoginAnswersAsARealServerWould)
{
    auto c = Connect(Service::Trade);
    struct Case {
        std::string account, password;
        bool ok;
        int errorNo;
    };
    const Case cases[] = {
        {"10000001", kDemoPassword, true, 0},
        {"10000001", "wrong", false, kErrWrongPassword},
        {"99999999", kDemoPassword, false, kErrUnknownAccount},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.account + "/" + k.password);
        ASSERT_TRUE(c->Send(1, kKindTrade, 200, LoginBody(k.account, k.password)));
        const auto a = c->NextOf(200);
        ASSERT_TRUE(a);
        EXPECT_EQ(a->objectId, kObjectTrade);
        TextFields f;
        ASSERT_TRUE(ParseTradeText(a->body, &f));
        ASSERT_GE(f.size(), 3u);
        EXPECT_EQ(f[0].first, "error_no");
        EXPECT_EQ(f[0].second, std::to_string(k.errorNo));
        EXPECT_EQ(f[1].first, "error_info");
        EXPECT_FALSE(f[1].second.empty());
        EXPECT_EQ(f.back().first, "havelast");
        if (k.ok) {
            EXPECT_EQ(*FindField(f, "fund_account"), "10000001");
            EXPECT_EQ(*FindField(f, "client_rights"), "7");
            EXPECT_NE(FindField(f, "svr_date"), nullptr);
            EXPECT_NE(FindField(f, "enable_balance"), nullptr);
        }
    }
    // The password never reaches the log.
    for (const auto& line : Log())
        EXPECT_EQ(line.find(kDemoPassword), std::string::npos) << line;
}

TEST_F(Smoke, AgreementForTheAccountWithoutTheRightAndOtherFunctionsNotSupported)
{
    auto c = Connect(Service::Trade);
    ASSERT_TRUE(c->Send(1, kKindTrade, 200, LoginBody("10000002", kDemoPassword)));
    auto a = c->NextOf(200);
    ASSERT_TRUE(a);
    TextFields f;
    ASSERT_TRUE(ParseTradeText(a->body, &f));
    EXPECT_EQ(platform::ParseInt64(*FindField(f, "client_rights")) & 4, 0);

    const auto agreement = TextBody(234, {{"version", "1"}, {"password", kDemoPassword}, {"fund_account", "10000002"},
                                          {"identity_type", ""}, {"op_entrust_way", "7"}, {"op_station", ""},
                                          {"branch_no", "1"}, {"functiion_id", "234"}});
    ASSERT_TRUE(c->Send(1, kKindTrade, 234, agreement));
    a = c->NextOf(234);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->objectId, kObjectTrade);
    ASSERT_TRUE(ParseTradeText(a->body, &f));
    EXPECT_EQ(*FindField(f, "error_no"), "0");

    // Signed once, the next login carries the right.
    ASSERT_TRUE(c->Send(1, kKindTrade, 200, LoginBody("10000002", kDemoPassword)));
    a = c->NextOf(200);
    ASSERT_TRUE(a);
    ASSERT_TRUE(ParseTradeText(a->body, &f));
    EXPECT_NE(platform::ParseInt64(*FindField(f, "client_rights")) & 4, 0);

    ASSERT_TRUE(c->Send(3, kKindTrade, 431, TextBody(431, {{"version", "1"}})));
    a = c->NextOf(431);
    ASSERT_TRUE(a);
    ASSERT_TRUE(ParseTradeText(a->body, &f));
    EXPECT_EQ(*FindField(f, "error_no"), std::to_string(kErrNotSupported));
    EXPECT_EQ(*FindField(f, "error_info"), kNotSupportedText);
    EXPECT_EQ(f.back().first, "havelast");
}

} // namespace

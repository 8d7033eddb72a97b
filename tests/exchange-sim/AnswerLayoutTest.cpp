// The compressed history answers, laid out the way the client's decoder
// reads them: the time value at bytes 21..24 overlaps the block size at
// 24..27, and the zlib stream starts at 28.
#include "Calendar.h"
#include "Market.h"
#include "ByteWriter.h"
#include "QuoteAnswers.h"
#include "QuoteService.h"
#include "TestBytes.h"

#include <gtest/gtest.h>
#include <zlib.h>

namespace {

using namespace exsim;
using simtest::U32;

struct Decoded {
    uint32_t time = 0; // as the decoder reads it: bytes 21..24
    uint32_t size = 0; // bytes 24..27
    std::string block;
    bool inflated = false;
};

Decoded DecodeCompressed(const std::string& body)
{
    Decoded d;
    d.time = U32(body, 21);
    d.size = U32(body, 24);
    d.block.resize(d.size);
    uLongf len = d.size;
    d.inflated = uncompress(reinterpret_cast<Bytef*>(d.block.data()), &len,
                            reinterpret_cast<const Bytef*>(body.data() + 28), static_cast<uLong>(body.size() - 28)) == Z_OK &&
                 len == d.size;
    return d;
}

TEST(CompressedAnswer, EveryPastYearLandsItsHeaderTimeInTheYearAsked)
{
    // A whole year of bars in every year the client may ask for: the size's
    // low byte must be a top byte of the year, and the item count unchanged.
    const time_t now = LocalTime(20261221, 100000);
    MarketOptions options;
    options.commodities = 3;
    Market market(options, now);
    for (int year = 2011; year <= 2025; ++year) {
        SCOPED_TRACE(year);
        const auto start = static_cast<uint32_t>(LocalTime(year * 10000 + 101, 0));
        const auto end = static_cast<uint32_t>(LocalTime((year + 1) * 10000 + 101, 0));
        const auto bars = market.YearBars(2, year, 0);
        ASSERT_GT(bars.size(), 200u);
        bool inWindow = false;
        const std::string body = EncodeYearBars(9, "KBQ", "800003", start, end, bars, &inWindow);
        EXPECT_TRUE(inWindow);
        EXPECT_EQ(U32(body, 1), 9u);
        EXPECT_EQ(simtest::Text(body, 13, 8), "800003");
        const Decoded d = DecodeCompressed(body);
        ASSERT_TRUE(d.inflated);
        EXPECT_GE(d.time, start);
        EXPECT_LT(d.time, end);
        EXPECT_EQ(LocalDate(static_cast<time_t>(d.time)) / 10000, year);
        EXPECT_EQ(d.size / 48, bars.size());
        EXPECT_EQ(d.block.substr(0, bars.size() * 48), BarBlock(bars));
        EXPECT_EQ(d.block.find_first_not_of('\0', bars.size() * 48), std::string::npos);
    }
}

// The body of a history request (293 .. 371) as the client builds it.
std::string HistoryRequest(uint32_t id, const std::string& comm, time_t time)
{
    ByteWriter w;
    w.U8(1);
    w.U32(id);
    w.Text("KBQ", 8);
    w.Text(comm, 8);
    w.U32(static_cast<uint32_t>(time));
    return w.Take();
}

TEST(CompressedAnswer, YearAnswersAroundNewYearAndBeforeTheListingYearCarryTheYearAsked)
{
    // From 1 January until the first trading day's 08:00 the market day is
    // still in December: the old year must nevertheless come whole.
    struct Case {
        int firstYear;
        int clockYmd;
        int clockHhmmss;
        int asked;
    };
    std::vector<Case> cases;
    for (int y = 2013; y <= 2027; ++y)
        for (int hhmmss : {3000, 90000})
            for (int back : {1, 2})
                cases.push_back({2011, y * 10000 + 101, hhmmss, y - back});
    // Listed in 2020: years from 2011 still carry their bars and their year.
    for (int year : {2011, 2015, 2019, 2020})
        cases.push_back({2020, 20261221, 100000, year});

    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.clockYmd) + " " + std::to_string(k.clockHhmmss) + " asks " +
                     std::to_string(k.asked) + " listed " + std::to_string(k.firstYear));
        const time_t now = LocalTime(k.clockYmd, k.clockHhmmss);
        MarketOptions options;
        options.commodities = 1;
        options.firstYear = k.firstYear;
        Market market(options, now);
        QuoteService service(market, [now] { return now; });
        Packet answer;
        uint32_t id = 0;
        std::string note;
        ASSERT_TRUE(service.Answer(293, HistoryRequest(7, "800001", LocalTime(k.asked * 10000 + 101, 0)), &answer,
                                   &id, &note));
        const Decoded d = DecodeCompressed(answer.body);
        ASSERT_TRUE(d.inflated);
        EXPECT_EQ(LocalDate(static_cast<time_t>(d.time)) / 10000, k.asked);
        EXPECT_EQ(d.size / 48, market.GetCalendar().TradingDays(k.asked).size());
    }
}

TEST(CompressedAnswer, TicksKeepTheirCountAndAnEmptyBlockStillInflates)
{
    std::vector<TickItem> ticks(240);
    for (size_t i = 0; i < ticks.size(); ++i) {
        ticks[i].time = 1766280600u + static_cast<uint32_t>(60 * i);
        ticks[i].cur = 10.5f;
        ticks[i].direction = 1;
    }
    for (size_t n : {size_t{0}, size_t{1}, size_t{240}}) {
        SCOPED_TRACE(n);
        const std::vector<TickItem> some(ticks.begin(), ticks.begin() + static_cast<long>(n));
        const std::string body = EncodeTicksOfDate(3, "KBQ", "800001", 1766246400u, 1766332800u, some, nullptr);
        const Decoded d = DecodeCompressed(body);
        ASSERT_TRUE(d.inflated);
        EXPECT_EQ(d.size / 22, n);
        EXPECT_EQ(d.block.substr(0, n * 22), TickBlock(some));
        // Bytes 21..23 are the low three bytes of the header time.
        EXPECT_EQ(d.time & 0xFFFFFF, U32(body, 21) & 0xFFFFFF);
    }
}

TEST(Calendar, TradingDaysAreWeekdaysAndNeighboursAgree)
{
    Calendar cal(2011, 2027);
    const auto& days = cal.TradingDays(2024);
    for (size_t k = 0; k + 1 < days.size(); ++k) {
        ASSERT_NE(Weekday(days[k]), 0);
        ASSERT_NE(Weekday(days[k]), 6);
        ASSERT_EQ(cal.NextTradingDay(days[k]), days[k + 1]);
        ASSERT_EQ(cal.PrevTradingDay(days[k + 1]), days[k]);
    }
    EXPECT_EQ(cal.NextTradingDay(days.back()), cal.TradingDays(2025).front());
    EXPECT_EQ(cal.PrevTradingDay(cal.TradingDays(2025).front()), days.back());
    EXPECT_FALSE(cal.IsTradingDay(20241005)); // a Saturday
    // Before 08:00 the previous trading day is still the market day.
    const int monday = 20261221;
    ASSERT_TRUE(cal.IsTradingDay(monday));
    EXPECT_EQ(cal.MarketDay(LocalTime(monday, 75959)), cal.PrevTradingDay(monday));
    EXPECT_EQ(cal.MarketDay(LocalTime(monday, 80000)), monday);
    EXPECT_EQ(cal.MarketDay(LocalTime(20261226, 120000)), cal.PrevTradingDay(20261226)); // Saturday
}

} // namespace

/*
 * Turns one quote request into one answer packet. Answer checks the command, reads the tag and
 * request id, rolls the market to the current time, then reads the command's own fields and passes
 * the market's items to the matching encoder. Reads follow the wire order, since each one moves
 * the shared ByteReader forward. A body that ends early makes Answer return false, while an
 * unknown market or commodity still gets an answer without market data. The one state kept between
 * calls, apart from the market, is whether the header time note was already logged.
 */
#include "QuoteService.h"

#include "ByteWriter.h"
#include "QuoteAnswers.h"
#include "platform/TextCodec.h"

#include <utility>

namespace exsim {
namespace {

// Decimal forms of the commands that the encoder declarations give in hex: 293 is 0x125, 371 is
// 0x173. A new command needs an entry here, in IsQuoteRequest and in the switch of Answer.
enum : uint16_t {
    kTimeSync = 5,
    kMarkets = 257,
    kCommodities = 263,
    kBasePrices = 289,
    kQuotes = 291,
    kYearBars = 293,
    kCurrentYear = 295,
    kTicksOfDate = 297,
    kTicksFrom = 299,
    kSessions = 321,
    kAnnouncements = 325,
    kDeals = 371,
};

// Reads a 16-bit count and then that many codes. On a short body it returns false with the codes
// read so far left in the vector, so callers must drop the vector on failure. A count of zero
// succeeds and adds nothing.
bool ReadCodes(ByteReader& r, std::vector<std::string>* codes)
{
    uint16_t n = 0;
    if (!r.U16(&n))
        return false;
    for (uint16_t k = 0; k < n; ++k) {
        std::string code;
        if (!r.Text(8, &code))
            return false;
        codes->push_back(std::move(code));
    }
    return true;
}

} // namespace

QuoteService::QuoteService(Market& market, std::function<time_t()> clock)
    : market_(market), clock_(std::move(clock))
{
}

bool QuoteService::IsQuoteRequest(uint16_t command)
{
    switch (command) {
    case kTimeSync: case kMarkets: case kCommodities: case kBasePrices: case kQuotes: case kYearBars:
    case kCurrentYear: case kTicksOfDate: case kTicksFrom: case kSessions: case kAnnouncements: case kDeals:
        return true;
    default:
        return false;
    }
}

// The packet's header fields are filled before the body is fully read, so on false the packet may
// be half written and must not be used. The request id is already set if only the later fields
// were too short.
bool QuoteService::Answer(uint16_t command, std::string_view body, Packet* answer, uint32_t* requestId,
                          std::string* note)
{
    *requestId = 0;
    if (!IsQuoteRequest(command))
        return false;
    ByteReader r(body);
    uint8_t tag = 0;
    uint32_t id = 0;
    if (!r.U8(&tag) || !r.U32(&id))
        return false;
    *requestId = id;
    // The clock is read once, so the roll and the time sync answer use the same instant. Rolling
    // comes before the switch because the cases below read the market's current state.
    const time_t now = clock_();
    market_.Roll(now);

    answer->flag = 1;
    answer->objectId = kObjectSession;
    answer->kind = kKindBinary;
    answer->command = command;

    std::string market;
    // Time sync and the market list carry no market code; every other request has one right after
    // the id.
    if (command != kTimeSync && command != kMarkets && !r.Text(8, &market))
        return false;
    // For another market's code the lookups below are skipped, and the answer repeats the code
    // asked with empty data.
    const bool ours = market == market_.Code();

    switch (command) {
    case kTimeSync:
        answer->body = EncodeServerTime(id, static_cast<uint32_t>(now));
        break;
    case kMarkets:
        answer->body = EncodeMarkets(id, {market_.Describe()});
        *note = "markets=1";
        break;
    case kCommodities: {
        std::vector<CommodityItem> items;
        if (ours)
            for (int i = 0; i < market_.Count(); ++i)
                items.push_back(market_.Commodity(i));
        answer->body = EncodeCommodities(id, market, items);
        *note = "n=" + std::to_string(items.size());
        break;
    }
    case kBasePrices:
    case kQuotes: {
        std::vector<std::string> codes;
        if (!ReadCodes(r, &codes))
            return false;
        std::vector<BasePriceItem> bases;
        std::vector<QuoteItem> quotes;
        for (const auto& code : codes) {
            // Unknown codes are dropped from the answer: three codes asked with one unknown gives
            // "asked=3 n=2" in the note.
            const int i = ours ? market_.Find(code) : -1;
            if (i < 0)
                continue;
            if (command == kBasePrices)
                bases.push_back(market_.BasePrices(i));
            else
                quotes.push_back(market_.Quote(i));
        }
        // Only the vector for this command was filled, so the sum of both sizes in the note is the
        // number of items sent.
        answer->body = command == kBasePrices ? EncodeBasePrices(id, market, bases) : EncodeQuotes(id, market, quotes);
        *note = "asked=" + std::to_string(codes.size()) + " n=" + std::to_string(bases.size() + quotes.size());
        break;
    }
    case kSessions: {
        uint32_t time = 0;
        std::vector<std::string> codes;
        if (!r.U32(&time) || !ReadCodes(r, &codes))
            return false;
        // The close of the date asked, and every asked code, so that the
        // client can file the answer under that date.
        const int date = LocalDate(static_cast<time_t>(time));
        std::vector<SessionItem> items;
        for (const auto& code : codes) {
            SessionItem s;
            s.code = code;
            if (ours && market_.Find(code) >= 0)
                s.sections = market_.SessionsOf(date);
            items.push_back(std::move(s));
        }
        answer->body = EncodeSessions(id, market, static_cast<uint32_t>(LocalTime(date, Calendar::kClose)), items);
        *note = "date=" + std::to_string(date) + " n=" + std::to_string(items.size());
        break;
    }
    case kYearBars:
    case kCurrentYear:
    case kTicksOfDate:
    case kTicksFrom:
    case kDeals: {
        std::string comm;
        uint32_t time = 0;
        if (!r.Text(8, &comm) || !r.U32(&time))
            return false;
        const int i = ours ? market_.Find(comm) : -1;
        const int date = LocalDate(static_cast<time_t>(time));
        // Only the two compressed encoders write this; the plain answers leave it true and so
        // never cause the note below.
        bool inWindow = true;
        size_t n = 0;
        if (command == kYearBars) {
            // Dates are yyyymmdd numbers: 20240315 / 10000 gives 2024, and the window runs from
            // midnight of 20240101 up to midnight of 20250101.
            const int year = date / 10000;
            const auto bars = i < 0 ? std::vector<BarItem>{} : market_.YearBars(i, year, 0);
            n = bars.size();
            answer->body = EncodeYearBars(id, market, comm, static_cast<uint32_t>(LocalTime(year * 10000 + 101, 0)),
                                          static_cast<uint32_t>(LocalTime((year + 1) * 10000 + 101, 0)), bars, &inWindow);
        } else if (command == kCurrentYear) {
            const auto bars = i < 0 ? std::vector<BarItem>{} : market_.YearBars(i, date / 10000, date);
            n = bars.size();
            answer->body = EncodeBars(id, market, comm, time, bars);
        } else if (command == kTicksOfDate) {
            std::vector<TickItem> ticks;
            if (i >= 0)
                ticks = date == market_.MarketDay() ? market_.TicksFrom(i, 0) : market_.TicksOfDate(i, date);
            n = ticks.size();
            answer->body = EncodeTicksOfDate(id, market, comm, static_cast<uint32_t>(LocalTime(date, 0)),
                                             static_cast<uint32_t>(LocalTime(AddDays(date, 1), 0)), ticks, &inWindow);
        } else if (command == kTicksFrom) {
            // Here the requested time itself is the starting point, not just its date as in the
            // branch above.
            const auto ticks = i < 0 ? std::vector<TickItem>{} : market_.TicksFrom(i, time);
            n = ticks.size();
            answer->body = EncodeTicks(id, market, comm, time, ticks);
        } else {
            const auto deals = i < 0 ? std::vector<DealItem>{} : market_.DealsFrom(i, time);
            n = deals.size();
            answer->body = EncodeDeals(id, market, comm, time, deals);
        }
        *note = "comm=" + comm + " date=" + std::to_string(date) + " n=" + std::to_string(n);
        // A 297 answer cannot date itself inside the day (its size overlaps
        // the time); the client keeps none anyway. Said once, not per answer.
        if (!inWindow && !outsideNoted_) {
            *note += " (header time outside the date asked; not said again)";
            outsideNoted_ = true;
        }
        break;
    }
    case kAnnouncements: {
        std::vector<AnnouncementItem> items;
        AnnouncementItem a;
        a.time = static_cast<uint32_t>(LocalTime(market_.MarketDay(), Calendar::kDayStart));
        a.titleGbk = platform::Utf8ToGbk("交易提示");
        a.contentGbk = platform::Utf8ToGbk("本市场为测试环境，行情与成交均为模拟数据。");
        items.push_back(a);
        answer->body = EncodeAnnouncements(id, market, items);
        *note = "n=1";
        break;
    }
    default:
        return false;
    }
    return true;
}

} // namespace exsim

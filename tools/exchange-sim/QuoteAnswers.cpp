/*
 * Encodes the quote server's answers as byte strings, from items the caller has filled in. List
 * answers carry a 16-bit count and cut longer lists to it; history answers go through
 * HistoryHeader with a 32-bit count and are written whole. Year bars and the ticks of a date take
 * another path: BarBlock or TickBlock lays out the records, and EncodeCompressed packs them with
 * zlib behind a header of its own. Fields are written in the order of the calls, so reordering
 * calls changes the format. No state is kept between calls.
 */
#include "QuoteAnswers.h"

#include "ByteWriter.h"

#include <algorithm>
#include <zlib.h>

namespace exsim {
namespace {

// Larger counts are cut to 65535 and do not wrap, where 70000 would become 4464. Loops over the
// items must stop at the same value, or the count and the records would disagree.
uint16_t Count16(size_t n) { return static_cast<uint16_t>(std::min<size_t>(n, 0xFFFF)); }

void ListHeader(ByteWriter& w, uint32_t id, std::string_view market, size_t n)
{
    w.U8(kAnswerVersion);
    w.U32(id);
    w.Text(market, 8);
    w.U16(Count16(n));
}

void HistoryHeader(ByteWriter& w, uint32_t id, std::string_view market, std::string_view comm, uint32_t time,
                   size_t n)
{
    w.U8(kAnswerVersion);
    w.U32(id);
    w.Text(market, 8);
    w.Text(comm, 8);
    w.U32(time);
    w.U32(static_cast<uint32_t>(n));
}

// Writes 48 bytes: the day and eleven floats of four bytes each. EncodeYearBars passes that size
// on, so a field added here must change it there.
void Bar(ByteWriter& w, const BarItem& b)
{
    w.U32(b.day);
    for (float v : {b.maxRise, b.maxFall, b.open, b.high, b.low, b.close, b.volume, b.money, b.hold, b.buyNum,
                    b.sellNum})
        w.F32(v);
}

// Writes 22 bytes: the time, four floats and a 16-bit direction. EncodeTicksOfDate depends on that
// size.
void Tick(ByteWriter& w, const TickItem& t)
{
    w.U32(t.time);
    w.F32(t.cur);
    w.F32(t.volume);
    w.F32(t.create);
    w.F32(t.remove);
    w.U16(t.direction);
}

} // namespace

std::string EncodeHelloReply(uint8_t result, uint8_t bourseId, uint32_t loginId, uint8_t errorNo,
                             std::string_view errorInfoGbk)
{
    ByteWriter w;
    w.U8(kAnswerVersion);
    w.U8(result);
    w.U8(bourseId);
    w.U32(loginId);
    w.U8(errorNo);
    w.Text(errorInfoGbk, 32);
    return w.Take();
}

std::string EncodeServerTime(uint32_t sessionId, uint32_t utc)
{
    ByteWriter w;
    w.U8(kAnswerVersion);
    w.U32(sessionId);
    w.U32(utc);
    return w.Take();
}

// Carries neither version nor length; the zero byte ends the text.
std::string EncodeDescription(std::string_view textGbk)
{
    std::string body(textGbk);
    body.push_back('\0');
    return body;
}

std::string EncodeServerAddress(uint8_t result, int32_t loginId, std::string_view addr, uint16_t port,
                                uint8_t loginType)
{
    ByteWriter w;
    w.U8(kAnswerVersion);
    w.U8(result);
    w.U8(18);
    w.I32(loginId);
    w.U8(0);
    w.Text("", 32);
    w.Text(addr, 32);
    w.U16(port);
    w.U8(loginType);
    w.U8(1);
    w.U8(5);
    w.U8(3);
    w.U16(8);
    return w.Take();
}

std::string EncodePort(int32_t port)
{
    ByteWriter w;
    w.I32(port);
    return w.Take();
}

std::string EncodeMarkets(uint32_t id, const std::vector<MarketItem>& markets)
{
    ByteWriter w;
    w.U8(kAnswerVersion);
    w.U32(id);
    const uint16_t n = Count16(markets.size());
    w.U16(n);
    for (size_t i = 0; i < n; ++i) {
        const MarketItem& m = markets[i];
        w.Text(m.code, 8);
        w.Text(m.nameGbk, 32);
        w.U32(m.open);
        w.U32(m.close);
        w.U32(m.next);
    }
    return w.Take();
}

std::string EncodeCommodities(uint32_t id, std::string_view market, const std::vector<CommodityItem>& items)
{
    ByteWriter w;
    ListHeader(w, id, market, items.size());
    for (size_t i = 0; i < Count16(items.size()); ++i) {
        const CommodityItem& c = items[i];
        w.Text(c.code, 8);
        w.Text(c.nameGbk, 32);
        w.I8(c.tradeFlag);
        w.I8(c.tradeType);
        w.U16(c.start);
        w.F32(c.liquidity);
        w.F32(c.price);
        w.F32(c.volume);
        w.F32(c.minBuy);
        w.U32(c.endTime);
        w.U32(c.deliverTime);
        w.U32(c.exitTime);
        w.Text(c.produceAreaGbk, 32);
        w.Text(c.deliverPlaceGbk, 32);
    }
    return w.Take();
}

std::string EncodeBasePrices(uint32_t id, std::string_view market, const std::vector<BasePriceItem>& items)
{
    ByteWriter w;
    ListHeader(w, id, market, items.size());
    for (size_t i = 0; i < Count16(items.size()); ++i) {
        const BasePriceItem& b = items[i];
        w.Text(b.code, 8);
        for (float v : {b.lastStrike, b.lastClose, b.lastHold, b.maxRise, b.maxFall, b.open})
            w.F32(v);
    }
    return w.Take();
}

std::string EncodeQuotes(uint32_t id, std::string_view market, const std::vector<QuoteItem>& items)
{
    ByteWriter w;
    ListHeader(w, id, market, items.size());
    for (size_t i = 0; i < Count16(items.size()); ++i) {
        const QuoteItem& q = items[i];
        w.Text(q.code, 8);
        for (float v : {q.high, q.low, q.cur, q.volume, q.money, q.hold, q.buy, q.sell})
            w.F32(v);
        // One array goes out whole before the next: five buy prices, five buy volumes, then the
        // same for the sell side, 20 floats in all.
        for (const float* level : {q.buyPrice, q.buyVolume, q.sellPrice, q.sellVolume})
            for (int k = 0; k < 5; ++k)
                w.F32(level[k]);
    }
    return w.Take();
}

std::string EncodeSessions(uint32_t id, std::string_view market, uint32_t closeTime,
                           const std::vector<SessionItem>& items)
{
    ByteWriter w;
    w.U8(kAnswerVersion);
    w.U32(id);
    w.Text(market, 8);
    w.U32(closeTime);
    const uint16_t n = Count16(items.size());
    w.U16(n);
    for (size_t i = 0; i < n; ++i) {
        const SessionItem& s = items[i];
        w.Text(s.code, 8);
        // Each code has its own count of sections, and one without sections still goes out with a
        // 0.
        const uint16_t k = Count16(s.sections.size());
        w.U16(k);
        for (size_t j = 0; j < k; ++j) {
            w.U32(s.sections[j].first);
            w.U32(s.sections[j].second);
        }
    }
    return w.Take();
}

std::string EncodeAnnouncements(uint32_t id, std::string_view market, const std::vector<AnnouncementItem>& items)
{
    ByteWriter w;
    ListHeader(w, id, market, items.size());
    for (size_t i = 0; i < Count16(items.size()); ++i) {
        const AnnouncementItem& a = items[i];
        w.U32(a.time);
        w.I8(a.infoType);
        w.I8(a.contentType);
        // The length and the bytes are cut at the same 65535, so a reader that follows the length
        // lands on the next field.
        w.U16(Count16(a.titleGbk.size()));
        w.Bytes(std::string_view(a.titleGbk).substr(0, 0xFFFF));
        w.U16(Count16(a.contentGbk.size()));
        w.Bytes(std::string_view(a.contentGbk).substr(0, 0xFFFF));
    }
    return w.Take();
}

std::string EncodeBars(uint32_t id, std::string_view market, std::string_view comm, uint32_t time,
                       const std::vector<BarItem>& bars)
{
    ByteWriter w;
    HistoryHeader(w, id, market, comm, time, bars.size());
    for (const auto& b : bars)
        Bar(w, b);
    return w.Take();
}

std::string EncodeTicks(uint32_t id, std::string_view market, std::string_view comm, uint32_t time,
                        const std::vector<TickItem>& ticks)
{
    ByteWriter w;
    HistoryHeader(w, id, market, comm, time, ticks.size());
    for (const auto& t : ticks)
        Tick(w, t);
    return w.Take();
}

std::string EncodeDeals(uint32_t id, std::string_view market, std::string_view comm, uint32_t time,
                        const std::vector<DealItem>& deals)
{
    ByteWriter w;
    HistoryHeader(w, id, market, comm, time, deals.size());
    for (const auto& d : deals) {
        // Buyer and seller stand between remove and direction, so Tick cannot write this record.
        w.U32(d.tick.time);
        w.F32(d.tick.cur);
        w.F32(d.tick.volume);
        w.F32(d.tick.create);
        w.F32(d.tick.remove);
        w.Text(d.buyer, 8);
        w.Text(d.seller, 8);
        w.U16(d.tick.direction);
    }
    return w.Take();
}

// Holds the records alone; a reader gets their number by dividing the unpacked size by 48.
std::string BarBlock(const std::vector<BarItem>& bars)
{
    ByteWriter w;
    for (const auto& b : bars)
        Bar(w, b);
    return w.Take();
}

std::string TickBlock(const std::vector<TickItem>& ticks)
{
    ByteWriter w;
    for (const auto& t : ticks)
        Tick(w, t);
    return w.Take();
}

// The header has room for three bytes of the time, and the low byte of the block size, which comes
// next, doubles as its top byte. The block is therefore padded with zero bytes until that size
// byte fits a time in the window, windowEnd excluded.
std::string EncodeCompressed(uint32_t id, std::string_view market, std::string_view comm, uint32_t windowStart,
                             uint32_t windowEnd, std::string block, size_t itemSize, bool* inWindow)
{
    // Find the padding whose size byte is a top byte of some time in the window.
    const size_t base = block.size();
    // Without a match the block stays unpadded and the low bytes come from windowStart; *inWindow
    // tells the caller.
    uint32_t time = windowStart;
    bool found = false;
    // The padding stays shorter than one record, so the size divided by itemSize still gives the
    // true number of records.
    for (size_t pad = 0; pad < itemSize && !found; ++pad) {
        // 98 bars make 4704 bytes, or 0x1260, with the low byte 0x60. For a window from 0x65920080
        // on, five zero bytes raise it to 0x65, and the time becomes 0x65920080, the first in the
        // window with that top byte.
        const uint32_t top = static_cast<uint32_t>((base + pad) & 0xFF) << 24;
        const uint32_t lo = std::max(windowStart, top);
        // For the top byte 0xFF the sum would overflow 32 bits to 0, so windowEnd alone is the
        // limit.
        const uint32_t hi = top == 0xFF000000u ? windowEnd : std::min(windowEnd, top + 0x01000000u);
        if (lo < hi) {
            block.append(pad, '\0');
            time = lo;
            found = true;
        }
    }
    if (inWindow)
        *inWindow = found;

    // compressBound gives room for the worst case. compress then sets packedSize to the bytes
    // really used, and the string is cut to that; on failure it becomes empty and the header goes
    // out without data.
    uLongf packedSize = compressBound(static_cast<uLong>(block.size()));
    std::string packed(packedSize, '\0');
    if (compress(reinterpret_cast<Bytef*>(packed.data()), &packedSize,
                 reinterpret_cast<const Bytef*>(block.data()), static_cast<uLong>(block.size())) != Z_OK)
        packedSize = 0;
    packed.resize(packedSize);

    ByteWriter w;
    w.U8(kAnswerVersion);
    w.U32(id);
    w.Text(market, 8);
    w.Text(comm, 8);
    // Low byte first, so that the size's low byte lands in the fourth place.
    w.U8(static_cast<uint8_t>(time));
    w.U8(static_cast<uint8_t>(time >> 8));
    w.U8(static_cast<uint8_t>(time >> 16));
    // The size before packing, padding included, since the padding is what makes its low byte fit.
    w.U32(static_cast<uint32_t>(block.size()));
    w.Bytes(packed);
    return w.Take();
}

std::string EncodeYearBars(uint32_t id, std::string_view market, std::string_view comm, uint32_t windowStart,
                           uint32_t windowEnd, const std::vector<BarItem>& bars, bool* inWindow)
{
    return EncodeCompressed(id, market, comm, windowStart, windowEnd, BarBlock(bars), 48, inWindow);
}

std::string EncodeTicksOfDate(uint32_t id, std::string_view market, std::string_view comm, uint32_t windowStart,
                              uint32_t windowEnd, const std::vector<TickItem>& ticks, bool* inWindow)
{
    return EncodeCompressed(id, market, comm, windowStart, windowEnd, TickBlock(ticks), 22, inWindow);
}

} // namespace exsim

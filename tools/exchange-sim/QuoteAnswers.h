#pragma once
// Encoders of the session packets and quote answers, laid out byte for byte
// as the client's decoders read them. Each returns the packet body; the
// answer's command is the request's.
#include "QuoteItems.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace exsim {

inline constexpr uint8_t kAnswerVersion = 1;

// 0x01, 40 bytes; errorInfo is GBK, cut to 32 bytes.
std::string EncodeHelloReply(uint8_t result, uint8_t bourseId, uint32_t loginId, uint8_t errorNo,
                             std::string_view errorInfoGbk);
// 0x05, 9 bytes.
std::string EncodeServerTime(uint32_t sessionId, uint32_t utc);
// 0x07: the text and a terminating zero.
std::string EncodeDescription(std::string_view textGbk);
// 0x22, 80 bytes.
std::string EncodeServerAddress(uint8_t result, int32_t loginId, std::string_view addr, uint16_t port,
                                uint8_t loginType);
// 0x24, 4 bytes.
std::string EncodePort(int32_t port);

std::string EncodeMarkets(uint32_t id, const std::vector<MarketItem>& markets);        // 0x101
std::string EncodeCommodities(uint32_t id, std::string_view market,
                              const std::vector<CommodityItem>& items);                 // 0x107
std::string EncodeBasePrices(uint32_t id, std::string_view market,
                             const std::vector<BasePriceItem>& items);                  // 0x121
std::string EncodeQuotes(uint32_t id, std::string_view market, const std::vector<QuoteItem>& items); // 0x123
std::string EncodeSessions(uint32_t id, std::string_view market, uint32_t closeTime,
                           const std::vector<SessionItem>& items);                      // 0x141
std::string EncodeAnnouncements(uint32_t id, std::string_view market,
                                const std::vector<AnnouncementItem>& items);            // 0x145

// Plain history answers: 29-byte header with the time value at 21 and the count at 25.
std::string EncodeBars(uint32_t id, std::string_view market, std::string_view comm, uint32_t time,
                       const std::vector<BarItem>& bars);                               // 0x127
std::string EncodeTicks(uint32_t id, std::string_view market, std::string_view comm, uint32_t time,
                        const std::vector<TickItem>& ticks);                            // 0x12B
std::string EncodeDeals(uint32_t id, std::string_view market, std::string_view comm, uint32_t time,
                        const std::vector<DealItem>& deals);                            // 0x173

// Compressed history answers (0x125 bars, 0x129 ticks). The decoder reads its
// time value from bytes 21..24 and the block size from 24..27, so they share
// byte 24: bytes 21..23 carry the low three bytes of the time and byte 24 the
// low byte of the size. To make the time the client reads fall inside
// [windowStart, windowEnd), the block gets up to itemSize - 1 zero bytes of
// padding (the client counts only whole items) and the time is chosen inside
// the window with the matching top byte. *inWindow says whether that worked.
std::string EncodeCompressed(uint32_t id, std::string_view market, std::string_view comm,
                             uint32_t windowStart, uint32_t windowEnd, std::string block,
                             size_t itemSize, bool* inWindow);
std::string EncodeYearBars(uint32_t id, std::string_view market, std::string_view comm,
                           uint32_t windowStart, uint32_t windowEnd, const std::vector<BarItem>& bars,
                           bool* inWindow);                                             // 0x125
std::string EncodeTicksOfDate(uint32_t id, std::string_view market, std::string_view comm,
                              uint32_t windowStart, uint32_t windowEnd,
                              const std::vector<TickItem>& ticks, bool* inWindow);      // 0x129

// The item blocks on their own (48-byte bars, 22-byte ticks).
std::string BarBlock(const std::vector<BarItem>& bars);
std::string TickBlock(const std::vector<TickItem>& ticks);

} // namespace exsim

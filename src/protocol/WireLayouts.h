#pragma once
// Byte layouts of the binary packets the servers send (packed, little-endian,
// offsets within the body). Kept here so that encoders elsewhere (the test
// exchange) can be checked against the sizes and offsets the decoders read.
#include <cstddef>

namespace protocol::layout {

// Session packets.
constexpr size_t kHelloRequestSize = 12;  // version, major, minor, revision, build(2), bourse_id, login_type, login_id(4)
constexpr size_t kHelloReplySize = 40;    // version, result, bourse_id, login_id@3, error_no@7, error_info@8[32]
constexpr size_t kServerTimeSize = 9;     // version, session_id@1, time@5
constexpr size_t kServerAddressSize = 80; // as hello reply, server_addr@40[32], port@72(2), login_type@74,
                                          // major@75, minor@76, revision@77, build@78(2)
constexpr size_t kPortPacketSize = 4;     // port@0 (signed 32)

// Common quote header: version, session_id@1, mark_code@5[8], count@13 (16-bit), items@15.
constexpr size_t kQuoteHeaderSize = 15;
constexpr size_t kQuoteCountOffset = 13;
// Markets (0x101): version, session_id@1, count@5 (16-bit), items@7.
constexpr size_t kMarketHeaderSize = 7;
constexpr size_t kMarketCountOffset = 5;

// Item field offsets (floats are 32-bit IEEE; "t" a time value, 32-bit
// seconds since 1970 UTC; text fields zero-filled):
//   market 0x101: code@0[8] name@8[32] open t@40 close t@44 next t@48
//   commodity 0x103/0x107: code@0[8] name@8[32] trade_flag@40(i8) trade_type@41(i8)
//     start@42(u16) liquidity@44 price@48 volume@52 min_buy@56 end t@60
//     deliver t@64 exit t@68 produce_area@72[32] deliver_place@104[32]
//   commodity 0x105: code@0[8] name@8[32] start@40(u32) liquidity@44 price@48
//     volume@52 min_buy@56 end_date@60(u32) deliver@64(u32) exit_date@68(u32)
//     produce_area@72[32] deliver_place@104[32], 4 bytes unused
//   base prices 0x121: code@0[8] last_strike@8 last_close@12 last_hold@16
//     max_rise@20 max_fall@24 open@28
//   quote 0x123: code@0[8] high@8 low@12 cur@16 volume@20 money@24 hold@28
//     buy@32 sell@36 buy_price1..5@40 buy_volume1..5@60 sell_price1..5@80
//     sell_volume1..5@100
//   depth 0x12D: as quote up to @40, then buy_price1..10@40 buy_volume@80
//     buy_account@120[8 each] buy_index@200[10 in 12-byte slots]
//     sell_price@320 sell_volume@360 sell_account@400[8] sell_index@480[10 in 12]
//     price@600, 4 bytes unused
//   bar 0x125/0x127: day t@0 max_rise@4 max_fall@8 open@12 high@16 low@20
//     close@24 volume@28 money@32 hold@36 buy_num@40 sell_num@44
//   tick 0x129/0x12B: t@0 cur@4 volume@8 create@12 delete@16 direction@20(u16)
//   indexed tick 0x131: tick, put_index@22[8] catch_index@30[8]
//   deal 0x173: t@0 cur@4 volume@8 create@12 delete@16 buyer@20[8] seller@28[8]
//     direction@36(u16)
constexpr size_t kMarketItemSize = 52;        // 0x101
constexpr size_t kCommodityItemSize = 136;    // 0x103, 0x107
constexpr size_t kCommodity2ItemSize = 140;   // 0x105
constexpr size_t kBasePriceItemSize = 32;     // 0x121
constexpr size_t kQuoteItemSize = 120;        // 0x123
constexpr size_t kDepthItemSize = 608;        // 0x12D

// Plain history header: version, session_id@1, mark_code@5[8], comm_code@13[8],
// time@21, count@25 (32-bit), items@29.
constexpr size_t kHistoryHeaderSize = 29;
constexpr size_t kHistoryTimeOffset = 21;
constexpr size_t kHistoryCountOffset = 25;
// Compressed history (0x125, 0x129): the same first 21 bytes, time read from
// 21..24, uncompressed size at 24 (32-bit; it shares byte 24 with the time),
// zlib stream from 28 to the end of the body.
constexpr size_t kCompressedSizeOffset = 24;
constexpr size_t kCompressedDataOffset = 28;
// Limits on the uncompressed size: no more than this, and no more than
// kMaxInflateRatio times the compressed length (zlib cannot expand further).
constexpr size_t kMaxInflatedSize = 16u * 1024 * 1024;
constexpr size_t kMaxInflateRatio = 1032;

constexpr size_t kBarItemSize = 48;         // 0x125, 0x127
constexpr size_t kTickItemSize = 22;        // 0x129, 0x12B
constexpr size_t kIndexedTickItemSize = 38; // 0x131
constexpr size_t kDealItemSize = 38;        // 0x173

// Trading sections (0x141): version, session_id@1, mark_code@5[8], close time@13,
// count@17 (16-bit), items@19; item: comm_code[8], k (16-bit), k x (start, end).
constexpr size_t kSectionHeaderSize = 19;
constexpr size_t kSectionCountOffset = 17;
constexpr size_t kSectionItemHead = 10;
constexpr size_t kSectionSize = 8;
// Information texts (0x143): version, session_id@1, mark_code@5[8], comm_code@13[8],
// then (16-bit length, bytes) title and text pairs.
constexpr size_t kInfoTextHeadSize = 21;
// Announcements (0x145): common quote header; item: time(4), info type(1),
// content type(1), title length(2) + bytes, content length(2) + bytes.
constexpr size_t kAnnouncementItemHead = 6;
// Groups (0x147): common quote header; item: name[16], k (16-bit), k x code[8].
constexpr size_t kGroupItemHead = 18;
constexpr size_t kGroupNameSize = 16;
constexpr size_t kCodeSize = 8;
// Text document (0x183): version, session_id@1, mark_code@5[8], length@13 (32-bit), text@17.
constexpr size_t kDocumentHeaderSize = 17;

} // namespace protocol::layout

#pragma once
// The binary request bodies the data manager sends to the quote server, and
// the raw packs that carry them.
//
// Every body starts with the tag byte and the 32-bit request id; numbers are
// little-endian, codes take 8 bytes (their characters, then zero bytes; an
// 8-character code has no terminator), times are 32-bit seconds since 1970.
// The server echoes the id as "session_id" in record 0 of its answer.
#include "common/NetMessages.h"

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// Request commands; the server answers with the same command.
enum QuoteCommand : int {
    QC_TIME_SYNC = 5,
    QC_MARKETS = 257,
    QC_COMMODITIES = 263,
    QC_BASE_PRICES = 289,
    QC_QUOTES = 291,
    QC_YEAR_BARS = 293,    // day bars of one past year
    QC_CURRENT_YEAR = 295, // day bars of this year from a date on
    QC_TICKS_OF_DATE = 297,
    QC_TICKS_FROM = 299,
    QC_SESSIONS = 321,
    QC_F10 = 323,
    QC_DEALS_FROM = 371,
};

using RequestId = int32_t;

// Pack header values of every quote request.
constexpr int kQuoteObjectId = 2; // the quote connection
constexpr int kQuoteServiceKind = 5;
constexpr uint8_t kQuoteTag = 1;

// Body sizes: the head, then what each form adds.
constexpr size_t kRequestHeadSize = 5;
constexpr size_t kCodeListHeadSize = 15;     // 289, 291: market, count
constexpr size_t kSessionListHeadSize = 19;  // 321: market, time, count
constexpr size_t kHistoryBodySize = 25;      // 293 .. 299, 371

// The most codes one list request may carry: the 16-bit count and the
// largest body one frame takes (65,509 bytes) both bound it.
constexpr size_t kMaxCodesPerRequest = (65509 - kSessionListHeadSize) / 8;

// Local date yyyymmdd and time hhmmss -> seconds since 1970 (mktime, daylight
// saving flag 0); -1 when the calendar cannot represent it.
time_t DateTimeToTime(int date, int time);
// The local date and time of seconds; false (outputs untouched) when refused.
bool TimeToDateTime(time_t seconds, int* date, int* time);

// A code as sent by the quote server may key a map or name a file only when
// it is 1 to 8 characters of letters, digits, '-' and '_'.
bool QuoteCodeIsValid(std::string_view code);

// Bodies, byte for byte. Codes longer than 8 characters are cut.
std::string TimeSyncBody(RequestId id, uint8_t tag = kQuoteTag);     // 5 bytes
std::string MarketListBody(RequestId id, uint8_t tag = kQuoteTag);   // 5 bytes
std::string CommoditiesBody(RequestId id, std::string_view market, uint8_t tag = kQuoteTag); // 13 bytes
// 289 and 291: 15 + 8n bytes. The caller keeps n within kMaxCodesPerRequest.
std::string CodeListBody(RequestId id, std::string_view market, const std::vector<std::string>& codes,
                         uint8_t tag = kQuoteTag);
// 321, list form (19 + 8n bytes) and one-date form (one code, 27 bytes).
std::string SessionsBody(RequestId id, std::string_view market, time_t time, const std::vector<std::string>& codes,
                         uint8_t tag = kQuoteTag);
// 293, 295, 297, 299, 371: market, commodity, a time; 25 bytes.
std::string HistoryBody(RequestId id, std::string_view market, std::string_view commodity, time_t time,
                        uint8_t tag = kQuoteTag);

// What a body says, for matching held requests (empty / 0 when too short).
RequestId BodyRequestId(std::string_view body);
std::string BodyMarket(std::string_view body);    // offset 5, for every command but 5 and 257
std::string BodyCommodity(std::string_view body); // offset 13, for the 25-byte forms
// The codes of a 289, 291 or 321 list body; empty for other forms.
std::vector<std::string> BodyCodes(int command, std::string_view body);

// A send message holding a raw pack (object id 2, service kind 5, the
// command, flag byte = tag) with the body.
std::unique_ptr<INTER_PACK_NET_SEND> MakeQuoteRequestPack(int command, std::string_view body, uint8_t tag = kQuoteTag);
// The body of a message made by MakeQuoteRequestPack; empty without a pack.
std::string_view PackBody(const INTER_PACK_NET_SEND& message);

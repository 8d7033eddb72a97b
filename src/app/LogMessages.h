#pragma once
// The log's time stamps and the log messages the controller makes from the
// packets it sends and receives. Secrets never reach the log: the values of
// the fields that hold passwords, signatures or identity numbers, and every
// byte of the trading text (the trade link's traffic and the trading-text
// bodies of either link), are written as "***".
#include "common/CommandMessages.h"

#include <cstddef>
#include <ctime>
#include <memory>
#include <string>
#include <string_view>

class NET_PACK;

// What a secret is written as.
inline constexpr char kLogRedacted[] = "***";

// The titles of the net messages: the quote link's, and the trade link's.
inline constexpr char kQuoteReceiveTitle[] = "quota receive";
inline constexpr char kTradeReceiveTitle[] = "trans receive";
inline constexpr char kQuoteSendTitle[] = "quota send";
inline constexpr char kTradeSendTitle[] = "trans send";
inline constexpr char kQuoteRawTitle[] = "quota raw";
inline constexpr char kTradeRawTitle[] = "trans raw";

// The log's module bits and the level bits its messages use.
enum LogModule : int {
    kLogInitExit = 1,
    kLogInterPack = 2,
    kLogMain = 4,
    kLogDataMgr = 8,
    kLogProtocol = 16,
    kLogTransView = 32,
    kLogQuotaView = 64,
    kLogMiscView = 128,
    kLogNet = 256,
};

// "[yyyy-mm-dd hh:mm:ss]" of the local time, now or at the given time.
std::string FormatLogTimestamp();
std::string FormatLogTimestamp(time_t when);

// Each byte as two uppercase hexadecimal digits and a blank.
std::string HexDump(const void* bytes, size_t length);

// True for a field name whose value the log never shows.
bool IsSecretLogField(std::string_view name);

// A received packet: its object id and command, then its body (*** for the
// trade link, which only the quote titles are not, and for a trading-text
// body); module 256 at the given level (2 quote, 4 trade).
std::unique_ptr<IPCS_LOG_MES> MakeReceiveLog(const NET_PACK& packet, std::string_view title, int level);

// A decoded record: object id, command, then each field's name and value
// (secret values as ***); module 16, level 1.
std::unique_ptr<IPCS_LOG_MES> MakeParsedPackLog(const NET_PACK& record);

// A packet about to be sent: a named-field packet's fields as above; a raw
// packet's service kind, command and body (*** when it goes to the trade
// link); module 256, level 8. Title "quota send" for service kind 5, "trans
// send" for 6 and 18 (SendTitle).
std::unique_ptr<IPCS_LOG_MES> MakeSendLog(std::string_view title, const NET_PACK& packet);
const char* SendTitle(int serviceKind);

// Bytes as the socket thread decrypted them: a hex dump for the quote link,
// *** for the trade link; module 256, level 1.
std::unique_ptr<IPCS_LOG_MES> MakeRawBytesLog(std::string_view title, const void* bytes, size_t length);

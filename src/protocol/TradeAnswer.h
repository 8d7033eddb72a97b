#pragma once
// Reading the answers of trading requests: the error fields and rows of one
// decoded answer list, the field conversions every record uses, the date and
// time texts and the direction texts and colours of the trading lists.
#include "platform/Colors.h"

#include <cstdint>
#include <string>
#include <vector>

class INTER_PACK;
class NET_PACK_PARSE;

// One answer of a trading list. rows point into the message read (they live
// as long as it).
struct TradeAnswer {
    int64_t errorNo = 0;
    std::string errorInfo;
    std::vector<const NET_PACK_PARSE*> rows;
};

// True when message is an answer list whose first record is the summary of
// `summaryCommand` with "error_no". Rows (records of `rowCommand`) are
// collected only when error_no is 0. For a function whose summary and rows
// share one command every record is a row, the first included.
bool ReadTradeAnswer(const INTER_PACK* message, int summaryCommand, int rowCommand, TradeAnswer* out);

// Money as thousandths: the decimal text rounded to the nearest thousandth
// ("2.01" is 2010, never 2009). Read locale-free; a missing field is 0, a
// text that does not start with a number is 0. Saturates far outside any
// amount the exchange handles.
int64_t ThousandthsOf(double value);
int64_t ReadMoney(const NET_PACK_PARSE& row, const char* key);
// Counts, numbers, codes, dates and times: the leading decimal number, 0
// when missing.
int64_t ReadNumber(const NET_PACK_PARSE& row, const char* key);
// The whole text (GBK), empty when missing.
std::string ReadText(const NET_PACK_PARSE& row, const char* key);
// Thousandths shown as a value.
inline double MoneyValue(int64_t thousandths) { return static_cast<double>(thousandths) / 1000.0; }

// yyyymmdd as "2013-05-06" (0 gives "0000-00-00").
std::string FormatDate(int64_t yyyymmdd);
// hhmmss as "09:30:15"; above 999999 the value is yyyymmddhhmmss and the date
// comes first: "2013-05-06 09:30:15".
std::string FormatDateTime(int64_t value);

// The direction texts of entrust_bs (GBK): 1 buy, 2 sell, anything else
// undefined.
const std::string& BsTextOf(int64_t entrustBs);
const std::string& BuyTextGbk();
const std::string& SellTextGbk();

inline constexpr platform::COLORREF kBuyRowColor = 0x0000FF;  // red
inline constexpr platform::COLORREF kSellRowColor = 0x008000; // green
inline constexpr platform::COLORREF kPlainRowColor = 0x000000;
// The colour of a row whose direction text (GBK) is exactly this.
platform::COLORREF DirectionColor(const std::string& directionGbk);

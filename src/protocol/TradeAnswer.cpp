/*
 * Reads a decoded trading answer in two stages: ReadTradeAnswer takes the error fields and gathers
 * row pointers, then the Read functions convert single fields of a row. The Format and direction
 * functions turn those values into list texts and colours.
 */
#include "protocol/TradeAnswer.h"

#include "common/NetPack.h"
#include "common/RecvList.h"
#include "common/SharedHelpers.h"
#include "platform/TextCodec.h"

#include <cmath>
#include <cstdio>

// True means that the answer could be read, not that the request succeeded, so callers must still
// look at errorNo. On false, *out is left as it was.
bool ReadTradeAnswer(const INTER_PACK* message, int summaryCommand, int rowCommand, TradeAnswer* out)
{
    int64_t errorNo = 0;
    std::string errorInfo;
    if (!GetAnswerError(message, summaryCommand, &errorNo, &errorInfo))
        return false;
    out->errorNo = errorNo;
    out->errorInfo = std::move(errorInfo);
    // Drops rows from an earlier use of *out, which may point into another message.
    out->rows.clear();
    if (errorNo != 0)
        return true;
    out->rows = static_cast<const IPCS_RECV_LIST*>(message)->Records(rowCommand);
    return true;
}

int64_t ThousandthsOf(double value)
{
    // Far beyond any amount; keeps llround defined.
    constexpr double kLimit = 9.0e15;
    const double scaled = value * 1000.0;
    // NaN compares false with both limits and would otherwise reach llround, which has no defined
    // result for it.
    if (std::isnan(scaled))
        return 0;
    if (scaled >= kLimit)
        return static_cast<int64_t>(kLimit);
    if (scaled <= -kLimit)
        return -static_cast<int64_t>(kLimit);
    // Rounding matters because 2.01 * 1000 may come out just below 2010, and a plain cast would
    // then give 2009.
    return std::llround(scaled);
}

int64_t ReadMoney(const NET_PACK_PARSE& row, const char* key)
{
    double value = 0.0;
    row.GetDouble(key, &value);
    return ThousandthsOf(value);
}

int64_t ReadNumber(const NET_PACK_PARSE& row, const char* key)
{
    int64_t value = 0;
    row.GetInt64(key, &value);
    return value;
}

std::string ReadText(const NET_PACK_PARSE& row, const char* key)
{
    return FieldText(row, key);
}

std::string FormatDate(int64_t yyyymmdd)
{
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", static_cast<int>(yyyymmdd / 10000),
                  static_cast<int>(yyyymmdd / 100 % 100), static_cast<int>(yyyymmdd % 100));
    return text;
}

std::string FormatDateTime(int64_t value)
{
    char text[96];
    int n = 0;
    int64_t time = value;
    if (value > 999999) {
        // 20130506093015 splits into date 20130506 and time 93015, and the time prints as
        // 09:30:15.
        const int64_t date = value / 1000000;
        time = value % 1000000;
        n = std::snprintf(text, sizeof text, "%02d-%02d-%02d ", static_cast<int>(date / 10000),
                          static_cast<int>(date / 100 % 100), static_cast<int>(date % 100));
    }
    // n is the length of the date part with its blank, or 0 for a bare time, so the time is
    // appended or starts the text.
    std::snprintf(text + n, sizeof text - static_cast<size_t>(n), "%02d:%02d:%02d", static_cast<int>(time / 10000),
                  static_cast<int>(time / 100 % 100), static_cast<int>(time % 100));
    return text;
}

const std::string& BuyTextGbk()
{
    static const std::string text = platform::Utf8ToGbk("买入");
    return text;
}

const std::string& SellTextGbk()
{
    static const std::string text = platform::Utf8ToGbk("卖出");
    return text;
}

const std::string& BsTextOf(int64_t entrustBs)
{
    static const std::string undefined = platform::Utf8ToGbk("未定义");
    if (entrustBs == 1)
        return BuyTextGbk();
    if (entrustBs == 2)
        return SellTextGbk();
    return undefined;
}

platform::COLORREF DirectionColor(const std::string& directionGbk)
{
    if (directionGbk == BuyTextGbk())
        return kBuyRowColor;
    if (directionGbk == SellTextGbk())
        return kSellRowColor;
    return kPlainRowColor;
}

/*
 * Builds the binary bodies of quote requests byte by byte, reads the same layout back, and wraps a
 * body in a raw pack for sending. BodyWriter puts the tag and id first, so a body function only
 * appends its own fields in wire order. The readers use those fixed offsets to tell what a held
 * request asks for. A change of field order in a writer therefore needs the matching offset
 * changed in the readers. Date conversion and the code check are stateless helpers.
 */
#include "datamgr/QuoteRequests.h"


namespace {

class BodyWriter {
public:
    BodyWriter(RequestId id, uint8_t tag)
    {
        U8(tag);
        U32(static_cast<uint32_t>(id));
    }
    void U8(uint8_t v) { bytes_.push_back(static_cast<char>(v)); }
    void U16(uint16_t v)
    {
        U8(static_cast<uint8_t>(v & 0xFF));
        U8(static_cast<uint8_t>(v >> 8));
    }
    void U32(uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            U8(static_cast<uint8_t>((v >> (8 * i)) & 0xFF));
    }
    // 32-bit seconds, as the server reads them.
    void Time(time_t t) { U32(static_cast<uint32_t>(static_cast<int64_t>(t))); }
    // Pads or cuts to exactly 8 bytes, since the readers step by fixed offsets: "AB" becomes those
    // 2 characters and 6 zero bytes.
    void Code(std::string_view code)
    {
        const size_t n = code.size() < 8 ? code.size() : 8;
        bytes_.append(code.data(), n);
        bytes_.append(8 - n, '\0');
    }
    // Moves the bytes out, so a writer makes one body and is then finished.
    std::string Take() { return std::move(bytes_); }

private:
    std::string bytes_;
};

// The caller checks that 4 bytes exist from at on. The cast to unsigned char stops a byte such as
// 0x80 from being sign-extended over the higher bytes.
uint32_t ReadU32(std::string_view body, size_t at)
{
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v |= static_cast<uint32_t>(static_cast<unsigned char>(body[at + i])) << (8 * i);
    return v;
}

std::string ReadCode(std::string_view body, size_t at)
{
    if (body.size() < at + 8)
        return {};
    const std::string_view field = body.substr(at, 8);
    // Without a zero byte find returns npos, and substr then takes all 8 characters.
    const size_t zero = field.find('\0');
    return std::string(field.substr(0, zero));
}

} // namespace

time_t DateTimeToTime(int date, int time)
{
    std::tm tm{};
    // 20240315 splits into year 124 (counted from 1900), month 2 (counted from 0) and day 15; time
    // 93005 gives 9:30:05.
    tm.tm_year = date / 10000 - 1900;
    tm.tm_mon = date / 100 % 100 - 1;
    tm.tm_mday = date % 100;
    tm.tm_hour = time / 10000;
    tm.tm_min = time / 100 % 100;
    tm.tm_sec = time % 100;
    tm.tm_isdst = 0;
    return std::mktime(&tm);
}

// Either output may be null when the caller wants just the other.
bool TimeToDateTime(time_t seconds, int* date, int* time)
{
    std::tm tm{};
    if (localtime_r(&seconds, &tm) == nullptr)
        return false;
    if (date)
        *date = (tm.tm_year + 1900) * 10000 + (tm.tm_mon + 1) * 100 + tm.tm_mday;
    if (time)
        *time = tm.tm_hour * 10000 + tm.tm_min * 100 + tm.tm_sec;
    return true;
}

bool QuoteCodeIsValid(std::string_view code)
{
    if (code.empty() || code.size() > 8)
        return false;
    for (const char c : code) {
        const bool ok = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-' || c == '_';
        if (!ok)
            return false;
    }
    return true;
}

std::string TimeSyncBody(RequestId id, uint8_t tag) { return BodyWriter(id, tag).Take(); }

std::string MarketListBody(RequestId id, uint8_t tag) { return BodyWriter(id, tag).Take(); }

std::string CommoditiesBody(RequestId id, std::string_view market, uint8_t tag)
{
    BodyWriter w(id, tag);
    w.Code(market);
    return w.Take();
}

std::string CodeListBody(RequestId id, std::string_view market, const std::vector<std::string>& codes, uint8_t tag)
{
    BodyWriter w(id, tag);
    w.Code(market);
    w.U16(static_cast<uint16_t>(codes.size()));
    for (const auto& c : codes)
        w.Code(c);
    return w.Take();
}

std::string SessionsBody(RequestId id, std::string_view market, time_t time, const std::vector<std::string>& codes,
                         uint8_t tag)
{
    BodyWriter w(id, tag);
    w.Code(market);
    w.Time(time);
    w.U16(static_cast<uint16_t>(codes.size()));
    for (const auto& c : codes)
        w.Code(c);
    return w.Take();
}

std::string HistoryBody(RequestId id, std::string_view market, std::string_view commodity, time_t time, uint8_t tag)
{
    BodyWriter w(id, tag);
    w.Code(market);
    w.Code(commodity);
    w.Time(time);
    return w.Take();
}

RequestId BodyRequestId(std::string_view body)
{
    // The id follows the tag byte, hence offset 1; RequestIdCounter skips 0, so 0 can stand for
    // "no id".
    return body.size() < kRequestHeadSize ? 0 : static_cast<RequestId>(ReadU32(body, 1));
}

std::string BodyMarket(std::string_view body) { return ReadCode(body, 5); }

std::string BodyCommodity(std::string_view body) { return ReadCode(body, 13); }

std::vector<std::string> BodyCodes(int command, std::string_view body)
{
    size_t countAt = 0;
    if (command == QC_BASE_PRICES || command == QC_QUOTES)
        countAt = 13;
    else if (command == QC_SESSIONS)
        countAt = 17;
    else
        return {};
    if (body.size() < countAt + 2)
        return {};
    const size_t n = static_cast<unsigned char>(body[countAt]) | static_cast<size_t>(static_cast<unsigned char>(body[countAt + 1])) << 8;
    std::vector<std::string> codes;
    // Stops at the smaller of the stated count and what the body holds: a 31-byte 289 body with a
    // count of 5 yields 2 codes, as 15 + 8 * 2 = 31.
    for (size_t k = 0; k < n && countAt + 2 + 8 * (k + 1) <= body.size(); ++k)
        codes.push_back(ReadCode(body, countAt + 2 + 8 * k));
    return codes;
}

std::unique_ptr<INTER_PACK_NET_SEND> MakeQuoteRequestPack(int command, std::string_view body, uint8_t tag)
{
    auto message = std::make_unique<INTER_PACK_NET_SEND>();
    message->pack = std::make_unique<NET_PACK>();
    message->pack->objectId = kQuoteObjectId;
    message->pack->serviceKind = kQuoteServiceKind;
    message->pack->command = command;
    message->pack->flag = tag;
    message->pack->SetData(body.data(), static_cast<unsigned>(body.size()));
    return message;
}

// The view points into the message's pack, so it must not outlive it.
std::string_view PackBody(const INTER_PACK_NET_SEND& message)
{
    if (!message.pack || message.pack->Data() == nullptr)
        return {};
    return {reinterpret_cast<const char*>(message.pack->Data()), message.pack->Length()};
}

#include "protocol/ValueText.h"

#include "platform/NumberText.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace protocol {
namespace {

template <typename Int>
char* WriteInt(char* buf, Int value)
{
    char* end = std::to_chars(buf, buf + kTextBufferSize - 1, value).ptr;
    *end = 0;
    return end;
}

} // namespace

char* WriteSigned(char* buf, int32_t value) { return WriteInt(buf, value); }
char* WriteUnsigned(char* buf, uint32_t value) { return WriteInt(buf, value); }

std::string SignedText(int32_t value)
{
    char buf[kTextBufferSize];
    return std::string(buf, WriteSigned(buf, value));
}

std::string UnsignedText(uint32_t value)
{
    char buf[kTextBufferSize];
    return std::string(buf, WriteUnsigned(buf, value));
}

char* WritePrice(char* buf, float x)
{
    static constexpr char kZero[] = "0.00";
    const double scaled = (static_cast<double>(x) + 0.0001) * 100.0;
    if (!std::isfinite(scaled)) {
        std::memcpy(buf, kZero, sizeof kZero);
        return buf + sizeof kZero - 1;
    }
    char* p = buf;
    if (std::fabs(scaled) >= 4.0e18) {
        // Past what an int64 holds the double is an integer already.
        p = std::to_chars(buf, buf + kTextBufferSize - 1, scaled / 100.0, std::chars_format::fixed, 2).ptr;
        *p = 0;
        return p;
    }
    // The conversion truncates toward zero; the hundredths then print exactly.
    const auto cents = static_cast<int64_t>(scaled);
    if (cents == 0) {
        std::memcpy(buf, kZero, sizeof kZero);
        return buf + sizeof kZero - 1;
    }
    const bool negative = cents < 0;
    const uint64_t u = negative ? 0 - static_cast<uint64_t>(cents) : static_cast<uint64_t>(cents);
    if (negative)
        *p++ = '-';
    p = std::to_chars(p, buf + kTextBufferSize - 4, u / 100).ptr;
    *p++ = '.';
    *p++ = static_cast<char>('0' + (u % 100) / 10);
    *p++ = static_cast<char>('0' + u % 10);
    *p = 0;
    return p;
}

std::string PriceText(float x)
{
    char buf[kTextBufferSize];
    return std::string(buf, WritePrice(buf, x));
}

std::string FloatText(float x) { return platform::FormatDouble(static_cast<double>(x)); }

std::string AverageText(float money, float volume)
{
    if (volume == 0.0f)
        return "0";
    return PriceText(money / volume);
}

bool LocalCalendar(int32_t timeValue, std::tm* out)
{
    if (timeValue < 0)
        return false;
    const std::time_t t = timeValue;
    return localtime_r(&t, out) != nullptr;
}

uint32_t DateNumber(const std::tm& t)
{
    return static_cast<uint32_t>((t.tm_year + 1900) * 10000 + (t.tm_mon + 1) * 100 + t.tm_mday);
}

uint32_t TimeNumber(const std::tm& t) { return static_cast<uint32_t>(t.tm_hour * 10000 + t.tm_min * 100 + t.tm_sec); }

DateTimeText LocalDateTimeText(int32_t timeValue)
{
    std::tm t{};
    if (!LocalCalendar(timeValue, &t))
        return {"0", "0"};
    return {UnsignedText(DateNumber(t)), UnsignedText(TimeNumber(t))};
}

std::string LocalYearText(int32_t timeValue)
{
    std::tm t{};
    if (!LocalCalendar(timeValue, &t))
        return "0";
    return UnsignedText(static_cast<uint32_t>(t.tm_year + 1900));
}

} // namespace protocol

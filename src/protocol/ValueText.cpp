#include "protocol/ValueText.h"

#include "platform/NumberText.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace protocol {
namespace {

// "00" to "99".
constexpr char kPairs[] = "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
                          "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
                          "8081828384858687888990919293949596979899";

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
    uint64_t u = negative ? 0 - static_cast<uint64_t>(cents) : static_cast<uint64_t>(cents);
    if (negative)
        *p++ = '-';
    // Digits from the right, two at a time, into a scratch the size of any
    // int64: this runs for nearly every value of a quote answer.
    char digits[24];
    char* d = digits + sizeof digits;
    d -= 2;
    std::memcpy(d, kPairs + 2 * (u % 100), 2);
    *--d = '.';
    u /= 100;
    while (u >= 100) {
        d -= 2;
        std::memcpy(d, kPairs + 2 * (u % 100), 2);
        u /= 100;
    }
    if (u >= 10) {
        d -= 2;
        std::memcpy(d, kPairs + 2 * u, 2);
    } else {
        *--d = static_cast<char>('0' + u);
    }
    const size_t n = static_cast<size_t>(digits + sizeof digits - d);
    std::memcpy(p, d, n);
    p += n;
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

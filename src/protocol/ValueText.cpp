/*
 * Turns the numbers and time values of decoded records into text. The Write functions fill a
 * caller's buffer, terminate it and return the end of the text; the integer and price string
 * versions run them on a stack buffer and copy the result. Date and time texts pass through
 * LocalCalendar first, which refuses what it cannot convert, and then pack the calendar fields
 * into one decimal number.
 */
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

// Entry n is 10 to the power n, so a value that reaches entry n has more than n digits.
constexpr uint64_t kPowersOfTen[] = {1,
                                     10,
                                     100,
                                     1000,
                                     10000,
                                     100000,
                                     1000000,
                                     10000000,
                                     100000000,
                                     1000000000,
                                     10000000000,
                                     100000000000,
                                     1000000000000,
                                     10000000000000,
                                     100000000000000,
                                     1000000000000000,
                                     10000000000000000,
                                     100000000000000000,
                                     1000000000000000000};

template <typename Int>
char* WriteInt(char* buf, Int value)
{
    // to_chars writes no terminator, so one byte is held back for it. A 32-bit value needs at most
    // 11 characters, sign included, so the error code can be ignored.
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
    // The small addition lifts floats stored just under their decimal value: 0.29f is about
    // 0.28999999 and would truncate to 28 hundredths, but scales to 29.01 here and gives 29.
    // Working in double keeps even the largest float finite.
    const double scaled = (static_cast<double>(x) + 0.0001) * 100.0;
    // NaN and infinities must leave before the cast to int64_t, which is undefined for them.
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
    // Tested after the truncation, so a small negative such as -0.005, scaled to -0.49, prints
    // without a sign.
    if (cents == 0) {
        std::memcpy(buf, kZero, sizeof kZero);
        return buf + sizeof kZero - 1;
    }
    const bool negative = cents < 0;
    const uint64_t u = negative ? 0 - static_cast<uint64_t>(cents) : static_cast<uint64_t>(cents);
    if (negative)
        *p++ = '-';
    // This runs for nearly every value of a quote answer: the length first,
    // then the digits from the right, two at a time, straight into place.
    uint64_t whole = u / 100;
    int digits = 1;
    while (digits < 19 && whole >= kPowersOfTen[digits])
        ++digits;
    // For 1234567 hundredths whole is 12345 and digits is 5: "67" goes behind the point, then "45"
    // and "23" in front of it, and the lone 1 last.
    char* q = p + digits;
    q[0] = '.';
    std::memcpy(q + 1, kPairs + 2 * (u % 100), 2);
    q[3] = 0;
    char* const end = q + 3;
    while (whole >= 100) {
        q -= 2;
        std::memcpy(q, kPairs + 2 * (whole % 100), 2);
        whole /= 100;
    }
    if (whole >= 10) {
        q -= 2;
        std::memcpy(q, kPairs + 2 * whole, 2);
    } else {
        *--q = static_cast<char>('0' + whole);
    }
    return end;
}

std::string PriceText(float x)
{
    char buf[kTextBufferSize];
    return std::string(buf, WritePrice(buf, x));
}

std::string FloatText(float x) { return platform::FormatDouble(static_cast<double>(x)); }

std::string AverageText(float money, float volume)
{
    // Keeps the division from yielding an infinity or NaN, which would print as "0.00" instead.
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
    // tm_year counts from 1900 and tm_mon from 0: 5 March 2024 is held as 124, 2, 5 and gives
    // 20240305.
    return static_cast<uint32_t>((t.tm_year + 1900) * 10000 + (t.tm_mon + 1) * 100 + t.tm_mday);
}

uint32_t TimeNumber(const std::tm& t) { return static_cast<uint32_t>(t.tm_hour * 10000 + t.tm_min * 100 + t.tm_sec); }

DateTimeText LocalDateTimeText(int32_t timeValue)
{
    std::tm t{};
    // An accepted midnight also has the time "0", so the date is what tells a refusal apart.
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

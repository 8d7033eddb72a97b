#include "protocol/ValueText.h"

#include "platform/NumberText.h"

#include <charconv>
#include <cmath>

namespace protocol {
namespace {

template <typename Int>
std::string IntText(Int value)
{
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, r.ptr);
}

} // namespace

std::string SignedText(int32_t value) { return IntText(value); }
std::string UnsignedText(uint32_t value) { return IntText(value); }

std::string PriceText(float x)
{
    const double scaled = (static_cast<double>(x) + 0.0001) * 100.0;
    if (!std::isfinite(scaled))
        return "0.00";
    const double whole = std::trunc(scaled);
    char buf[64];
    // Below 2^62 the hundredths fit an int64 and print exactly; above it the
    // double is an integer already and prints as it is.
    if (std::fabs(whole) < 4.0e18) {
        const auto cents = static_cast<int64_t>(whole);
        if (cents == 0)
            return "0.00";
        const bool negative = cents < 0;
        const uint64_t u = negative ? 0 - static_cast<uint64_t>(cents) : static_cast<uint64_t>(cents);
        char* p = buf;
        if (negative)
            *p++ = '-';
        p = std::to_chars(p, buf + sizeof buf - 3, u / 100).ptr;
        *p++ = '.';
        *p++ = static_cast<char>('0' + (u % 100) / 10);
        *p++ = static_cast<char>('0' + u % 10);
        return std::string(buf, p);
    }
    const auto r = std::to_chars(buf, buf + sizeof buf, whole / 100.0, std::chars_format::fixed, 2);
    return std::string(buf, r.ptr);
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

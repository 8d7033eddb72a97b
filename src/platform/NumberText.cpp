/*
 * Turns numbers into text and back with std::to_chars and std::from_chars, which ignore the
 * locale. The integer parsers share one template that accumulates digits by hand and clamps at the
 * limits of its type. ParseDouble strips blanks and the sign itself, then leaves the digits to
 * from_chars.
 */
#include "platform/NumberText.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <limits>

namespace platform {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

std::string_view SkipBlanks(std::string_view t)
{
    size_t i = 0;
    while (i < t.size() && IsBlank(t[i]))
        ++i;
    return t.substr(i);
}

template <typename Int>
Int ParseSaturating(std::string_view text)
{
    std::string_view t = SkipBlanks(text);
    bool negative = false;
    if (!t.empty() && (t[0] == '+' || t[0] == '-')) {
        negative = t[0] == '-';
        t.remove_prefix(1);
    }
    // Accumulate toward the sign so INT_MIN itself parses exactly.
    Int value = 0;
    for (char c : t) {
        if (c < '0' || c > '9')
            break;
        const int d = c - '0';
        if (negative) {
            // The bound is tested before multiplying, because signed overflow is undefined. For
            // int with value -214748364, digit 8 gives the bound -214748364, so the step goes
            // ahead and yields exactly -2147483648; digit 9 gives -214748363, and the result
            // clamps.
            if (value < (std::numeric_limits<Int>::min() + d) / 10)
                return std::numeric_limits<Int>::min();
            value = static_cast<Int>(value * 10 - d);
        } else {
            if (value > (std::numeric_limits<Int>::max() - d) / 10)
                return std::numeric_limits<Int>::max();
            value = static_cast<Int>(value * 10 + d);
        }
    }
    return value;
}

} // namespace

std::string FormatInt(int64_t value)
{
    // The longest 64-bit values take 20 characters, sign included, so the conversion cannot run
    // out of room and its error code needs no check.
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, r.ptr);
}

std::string FormatUInt(uint64_t value)
{
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, r.ptr);
}

std::string FormatDouble(double value)
{
    if (std::isnan(value))
        return std::signbit(value) ? "-nan" : "nan";
    if (std::isinf(value))
        return value < 0 ? "-inf" : "inf";
    char buf[64];
    // Precision 6 counts significant digits, not decimals: 1234567.0 becomes 1.23457e+06.
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 6);
    return std::string(buf, r.ptr);
}

std::string FormatFixed(double value, int decimals)
{
    if (!std::isfinite(value))
        return FormatDouble(value);
    // The largest doubles have 309 integer digits, so with a sign and a point 89 decimals still
    // fit. Text that outgrows the buffer makes to_chars report an error, and the result is "0".
    char buf[400];
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
    if (r.ec != std::errc())
        return "0";
    return std::string(buf, r.ptr);
}

int ParseInt(std::string_view text) { return ParseSaturating<int>(text); }

int64_t ParseInt64(std::string_view text) { return ParseSaturating<int64_t>(text); }

double ParseDouble(std::string_view text)
{
    std::string_view t = SkipBlanks(text);
    bool negative = false;
    // from_chars rejects a leading '+' but accepts a '-', so one sign is taken here and a second
    // is refused below; otherwise "+-5" would parse as -5.
    if (!t.empty() && (t[0] == '+' || t[0] == '-')) {
        negative = t[0] == '-';
        t.remove_prefix(1);
    }
    if (!t.empty() && (t[0] == '+' || t[0] == '-'))
        return 0.0; // a second sign is not a number
    double value = 0.0;
    const auto r = std::from_chars(t.data(), t.data() + t.size(), value, std::chars_format::general);
    if (r.ec == std::errc::result_out_of_range) {
        // from_chars leaves value alone on range errors; atof gives +-HUGE_VAL or 0.
        value = 0.0;
        for (const char* p = t.data(); p < r.ptr; ++p)
            if (*p == 'e' || *p == 'E') {
                value = (ParseInt(std::string_view(p + 1, static_cast<size_t>(r.ptr - p - 1))) > 0) ? HUGE_VAL : 0.0;
                break;
            }
    } else if (r.ec != std::errc()) {
        return 0.0;
    }
    return negative ? -value : value;
}

} // namespace platform

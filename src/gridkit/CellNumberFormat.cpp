/*
 * Turns a double into the text of a number cell: a locale-free fixed form is made first, then its
 * sign, grouping and decimal point are rewritten from the caller's locale when grouping is on.
 */
#include "gridkit/CellNumberFormat.h"

#include <charconv>
#include <cmath>

namespace gridkit {
namespace {

std::string PlainFixed(double value, int decimals)
{
    // At most 309 integer digits, a sign, a point and the caller's cap of 40 decimals fit in 400
    // characters.
    char buf[400];
    const auto r = decimals < 0
        ? std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed)
        : std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
    if (r.ec != std::errc())
        return "0";
    return std::string(buf, r.ptr);
}

bool AllZeroDigits(const std::string& s)
{
    for (char c : s)
        if (c >= '1' && c <= '9')
            return false;
    return true;
}

} // namespace

std::string FormatCellNumber(double value, int decimals, bool grouped, const NumberLocale& locale)
{
    if (std::isnan(value))
        return "nan";
    if (std::isinf(value))
        return value < 0 ? "-inf" : "inf";
    if (decimals > 40)
        decimals = 40;
    std::string plain = PlainFixed(value, decimals);
    bool negative = !plain.empty() && plain[0] == '-';
    if (negative)
        plain.erase(0, 1);
    // Rounding may leave only zeros: -0.004 with 2 decimals gives "-0.00", shown as "0.00".
    if (AllZeroDigits(plain))
        negative = false;
    if (!grouped)
        return negative ? "-" + plain : plain;

    const size_t dot = plain.find('.');
    const std::string intPart = plain.substr(0, dot);
    std::string out;
    const int g = locale.groupSize > 0 ? locale.groupSize : 3;
    // Separators go where a multiple of g digits remains: "1234567" with g 3 gives "1,234,567".
    for (size_t i = 0; i < intPart.size(); ++i) {
        if (i > 0 && (intPart.size() - i) % static_cast<size_t>(g) == 0)
            out += locale.groupSeparator;
        out += intPart[i];
    }
    if (dot != std::string::npos)
        out += locale.decimalPoint + plain.substr(dot + 1);
    return negative ? locale.negativeSign + out : out;
}

} // namespace gridkit

#pragma once
// Number text for the wire and files: never follows the user's locale (Qt sets
// one). Parsing follows the C library's atoi/atof reading rules (leading blanks
// skipped, stops at the first character that is not part of the number, no
// digits gives 0) but saturates instead of overflowing, as the original
// platform's atoi did.
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

std::string FormatInt(int64_t value);
std::string FormatUInt(uint64_t value);
// As a default-formatted text stream prints a double: %g with 6 significant digits.
std::string FormatDouble(double value);
// Fixed notation with the given number of decimals (rounded), "C" locale.
std::string FormatFixed(double value, int decimals);

int ParseInt(std::string_view text);       // INT_MAX / INT_MIN on overflow
int64_t ParseInt64(std::string_view text); // INT64_MAX / INT64_MIN on overflow
double ParseDouble(std::string_view text); // 0 when no number

} // namespace platform

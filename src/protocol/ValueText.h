#pragma once
// The value texts of decoded records. All of them are produced without
// looking at the user's locale.
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>

namespace protocol {

std::string SignedText(int32_t value);
std::string UnsignedText(uint32_t value);

// x truncated (not rounded) to hundredths after adding 0.0001, printed with
// two decimals: 12.345 -> "12.34", 0.999999 -> "1.00". The truncation goes
// through 64-bit integers, so large prices do not wrap; zero is never "-0.00";
// NaN and infinities give "0.00".
std::string PriceText(float x);
// As a text stream prints the float by default (six significant digits).
std::string FloatText(float x);
// money / volume as price text, or "0" when the volume is 0.
std::string AverageText(float money, float volume);

// The same texts written into a caller's buffer of at least kTextBufferSize
// bytes, zero-terminated; they return the end of the text. The decoders use
// these to fill records without building a string per value.
constexpr size_t kTextBufferSize = 64;
char* WriteSigned(char* buf, int32_t value);
char* WriteUnsigned(char* buf, uint32_t value);
char* WritePrice(char* buf, float x);

// Local date and time of a 32-bit time value (seconds since 1970, UTC).
// Negative values are refused explicitly (the original platform refused them,
// glibc would not), as is anything the C library cannot convert.
bool LocalCalendar(int32_t timeValue, std::tm* out);
struct DateTimeText {
    std::string date; // yyyymmdd, or "0" when refused
    std::string time; // hhmmss without leading zeros, or "0" when refused
};
DateTimeText LocalDateTimeText(int32_t timeValue);
// The local calendar year, or "0" when refused.
std::string LocalYearText(int32_t timeValue);

uint32_t DateNumber(const std::tm& t); // year * 10000 + month * 100 + day
uint32_t TimeNumber(const std::tm& t); // hour * 10000 + minute * 100 + second

} // namespace protocol

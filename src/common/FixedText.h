#pragma once
// Fixed-width text fields of records and messages (codes of 8 or 9 bytes,
// names of 32 or 33, the fields of a market entry). A field holds its text
// up to the first zero byte; a field filled to its width carries no
// terminator, so every read is bounded by the width and never runs past it.
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

// The text of a field of `width` bytes: up to its first zero byte, or all
// `width` bytes when there is none.
inline std::string ReadFixedText(const char* field, size_t width)
{
    if (field == nullptr)
        return {};
    const void* zero = std::memchr(field, 0, width);
    const size_t n = zero ? static_cast<size_t>(static_cast<const char*>(zero) - field) : width;
    return std::string(field, n);
}

template <size_t N>
std::string ReadFixedText(const char (&field)[N])
{
    return ReadFixedText(field, N);
}

// Writes at most maxChars bytes of text into a field of `width` bytes and
// zero-fills the rest. maxChars = width - 1 keeps a terminator (codes);
// maxChars = width allows a field filled without one.
inline void WriteFixedText(char* field, size_t width, std::string_view text, size_t maxChars)
{
    if (field == nullptr || width == 0)
        return;
    if (maxChars > width)
        maxChars = width;
    const size_t n = text.size() < maxChars ? text.size() : maxChars;
    std::memmove(field, text.data(), n);
    std::memset(field + n, 0, width - n);
}

// The common case: a terminated field of N bytes holds at most N - 1 characters.
template <size_t N>
void WriteFixedText(char (&field)[N], std::string_view text)
{
    WriteFixedText(field, N, text, N - 1);
}

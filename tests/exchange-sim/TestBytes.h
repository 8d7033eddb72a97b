/*
 * Reads numbers and text straight from the bytes of an answer, with memcpy so that an offset need
 * not be aligned. The caller must make sure that the bytes read lie within the body.
 */
#pragma once
// Little-endian reads at fixed offsets of an answer body.
#include <cstdint>
#include <cstring>
#include <string>

namespace simtest {

inline uint32_t U32(const std::string& b, size_t at)
{
    uint32_t v = 0;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}
inline uint16_t U16(const std::string& b, size_t at)
{
    uint16_t v = 0;
    std::memcpy(&v, b.data() + at, 2);
    return v;
}
inline float F32(const std::string& b, size_t at)
{
    float v = 0;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}
inline std::string Text(const std::string& b, size_t at, size_t width)
{
    std::string s = b.substr(at, width);
    // With no zero byte, find returns npos and the full width is kept.
    return s.substr(0, s.find('\0'));
}

} // namespace simtest

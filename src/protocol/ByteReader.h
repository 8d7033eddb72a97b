#pragma once
// Bounds-checked little-endian reads over a received body. Every binary
// decoder reads through it: a read that does not lie wholly inside the body
// gives 0 (or empty text) instead of touching memory behind it. Decoders check
// Has() for their header and items first, so the zero never reaches a record.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace protocol {

class ByteReader {
public:
    ByteReader(const unsigned char* data, size_t size) : data_(data), size_(data ? size : 0) {}

    size_t Size() const { return size_; }
    const unsigned char* Data() const { return data_; }

    // True when [offset, offset + count) lies inside the body; no overflow.
    bool Has(size_t offset, size_t count) const { return offset <= size_ && count <= size_ - offset; }

    uint8_t U8(size_t off) const { return Has(off, 1) ? data_[off] : 0; }
    int8_t I8(size_t off) const { return static_cast<int8_t>(U8(off)); }
    uint16_t U16(size_t off) const
    {
        if (!Has(off, 2))
            return 0;
        return static_cast<uint16_t>(data_[off] | (data_[off + 1] << 8));
    }
    uint32_t U32(size_t off) const
    {
        if (!Has(off, 4))
            return 0;
        return static_cast<uint32_t>(data_[off]) | (static_cast<uint32_t>(data_[off + 1]) << 8) |
               (static_cast<uint32_t>(data_[off + 2]) << 16) | (static_cast<uint32_t>(data_[off + 3]) << 24);
    }
    int32_t I32(size_t off) const { return static_cast<int32_t>(U32(off)); }
    float F32(size_t off) const
    {
        const uint32_t bits = U32(off);
        float f;
        std::memcpy(&f, &bits, sizeof f);
        return f;
    }

    // A zero-terminated text field of the given width: up to its first zero
    // byte or its full width, clamped to the bytes present.
    std::string Text(size_t off, size_t width) const { return std::string(TextView(off, width)); }
    // The same text where it lies in the body.
    std::string_view TextView(size_t off, size_t width) const
    {
        if (off >= size_)
            return std::string_view();
        if (width > size_ - off)
            width = size_ - off;
        const auto* p = reinterpret_cast<const char*>(data_ + off);
        const void* zero = std::memchr(p, 0, width);
        return std::string_view(p, zero ? static_cast<size_t>(static_cast<const char*>(zero) - p) : width);
    }

private:
    const unsigned char* data_;
    size_t size_;
};

} // namespace protocol

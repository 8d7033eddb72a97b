#pragma once
// Builds packed little-endian bodies.
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace exsim {

class ByteWriter {
public:
    void U8(uint8_t v) { out_.push_back(static_cast<char>(v)); }
    void I8(int8_t v) { U8(static_cast<uint8_t>(v)); }
    void U16(uint16_t v) { Raw(&v, 2); }
    void U32(uint32_t v) { Raw(&v, 4); }
    void I32(int32_t v) { Raw(&v, 4); }
    void F32(float v) { Raw(&v, 4); }
    // Exactly width bytes: the text cut to width, zero-filled.
    void Text(std::string_view text, size_t width)
    {
        const size_t n = text.size() < width ? text.size() : width;
        out_.append(text.data(), n);
        out_.append(width - n, '\0');
    }
    void Bytes(std::string_view bytes) { out_.append(bytes); }
    // Overwrites 4 bytes at an earlier offset (counts known only at the end).
    void PatchU16(size_t at, uint16_t v) { std::memcpy(out_.data() + at, &v, 2); }
    void PatchU32(size_t at, uint32_t v) { std::memcpy(out_.data() + at, &v, 4); }

    size_t Size() const { return out_.size(); }
    std::string& Str() { return out_; }
    std::string Take() { return std::move(out_); }

private:
    void Raw(const void* p, size_t n) { out_.append(static_cast<const char*>(p), n); }
    std::string out_;
};

// Bounded reads of a request body; a read past the end fails and leaves the value alone.
class ByteReader {
public:
    explicit ByteReader(std::string_view bytes) : in_(bytes) {}
    bool U8(uint8_t* v) { return Raw(v, 1); }
    bool U16(uint16_t* v) { return Raw(v, 2); }
    bool U32(uint32_t* v) { return Raw(v, 4); }
    // A fixed-width text, cut at its first zero byte.
    bool Text(size_t width, std::string* out)
    {
        if (in_.size() - pos_ < width)
            return false;
        const std::string_view field = in_.substr(pos_, width);
        const size_t nul = field.find('\0');
        out->assign(field.substr(0, nul));
        pos_ += width;
        return true;
    }
    size_t Remaining() const { return in_.size() - pos_; }

private:
    bool Raw(void* v, size_t n)
    {
        if (in_.size() - pos_ < n)
            return false;
        std::memcpy(v, in_.data() + pos_, n);
        pos_ += n;
        return true;
    }
    std::string_view in_;
    size_t pos_ = 0;
};

} // namespace exsim

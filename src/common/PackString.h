#pragma once
// An owned zero-terminated text of a message: null when unset or empty
// (INTER_PACK::SetString never stores an empty text), or an "allocated empty"
// string where a message's defaults ask for one. Messages carry passwords and
// signature texts, so the bytes are wiped whenever the text is freed.
#include <cstddef>
#include <memory>
#include <string>

class PackString {
public:
    PackString() = default;
    ~PackString() { Reset(); }
    PackString(const PackString&) = delete;
    PackString& operator=(const PackString&) = delete;

    // An allocated empty string (not null).
    static PackString AllocatedEmpty();
    PackString(PackString&& other) noexcept : text_(std::move(other.text_)), length_(other.length_)
    {
        other.length_ = 0;
    }

    // Null when unset.
    const char* Get() const { return text_.get(); }
    bool IsNull() const { return text_ == nullptr; }
    size_t Length() const { return length_; }
    // The text, "" when null.
    std::string Str() const { return text_ ? std::string(text_.get(), length_) : std::string(); }

    // Replaces the text by a copy of n bytes (a terminator is added). Safe
    // when text points into this string's own buffer.
    void Assign(const char* text, size_t n);
    // Wipes and frees the text; null afterwards.
    void Reset();

private:
    std::unique_ptr<char[]> text_;
    size_t length_ = 0;
};

/*
 * Implements the owned text of messages and the helpers that set and read it. A PackString is
 * either null or a zero-terminated buffer, and replacing or resetting it wipes the old one.
 */
#include "common/InterPack.h"

#include "common/NetPack.h"
#include "platform/SecureWipe.h"

#include <cstring>

PackString PackString::AllocatedEmpty()
{
    PackString s;
    // Gives a one-byte buffer holding just the terminator, unlike the null state that Reset
    // leaves.
    s.Assign("", 0);
    return s;
}

void PackString::Assign(const char* text, size_t n)
{
    // Copy first: text may point into the buffer about to be freed.
    auto copy = std::make_unique<char[]>(n + 1);
    if (n > 0)
        std::memcpy(copy.get(), text, n);
    copy[n] = 0;
    Reset();
    text_ = std::move(copy);
    length_ = n;
}

void PackString::Reset()
{
    // The extra byte is the terminator.
    if (text_)
        platform::SecureWipe(text_.get(), length_ + 1);
    text_.reset();
    length_ = 0;
}

void INTER_PACK::SetString(PackString& member, const char* text)
{
    if (text == nullptr)
        return;
    // The text must be zero-terminated.
    const size_t n = std::strlen(text);
    if (n == 0)
        member.Reset();
    else
        member.Assign(text, n);
}

void INTER_PACK::CopyString(const char* source, char* out, unsigned* len)
{
    if (len == nullptr)
        return;
    if (source == nullptr || out == nullptr) {
        *len = 0;
        return;
    }
    CopyBounded(source, std::strlen(source), out, len);
}

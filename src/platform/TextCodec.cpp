#include "platform/TextCodec.h"

#include <cerrno>
#include <iconv.h>

namespace platform {
namespace {

// One iconv conversion descriptor per call: cheap enough for display text and
// free of shared state between threads.
class Iconv {
public:
    Iconv(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Iconv()
    {
        if (ok())
            iconv_close(cd_);
    }
    Iconv(const Iconv&) = delete;
    Iconv& operator=(const Iconv&) = delete;
    bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
    iconv_t get() const { return cd_; }

private:
    iconv_t cd_;
};

std::string Convert(const char* to, const char* from, std::string_view in, std::string_view replacement,
                    bool skipContinuation)
{
    std::string out;
    Iconv cd(to, from);
    if (!cd.ok()) {
        // No converter: keep ASCII, replace everything else.
        for (char c : in)
            out += (static_cast<unsigned char>(c) < 0x80) ? std::string(1, c) : std::string(replacement);
        return out;
    }
    out.reserve(in.size() * 2 + 8);
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size();
    char buf[1024];
    while (srcLeft > 0) {
        char* dst = buf;
        size_t dstLeft = sizeof buf;
        const size_t r = iconv(cd.get(), &src, &srcLeft, &dst, &dstLeft);
        out.append(buf, static_cast<size_t>(dst - buf));
        if (r != static_cast<size_t>(-1))
            continue;
        if (errno == E2BIG)
            continue;
        // EILSEQ or EINVAL (truncated sequence): replace one byte and go on.
        out.append(replacement);
        ++src;
        --srcLeft;
        if (skipContinuation) // one replacement per unrepresentable UTF-8 character
            while (srcLeft > 0 && (static_cast<unsigned char>(*src) & 0xC0) == 0x80) {
                ++src;
                --srcLeft;
            }
        iconv(cd.get(), nullptr, nullptr, nullptr, nullptr);
    }
    char* dst = buf;
    size_t dstLeft = sizeof buf;
    iconv(cd.get(), nullptr, nullptr, &dst, &dstLeft);
    out.append(buf, static_cast<size_t>(dst - buf));
    return out;
}

} // namespace

std::string GbkToUtf8(std::string_view gbk) { return Convert("UTF-8", "GBK", gbk, "\xEF\xBF\xBD", false); }

std::string Utf8ToGbk(std::string_view utf8) { return Convert("GBK", "UTF-8", utf8, "?", true); }

} // namespace platform

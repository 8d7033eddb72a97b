#pragma once
// GBK (code page 936) <-> UTF-8. Records and the wire keep GBK bytes; text is
// converted once, at the display boundary or where a file asks for it.
// Invalid input never fails: each undecodable byte becomes U+FFFD (to UTF-8)
// or '?' (to GBK).
#include <string>
#include <string_view>

namespace platform {

std::string GbkToUtf8(std::string_view gbk);
std::string Utf8ToGbk(std::string_view utf8);

} // namespace platform

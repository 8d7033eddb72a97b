#pragma once
// GBK bytes <-> QString, at the Qt boundary only.
#include "platform/TextCodec.h"

#include <QString>

#include <string>
#include <string_view>

namespace platform {

inline QString FromGbk(std::string_view gbk)
{
    const std::string utf8 = GbkToUtf8(gbk);
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

inline std::string ToGbk(const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    return Utf8ToGbk(std::string_view(utf8.constData(), static_cast<size_t>(utf8.size())));
}

} // namespace platform

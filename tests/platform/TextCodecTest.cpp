#include "platform/TextCodec.h"

#include <gtest/gtest.h>

using namespace platform;

TEST(TextCodec, GbkRoundTrip)
{
    const std::string utf8 = "\xE6\x8F\x90\xE7\xA4\xBA abc"; // "提示 abc"
    const std::string gbk = Utf8ToGbk(utf8);
    EXPECT_EQ(gbk, "\xCC\xE1\xCA\xBE abc");
    EXPECT_EQ(GbkToUtf8(gbk), utf8);
}

TEST(TextCodec, InvalidInputIsReplacedNotFatal)
{
    // A lone lead byte at the end and an invalid pair in the middle.
    EXPECT_EQ(GbkToUtf8("a\xFF" "b\x81"), "a\xEF\xBF\xBD" "b\xEF\xBF\xBD");
    // A character GBK cannot hold (an emoji) becomes one '?'.
    EXPECT_EQ(Utf8ToGbk("x\xF0\x9F\x98\x80y"), "x?y");
    EXPECT_EQ(GbkToUtf8(""), "");
}

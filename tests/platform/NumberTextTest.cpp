/*
 * Checks that numbers are read as atoi and atof read them, but with integers held at the limits of
 * their type, and that numbers are written the same under any locale. The parsing tests compare
 * text with values; the last test switches the process to a comma-decimal locale and must put the
 * old one back.
 */
#include "platform/NumberText.h"

#include <gtest/gtest.h>

#include <climits>
#include <clocale>
#include <cstdint>

using namespace platform;

TEST(NumberText, ParseIntFollowsAtoiAndSaturates)
{
    // Reading stops at the first character that does not fit, and text without a leading number
    // gives 0: "12.9" gives 12, and "- 3" gives 0 because a blank follows the sign.
    struct Case { const char* text; int want; } cases[] = {
        {"0", 0}, {"  42", 42}, {"\t-17xyz", -17}, {"+5", 5}, {"", 0}, {"abc", 0},
        {"12.9", 12}, {"- 3", 0}, {"2147483647", INT_MAX}, {"2147483648", INT_MAX},
        {"99999999999999999999", INT_MAX}, {"-2147483648", INT_MIN}, {"-2147483649", INT_MIN},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseInt(c.text), c.want) << c.text;
}

TEST(NumberText, ParseInt64Saturates)
{
    EXPECT_EQ(ParseInt64("9223372036854775807"), INT64_MAX);
    EXPECT_EQ(ParseInt64("9223372036854775808"), INT64_MAX);
    EXPECT_EQ(ParseInt64("-9223372036854775809"), INT64_MIN);
    EXPECT_EQ(ParseInt64(" 123456789012"), 123456789012LL);
}

TEST(NumberText, ParseDoubleFollowsAtof)
{
    EXPECT_DOUBLE_EQ(ParseDouble("12.5"), 12.5);
    EXPECT_DOUBLE_EQ(ParseDouble("  -0.25kg"), -0.25);
    EXPECT_DOUBLE_EQ(ParseDouble("+3e2"), 300.0);
    EXPECT_DOUBLE_EQ(ParseDouble("x1"), 0.0);
    EXPECT_DOUBLE_EQ(ParseDouble(""), 0.0);
    EXPECT_DOUBLE_EQ(ParseDouble("1,5"), 1.0); // a comma never counts as a decimal point
}

TEST(NumberText, FormattingIsLocaleFree)
{
    // Under a comma-decimal locale the wire text must not change.
    const char* old = std::setlocale(LC_ALL, nullptr);
    // Copied because a later setlocale call may overwrite the returned string.
    const std::string saved = old ? old : "C";
    const bool haveGerman = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
    EXPECT_EQ(FormatDouble(12.345), "12.345");
    // FormatDouble keeps six significant digits: the sum is slightly above 0.3 and prints as 0.3,
    // and 1234567 needs seven digits, so it is rounded into exponent form.
    EXPECT_EQ(FormatDouble(0.1 + 0.2), "0.3");
    EXPECT_EQ(FormatDouble(1234567.0), "1.23457e+06");
    EXPECT_EQ(FormatFixed(2.5, 2), "2.50");
    EXPECT_EQ(FormatInt(-1234567), "-1234567");
    EXPECT_DOUBLE_EQ(ParseDouble("1.5"), 1.5);
    std::setlocale(LC_ALL, saved.c_str());
    if (!haveGerman)
        GTEST_SKIP() << "de_DE.UTF-8 not installed; checked under the C locale only";
}

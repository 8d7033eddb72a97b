// The single-block storage of record texts: every length class of the inline
// copy, growth while the source texts lie in the block, replacement in the
// middle, zero bytes inside texts.
#include "common/FieldBlock.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string Text(size_t n, char seed)
{
    std::string s;
    for (size_t i = 0; i < n; ++i)
        s.push_back(static_cast<char>('a' + (seed + i * 7) % 26));
    return s;
}

} // namespace

TEST(FieldBlock, EveryLengthSurvivesGrowthExactly)
{
    // Lengths 0 to 40 cross each branch of the inline copy (below 4, 4-7,
    // 8-16, longer); the block starts tiny so it grows many times.
    FieldBlock b;
    b.Reserve(1, 1);
    std::vector<std::pair<std::string, std::string>> expected;
    for (size_t n = 0; n <= 40; ++n) {
        expected.emplace_back(Text(n, 'n'), Text(40 - n, 'v'));
        b.Append(expected.back().first, expected.back().second);
    }
    char* at = b.BeginValue("in_place", 64);
    std::memcpy(at, "12.34", 5);
    b.EndValue(5);
    expected.emplace_back("in_place", "12.34");
    ASSERT_EQ(b.Count(), expected.size());
    for (unsigned i = 0; i < b.Count(); ++i) {
        EXPECT_EQ(b.Name(i), expected[i].first) << i;
        EXPECT_EQ(b.Value(i), expected[i].second) << i;
        EXPECT_EQ(b.Name(i).data()[b.Name(i).size()], '\0') << i;
        EXPECT_EQ(b.Value(i).data()[b.Value(i).size()], '\0') << i;
    }
    const FieldBlock copy(b);
    ASSERT_EQ(copy.Count(), b.Count());
    EXPECT_EQ(copy.Value(20), b.Value(20));
    EXPECT_NE(copy.Value(20).data(), b.Value(20).data());
}

TEST(FieldBlock, OwnTextsCanBeAppendedAndReplaced)
{
    FieldBlock b;
    b.Reserve(2, 8);
    b.Append("first_name_long_enough", "first value that is long");
    for (int i = 0; i < 6; ++i) // each append reads a text the previous growth moved
        b.Append(b.Value(static_cast<unsigned>(i)), b.Name(static_cast<unsigned>(i)));
    EXPECT_EQ(b.Name(6), "first_name_long_enough");
    EXPECT_EQ(b.Value(5), "first_name_long_enough");

    const std::string_view longer = "a much longer replacement value than before";
    b.Replace(3, nullptr, &longer);
    const std::string_view own = b.Name(0);
    b.Replace(4, &own, nullptr);
    ASSERT_EQ(b.Count(), 7u);
    EXPECT_EQ(b.Value(3), longer);
    EXPECT_EQ(b.Name(3), "first value that is long");
    EXPECT_EQ(b.Name(4), "first_name_long_enough");
    EXPECT_EQ(b.Value(4), "first value that is long");
    EXPECT_EQ(b.Name(2), "first_name_long_enough"); // neighbours untouched
    EXPECT_EQ(b.Value(6), "first value that is long");
    b.Replace(7, &own, &own); // out of range: nothing
    EXPECT_EQ(b.Count(), 7u);
}

TEST(FieldBlock, ZeroBytesInsideTexts)
{
    FieldBlock b;
    b.Append(std::string_view("ab\0c", 4), std::string_view("1\0002", 3));
    b.Append("ab", "second");
    EXPECT_EQ(b.Name(0).size(), 4u);
    EXPECT_EQ(b.Value(0), std::string_view("1\0002", 3));
    // A name is matched as a C string: the first one ends at its zero byte.
    EXPECT_EQ(b.Find("ab"), 0);
    EXPECT_EQ(b.Find("ab\0c"), 0);
    EXPECT_EQ(b.Find("a"), -1);
    EXPECT_EQ(b.Find("abc"), -1);
    b.Clear();
    EXPECT_EQ(b.Count(), 0u);
    EXPECT_EQ(b.Find("ab"), -1);
}

/*
 * Checks the unlock decision and the byte comparison without any widget. Each table row gives a
 * typed text, a kept password and the expected result.
 */
#include "trade/LockScreenModel.h"

#include <gtest/gtest.h>

namespace {

// A null kept password means there is no trade login, which differs from an empty one.
struct UnlockCase {
    const char* typed;
    const char* kept;
    UnlockResult expected;
};

TEST(LockScreenModel, UnlocksOnlyWithTheExactPassword)
{
    const UnlockCase cases[] = {
        {"Secret1", "Secret1", UnlockResult::Unlocked},
        {"secret1", "Secret1", UnlockResult::WrongPassword}, // case matters
        {"Secret", "Secret1", UnlockResult::WrongPassword},  // a prefix is not enough
        {"Secret12", "Secret1", UnlockResult::WrongPassword},
        {"", "Secret1", UnlockResult::EmptyInput},
        {"", nullptr, UnlockResult::Unlocked}, // no trade login: nothing to ask
        {"x", nullptr, UnlockResult::WrongPassword},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CheckUnlock(c.typed, c.kept), c.expected) << c.typed << " / " << (c.kept ? c.kept : "(none)");
}

TEST(LockScreenModel, ComparisonSeesEveryByteAndLength)
{
    EXPECT_TRUE(ConstantTimeEquals("", ""));
    // The explicit length 4 matters: without it both views would end at the zero byte and compare
    // equal.
    EXPECT_FALSE(ConstantTimeEquals(std::string_view("ab\0c", 4), std::string_view("ab\0d", 4)));
    EXPECT_FALSE(ConstantTimeEquals("abc", "abcd"));
    EXPECT_FALSE(ConstantTimeEquals("\xff", "\x7f"));
}

} // namespace

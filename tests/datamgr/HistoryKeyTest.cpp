// The history_key setting.
#include "datamgr/HistoryKey.h"

#include "net/FrameKey.h"
#include "platform/IniFile.h"

#include <gtest/gtest.h>

#include <algorithm>

// No setting at all yields the default key, but a malformed one is an error and does not fall back
// to it.
TEST(HistoryKeyTest, SettingOrOwnDefault)
{
    const HistoryKey& def = DefaultHistoryKey();
    EXPECT_FALSE(std::all_of(def.begin(), def.end(), [](unsigned char b) { return b == 0; }));
    EXPECT_FALSE(std::equal(def.begin(), def.end(), DefaultFrameKey().begin()));

    std::string error;
    EXPECT_EQ(ReadHistoryKey(platform::IniFile::Parse(""), &error), def);
    const auto set = ReadHistoryKey(platform::IniFile::Parse("history_key = 00112233445566778899aabbccddeeff\n"), &error);
    ASSERT_TRUE(set);
    // The first and last bytes show that the digits are read in pairs from left to right.
    EXPECT_EQ((*set)[0], 0x00);
    EXPECT_EQ((*set)[15], 0xff);

    for (const char* bad : {"history_key = 0011", "history_key = 00112233445566778899aabbccddeeZZ",
                            "history_key = 00000000000000000000000000000000"}) {
        // Cleared each time, so that a message left by the previous value cannot satisfy the check
        // below.
        error.clear();
        EXPECT_FALSE(ReadHistoryKey(platform::IniFile::Parse(bad), &error)) << bad;
        EXPECT_NE(error.find("history_key"), std::string::npos) << bad;
    }
}

/*
 * Checks how the frame key is read from ini text and from client.ini in the program directory, and
 * that a connection built after the key is set uses it. Both tests take the built-in default as
 * the result when no value is given. The second changes process-wide state, the program directory
 * override and the current key, and sets the default key again once its comparison is done.
 */
#include "net/FrameKey.h"
#include "net/NetData.h"

#include "common/NetPack.h"
#include "platform/IniFile.h"
#include "platform/ProgramDirectory.h"
#include "support/ScratchDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

TEST(FrameKey, DefaultWhenMissingValueWhenGivenErrorWhenMalformed)
{
    std::string error;
    auto key = ReadFrameKey(platform::IniFile::Parse(""), &error);
    ASSERT_TRUE(key);
    EXPECT_EQ(*key, DefaultFrameKey());
    EXPECT_NE(DefaultFrameKey(), FrameKey{}); // never an all-zero key by default

    key = ReadFrameKey(platform::IniFile::Parse("frame_key = 00112233445566778899AABBCCDDEEFF\n"), &error);
    ASSERT_TRUE(key);
    EXPECT_EQ((*key)[0], 0x00);
    EXPECT_EQ((*key)[15], 0xFF);

    // No digits, 4 digits, 32 characters ending in a non-hex g, and 34 digits: a value that is
    // present but wrong is an error, unlike an absent one.
    for (const char* bad : {"frame_key=", "frame_key=0011", "frame_key=00112233445566778899aabbccddeefg",
                            "frame_key=00112233445566778899aabbccddeeff00"}) {
        SCOPED_TRACE(bad);
        // Emptied so that the previous round's message cannot satisfy the search below.
        error.clear();
        EXPECT_FALSE(ReadFrameKey(platform::IniFile::Parse(bad), &error));
        EXPECT_NE(error.find("frame_key"), std::string::npos);
    }
}

TEST(FrameKey, LoadedFromClientIniAndUsedByNewConnections)
{
    const testsupport::ScratchDir scratch("framekey");
    ASSERT_TRUE(scratch.Ok());
    const auto& dir = scratch.Path();
    platform::SetProgramDirectoryOverride(dir.string());
    std::string error;
    auto key = LoadFrameKey(&error);
    ASSERT_TRUE(key) << error;
    EXPECT_EQ(*key, DefaultFrameKey());

    // The temporary stream closes when the statement ends, so the text is on disk before the next
    // load.
    std::ofstream(dir / "client.ini") << "[net]\nframe_key=0f0e0d0c0b0a09080706050403020100\n";
    key = LoadFrameKey(&error);
    ASSERT_TRUE(key) << error;
    EXPECT_EQ((*key)[0], 0x0f);

    // A connection made after the key is set enciphers with it.
    SetFrameKey(*key);
    NetData viaSetting;
    NetData explicitKey(*key);
    NetData defaultKey(DefaultFrameKey());
    NET_PACK pack;
    pack.command = 9;
    EXPECT_EQ(viaSetting.EncodeFrame(&pack), explicitKey.EncodeFrame(&pack));
    EXPECT_NE(viaSetting.EncodeFrame(&pack), defaultKey.EncodeFrame(&pack));
    SetFrameKey(DefaultFrameKey());

    std::ofstream(dir / "client.ini") << "frame_key=not-a-key\n";
    EXPECT_FALSE(LoadFrameKey(&error));
    platform::SetProgramDirectoryOverride("");
}

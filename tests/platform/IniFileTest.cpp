#include "platform/IniFile.h"
#include "platform/ProgramDirectory.h"
#include "support/ScratchDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

using namespace platform;

TEST(IniFile, ParsesKeysCommentsAndSections)
{
    const IniFile ini = IniFile::Parse("# comment\n[net]\n frame_key = 00ff\r\n;x=1\nbad line\nempty=\n");
    EXPECT_EQ(ini.Get("frame_key").value_or("?"), "00ff");
    EXPECT_EQ(ini.Get("empty").value_or("?"), "");
    EXPECT_FALSE(ini.Get("x").has_value());
    EXPECT_FALSE(ini.Get("bad line").has_value());
}

TEST(IniFile, MissingFileIsEmptyAndProgramDirectoryOverride)
{
    const testsupport::ScratchDir scratch("ini");
    ASSERT_TRUE(scratch.Ok());
    const auto& dir = scratch.Path();
    SetProgramDirectoryOverride(dir.string() + "/");
    ASSERT_EQ(ProgramDirectory().value_or(""), dir.string());
    std::string err;
    auto ini = LoadClientSettings(&err);
    ASSERT_TRUE(ini.has_value());
    EXPECT_FALSE(ini->Get("frame_key").has_value());
    std::ofstream(dir / "client.ini") << "frame_key=0123456789abcdefFEDCBA9876543210\n";
    ini = LoadClientSettings(&err);
    ASSERT_TRUE(ini.has_value());
    unsigned char key[16];
    ASSERT_TRUE(ParseHexBytes(ini->Get("frame_key").value(), key, 16));
    EXPECT_EQ(key[0], 0x01);
    EXPECT_EQ(key[15], 0x10);
    EXPECT_FALSE(ParseHexBytes("0123", key, 16));
    EXPECT_FALSE(ParseHexBytes("zz23456789abcdef0123456789abcdef", key, 16));
    SetProgramDirectoryOverride("");
    EXPECT_NE(ProgramDirectory().value_or(""), dir.string());
}

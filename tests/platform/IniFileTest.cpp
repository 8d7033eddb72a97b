/*
 * Checks how settings text is parsed, how client.ini is loaded and how hex text becomes bytes.
 * IniFile::Parse skips lines it cannot use, while LoadClientSettings refuses the whole file and
 * says why. The file tests point the program directory at a scratch directory. That override is
 * shared state, so each of them clears it at its end for the tests that follow.
 */
#include "platform/IniFile.h"
#include "platform/ProgramDirectory.h"
#include "support/ScratchDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>

using namespace platform;

TEST(IniFile, ParsesKeysCommentsAndSections)
{
    // The blank before the key and the carriage return after the value are dropped. A key with
    // nothing after the equals sign is present with an empty value, which differs from an absent
    // key.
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
    // The trailing slash given to the override is gone from the result.
    ASSERT_EQ(ProgramDirectory().value_or(""), dir.string());
    std::string err;
    auto ini = LoadClientSettings(&err);
    // A missing file is no error: it gives settings without any keys.
    ASSERT_TRUE(ini.has_value());
    EXPECT_FALSE(ini->Get("frame_key").has_value());
    std::ofstream(dir / "client.ini") << "frame_key=0123456789abcdefFEDCBA9876543210\n";
    ini = LoadClientSettings(&err);
    ASSERT_TRUE(ini.has_value());
    unsigned char key[16];
    ASSERT_TRUE(ParseHexBytes(ini->Get("frame_key").value(), key, 16));
    EXPECT_EQ(key[0], 0x01);
    // The 32 digits fill 16 bytes in reading order, so the last pair "10" becomes 0x10. Upper and
    // lower case digits are both accepted.
    EXPECT_EQ(key[15], 0x10);
    // The length must match exactly: four digits make two bytes, not 16. The next text has the
    // right length and fails on its letters alone.
    EXPECT_FALSE(ParseHexBytes("0123", key, 16));
    EXPECT_FALSE(ParseHexBytes("zz23456789abcdef0123456789abcdef", key, 16));
    SetProgramDirectoryOverride("");
    EXPECT_NE(ProgramDirectory().value_or(""), dir.string());
}

TEST(IniFile, ClientSettingsRefuseWhatWouldFallBackToADefault)
{
    const testsupport::ScratchDir scratch("ini-strict");
    ASSERT_TRUE(scratch.Ok());
    const auto& dir = scratch.Path();
    SetProgramDirectoryOverride(dir.string());
    const struct {
        const char* text;
        const char* error; // empty: accepted
    } cases[] = {
        {"# all the keys\n[net]\nframe_key = 00\nauth_servlet_host = h\nauth_ca_file = ca.crt\n"
         "auth_connect_timeout_ms = 1\nauth_timeout_ms = 2\ntime_zone = 8\nhistory_key = k\n",
         ""},
        {"frame_kye = 0123456789abcdef0123456789abcdef\n", "unknown key \"frame_kye\" on line 1"},
        {"Frame_Key = 00\n", "unknown key \"Frame_Key\" on line 1"},
        {"frame_key = 00\n\nframe_key = 11\n", "key \"frame_key\" is given twice (again on line 3)"},
        {"frame_key 0123456789abcdef0123456789abcdef\n", "line 1 is not \"key = value\""},
        {"= 00\n", "line 1 is not \"key = value\""},
    };
    for (const auto& c : cases) {
        std::ofstream(dir / "client.ini", std::ios::trunc) << c.text;
        std::string error;
        // Loading checks key names and line form, not the values: "frame_key = 00" passes here
        // although it is far too short for a 16-byte key.
        const auto ini = LoadClientSettings(&error);
        EXPECT_EQ(ini.has_value(), *c.error == '\0') << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }

    // Only a regular file of sane size is read; a FIFO must not stall the start.
    std::filesystem::remove(dir / "client.ini");
    std::string error;
    ASSERT_EQ(mkfifo((dir / "client.ini").c_str(), 0600), 0);
    EXPECT_FALSE(LoadClientSettings(&error));
    EXPECT_NE(error.find("client.ini is not a regular file"), std::string::npos) << error;
    std::filesystem::remove(dir / "client.ini");
    // The text is one valid comment line of 65539 bytes: two in front, 65536 times x and the line
    // end. Nothing but its size can be refused.
    std::ofstream(dir / "client.ini") << "# " << std::string(kMaxSettingsFileSize, 'x') << "\n";
    EXPECT_FALSE(LoadClientSettings(&error));
    EXPECT_NE(error.find("is larger than 65536 bytes"), std::string::npos) << error;

    SetProgramDirectoryOverride("");
}

// Accounts from the command line and from a file.
#include "Accounts.h"

#include <fstream>
#include <gtest/gtest.h>

namespace {

using namespace exsim;

// Parses account entries, singly and from a file. Fields are separated by colons: account and
// password must not be empty, rights default to 7 and must be a non-negative number, a fourth
// field is accepted and a fifth is refused.
TEST(Accounts, EntriesAndTheirMistakes)
{
    struct Case {
        const char* entry;
        bool ok;
        const char* account;
        const char* password;
        int64_t rights;
    };
    const Case cases[] = {
        {"10000009:secret", true, "10000009", "secret", 7},
        {"10000009:secret:3", true, "10000009", "secret", 3},
        {"10000009:secret:6:Zhang", true, "10000009", "secret", 6},
        {"10000009", false, "", "", 0},
        {":secret", false, "", "", 0},
        {"10000009:", false, "", "", 0},
        {"10000009:secret:x", false, "", "", 0},
        {"10000009:secret:-4", false, "", "", 0},
        {"a:b:1:c:d", false, "", "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        const auto a = ParseAccountEntry(c.entry);
        ASSERT_EQ(a.has_value(), c.ok);
        if (c.ok) {
            EXPECT_EQ(a->account, c.account);
            EXPECT_EQ(a->password, c.password);
            EXPECT_EQ(a->rights, c.rights);
        }
    }
}

TEST(Accounts, FileSkipsCommentsAndNamesTheBadLine)
{
    const std::string path = ::testing::TempDir() + "sim-accounts.txt";
    // The stream is a temporary, so the file is closed before it is loaded. Indentation, the
    // carriage return and trailing blanks must all be stripped, or the password would not equal
    // pw1.
    std::ofstream(path) << "# demo\n\n  10000011:pw1\r\n10000012:pw2:3  \n";
    std::string error;
    const auto list = LoadAccountFile(path, &error);
    ASSERT_TRUE(list) << error;
    ASSERT_EQ(list->size(), 2u);
    EXPECT_EQ((*list)[0].account, "10000011");
    EXPECT_EQ((*list)[0].password, "pw1");
    EXPECT_EQ((*list)[1].rights, 3);

    std::ofstream(path) << "10000011:pw1\nbroken\n";
    // One bad line fails the whole load, even though the line before it is valid.
    EXPECT_FALSE(LoadAccountFile(path, &error));
    EXPECT_NE(error.find(":2:"), std::string::npos) << error;
    EXPECT_FALSE(LoadAccountFile(path + ".missing", &error));
}

} // namespace

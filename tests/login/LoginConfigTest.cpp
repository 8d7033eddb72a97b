// base1.dat: the layout is built here byte by byte, independently of the
// code under test, so a drift in either the record or the field order shows.
#include "login/LoginConfig.h"
#include "support/ScratchDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using Bytes = std::vector<unsigned char>;

namespace {

void PutU16(Bytes& b, uint16_t v)
{
    b.push_back(v & 0xFF);
    b.push_back(v >> 8);
}

void PutU32(Bytes& b, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back((v >> (8 * i)) & 0xFF);
}

// One 300-byte record: host padded with zeros to 256, port, 34 reserved
// bytes (a pattern derived from seed), the two order keys.
void PutRecord(Bytes& b, const std::string& host, uint16_t port, uint32_t k1, uint32_t k2, unsigned char seed)
{
    Bytes host256(256, 0);
    std::copy(host.begin(), host.end(), host256.begin());
    b.insert(b.end(), host256.begin(), host256.end());
    PutU16(b, port);
    for (int i = 0; i < 34; ++i)
        b.push_back(static_cast<unsigned char>(seed + i * 7));
    PutU32(b, k1);
    PutU32(b, k2);
}

class LoginConfigTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        scratch_ = std::make_unique<testsupport::ScratchDir>("base1");
        ASSERT_TRUE(scratch_->Ok());
        dir_ = scratch_->Path();
        path_ = (dir_ / "base1.dat").string();
    }
    void TearDown() override { scratch_.reset(); }

    void WriteFile(const Bytes& b) const
    {
        std::ofstream out(path_, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    }
    Bytes ReadFile() const
    {
        std::ifstream in(path_, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }
    std::vector<fs::path> DirEntries() const
    {
        std::vector<fs::path> names;
        for (const auto& e : fs::directory_iterator(dir_))
            names.push_back(e.path().filename());
        return names;
    }

    // remember 2, account "张三" in GBK, quote keys (5,1) then (3,9), trade
    // keys (0x80000001,0) then (1,0).
    static Bytes Golden()
    {
        Bytes b;
        PutU16(b, 2);
        const std::string account = "\xD5\xC5\xC8\xFD";
        PutU16(b, static_cast<uint16_t>(account.size()));
        b.insert(b.end(), account.begin(), account.end());
        PutU16(b, 2);
        PutRecord(b, "10.0.0.5", 7708, 5, 1, 0x11);
        PutRecord(b, "quote.example.net", 443, 3, 9, 0x22);
        PutU16(b, 2);
        PutRecord(b, "10.0.0.9", 7709, 0x80000001u, 0, 0x33);
        PutRecord(b, "127.0.0.1", 9000, 1, 0, 0x44);
        return b;
    }

    std::unique_ptr<testsupport::ScratchDir> scratch_;
    fs::path dir_;
    std::string path_;
};

TEST_F(LoginConfigTest, GoldenFileReadsAndWritesBackIdentically)
{
    const Bytes golden = Golden();
    WriteFile(golden);
    {
        LoginConfig config;
        config.SetPath(path_);
        ASSERT_EQ(config.Load(), 1);
        EXPECT_EQ(config.remember, 2);
        EXPECT_EQ(config.account, "\xD5\xC5\xC8\xFD");
        EXPECT_EQ(config.changed, 0);
        fs::remove(path_);
        ASSERT_EQ(config.Save(), 1);
        EXPECT_EQ(ReadFile(), golden);   // unsorted lists keep their file order
        fs::remove(path_);
    }
    // Not changed: destruction writes nothing.
    EXPECT_FALSE(fs::exists(path_));
}

TEST_F(LoginConfigTest, ListsSortByUnsignedKeysAndFieldsComeThrough)
{
    WriteFile(Golden());
    LoginConfig config;
    config.SetPath(path_);
    ASSERT_EQ(config.Load(), 1);

    const auto quote = config.GetQuoteServers();
    ASSERT_EQ(quote.size(), 2u);
    EXPECT_STREQ(quote[0].host, "quote.example.net");
    EXPECT_EQ(quote[0].port, 443);
    EXPECT_EQ(quote[0].firstKey, 3u);
    EXPECT_EQ(quote[0].secondKey, 9u);
    EXPECT_STREQ(quote[1].host, "10.0.0.5");
    EXPECT_EQ(quote[1].reserved[1], 0x11 + 7);

    const auto trade = config.GetTradeServers();
    ASSERT_EQ(trade.size(), 2u);
    EXPECT_STREQ(trade[0].host, "127.0.0.1");   // key 1 before a key with its top bit set
    EXPECT_EQ(trade[1].firstKey, 0x80000001u);

    // A save after sorting holds the sorted order, reserved bytes unchanged.
    Bytes sorted;
    PutU16(sorted, 2);
    PutU16(sorted, 4);
    for (char c : std::string("\xD5\xC5\xC8\xFD"))
        sorted.push_back(static_cast<unsigned char>(c));
    PutU16(sorted, 2);
    PutRecord(sorted, "quote.example.net", 443, 3, 9, 0x22);
    PutRecord(sorted, "10.0.0.5", 7708, 5, 1, 0x11);
    PutU16(sorted, 2);
    PutRecord(sorted, "127.0.0.1", 9000, 1, 0, 0x44);
    PutRecord(sorted, "10.0.0.9", 7709, 0x80000001u, 0, 0x33);
    ASSERT_EQ(config.Save(), 1);
    EXPECT_EQ(ReadFile(), sorted);
}

TEST_F(LoginConfigTest, DialogChangesAreWrittenAtDestruction)
{
    // Empty lists and an empty account load; the account is then just its
    // two length bytes.
    Bytes empty;
    PutU16(empty, 1);
    PutU16(empty, 0);
    PutU16(empty, 0);
    PutU16(empty, 0);
    WriteFile(empty);
    {
        LoginConfig config;
        config.SetPath(path_);
        ASSERT_EQ(config.Load(), 1);
        EXPECT_EQ(config.remember, 1);
        EXPECT_TRUE(config.account.empty());
        EXPECT_TRUE(config.GetQuoteServers().empty());
        EXPECT_TRUE(config.GetTradeServers().empty());
        config.remember = 0;
        config.account = "880001";
        config.changed = 1;
    }
    Bytes expected;
    PutU16(expected, 0);
    PutU16(expected, 6);
    for (char c : std::string("880001"))
        expected.push_back(static_cast<unsigned char>(c));
    PutU16(expected, 0);
    PutU16(expected, 0);
    EXPECT_EQ(ReadFile(), expected);
}

TEST_F(LoginConfigTest, ShortOrMissingFilesDoNotLoad)
{
    LoginConfig config;
    config.SetPath(path_);
    EXPECT_EQ(config.Load(), 0);   // missing

    const Bytes golden = Golden();
    const struct {
        const char* what;
        size_t length;
    } cases[] = {
        {"empty", 0},
        {"inside the flag", 1},
        {"inside the account", 5},
        {"inside the first quote record", 8 + 2 + 100},
        {"before the trade count", 8 + 2 + 600},
        {"inside the last trade record", golden.size() - 1},
    };
    for (const auto& c : cases) {
        WriteFile(Bytes(golden.begin(), golden.begin() + static_cast<std::ptrdiff_t>(c.length)));
        EXPECT_EQ(config.Load(), 0) << c.what;
        EXPECT_EQ(config.LoadError().rfind(path_ + ": ends inside", 0), 0u) << c.what << ": " << config.LoadError();
    }

    // A count far beyond the file's bytes: refused, and nothing of that size
    // is made (only the whole records present are kept).
    Bytes huge(golden.begin(), golden.begin() + 8 + 2 + 300 + 10);
    huge[8] = 0xFF;
    huge[9] = 0xFF;
    WriteFile(huge);
    EXPECT_EQ(config.Load(), 0);
    EXPECT_EQ(config.LoadError(), path_ + ": ends inside the quote server list");

    // Only a regular file of sane size is read; a FIFO must not stall the login.
    fs::remove(path_);
    ASSERT_EQ(mkfifo(path_.c_str(), 0600), 0);
    EXPECT_EQ(config.Load(), 0);
    EXPECT_EQ(config.LoadError(), path_ + ": is not a regular file");
    fs::remove(path_);
    WriteFile(golden);
    fs::resize_file(path_, LoginConfig::kMaxFileSize + 1);
    EXPECT_EQ(config.Load(), 0);
    EXPECT_NE(config.LoadError().find("is larger than"), std::string::npos) << config.LoadError();

    // Bytes after the trade records are ignored.
    Bytes longer = golden;
    longer.insert(longer.end(), {1, 2, 3});
    WriteFile(longer);
    EXPECT_EQ(config.Load(), 1);
    EXPECT_EQ(config.GetTradeServers().size(), 2u);

    // The account ends at its first zero byte.
    Bytes zeroInAccount;
    PutU16(zeroInAccount, 0);
    PutU16(zeroInAccount, 3);
    zeroInAccount.insert(zeroInAccount.end(), {'A', 0, 'B'});
    PutU16(zeroInAccount, 0);
    PutU16(zeroInAccount, 0);
    WriteFile(zeroInAccount);
    EXPECT_EQ(config.Load(), 1);
    EXPECT_EQ(config.account, "A");
}

TEST_F(LoginConfigTest, InterruptedSaveLeavesTheOldFileIntact)
{
    const Bytes golden = Golden();
    WriteFile(golden);
    {
        LoginConfig config;
        config.SetPath(path_);
        ASSERT_EQ(config.Load(), 1);
        config.account = "new-account";
        config.changed = 1;
        int calls = 0;
        config.SetBeforeReplaceHook([&calls] {
            ++calls;
            return false;   // as if the process died before the rename
        });
        EXPECT_EQ(config.Save(), 0);
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(ReadFile(), golden);
        EXPECT_EQ(DirEntries(), std::vector<fs::path>{"base1.dat"});   // no temporary left behind

        config.SetBeforeReplaceHook({});
    }
    // The destructor's save then goes through.
    LoginConfig reread;
    reread.SetPath(path_);
    ASSERT_EQ(reread.Load(), 1);
    EXPECT_EQ(reread.account, "new-account");
    EXPECT_EQ(reread.GetQuoteServers().size(), 2u);
}

TEST_F(LoginConfigTest, SaveIntoAMissingDirectoryFailsWithoutHarm)
{
    LoginConfig config;
    config.SetPath((dir_ / "absent" / "base1.dat").string());
    EXPECT_EQ(config.Save(), 0);
}

} // namespace

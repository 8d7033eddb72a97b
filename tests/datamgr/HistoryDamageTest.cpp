// Damaged files and interrupted writes: a bad file is put aside and its data
// fetched again; a failed change leaves the old file whole.
#include "datamgr/DayFileStore.h"
#include "datamgr/HistoryFileOps.h"

#include "HistoryTestSupport.h"
#include "HistoryStoreTestSupport.h"
#include "common/QuotaMark.h"

#include <zlib.h>

#include <climits>
#include <functional>

using namespace historytest;
namespace fs = std::filesystem;

namespace {

// The header is stored enciphered, so it is deciphered, changed and enciphered again. That way a
// test damages one field and leaves the rest of the file readable. The last argument of Cipher is
// true to encipher and false to decipher.
void EditHeader(std::vector<uint8_t>& image, const std::function<void(HistoryFileHeader&)>& edit)
{
    auto h = Deciphered<HistoryFileHeader>(image, 0);
    edit(h);
    std::memcpy(image.data(), &h, sizeof h);
    Cipher(image, 0, sizeof h, true);
}

// A block of the first year chunk, or the current-year block (slot -1).
void EditBlock(std::vector<uint8_t>& image, int slot, const std::function<void(YearBlock&)>& edit)
{
    const auto h = Deciphered<HistoryFileHeader>(image, 0);
    // Year blocks are 400 bytes each and start after 128 bytes of header: slot 2 is at 928. The
    // current-year block has no slot, so its place is read from the header.
    const size_t at = slot < 0 ? static_cast<size_t>(h.current_block_offset) : 128 + static_cast<size_t>(slot) * 400;
    auto b = Deciphered<YearBlock>(image, at);
    edit(b);
    std::memcpy(image.data() + at, &b, sizeof b);
    Cipher(image, at, sizeof b, true);
}

// Puts another array in place of the first year's, keeping every offset right.
void ReplaceFirstYearArray(std::vector<uint8_t>& image, const std::vector<QuoteBar>& bars)
{
    // The new array must hold as many bars as the old one, three here, since count and raw_size of
    // the block are left alone.
    const auto h = Deciphered<HistoryFileHeader>(image, 0);
    const auto block = Deciphered<YearBlock>(image, 128);
    uLongf len = compressBound(bars.size() * sizeof(QuoteBar));
    std::vector<uint8_t> packed(len);
    ASSERT_EQ(compress(packed.data(), &len, reinterpret_cast<const Bytef*>(bars.data()), bars.size() * sizeof(QuoteBar)),
              Z_OK);
    packed.resize(len);
    const auto at = image.begin() + h.day_data_offset + block.data_offset;
    image.erase(at, at + block.packed_size);
    // The position is worked out anew because erase makes the iterator "at" invalid.
    image.insert(image.begin() + h.day_data_offset + block.data_offset, packed.begin(), packed.end());
    // May be negative: a packed size going from 100 to 90 gives -10. The data of the sessions,
    // ticks and current year lie behind the changed array and move by that much.
    const int32_t grow = static_cast<int32_t>(len) - block.packed_size;
    EditBlock(image, 0, [&](YearBlock& b) { b.packed_size = static_cast<int32_t>(len); });
    EditHeader(image, [&](HistoryFileHeader& hh) {
        hh.session_data_offset += grow;
        hh.tick_data_offset += grow;
        hh.current_data_offset += grow;
    });
}

// Starts each test from one file with three bars for 2023, two for 2024 and one session date
// without sections. The cases below rely on these counts.
class HistoryDamageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetToday(20240614);
        path = dir.Path() + "/base1/M1/C1.dat";
        DayFileStore store(dir.Path());
        store.OnMark(*Market("M1", {{"C1", "Copper"}}));
        ASSERT_EQ(store.OnYearBars(*YearAnswer("M1", "C1", "2023", {20230103, 20230104, 20230105})), 1);
        ASSERT_EQ(store.OnRecentBars(*RecentAnswer("M1", "C1", 20240101, {20240612, 20240613})), 1);
        ASSERT_EQ(store.OnSessions(*Answer({321, {{"mark_code", "M1"}, {"close_date", "20240613"}}},
                                           {{322, {{"comm_code", "C1"}, {"time_num", "0"}}}})),
                  1);
        // Read while the store is still alive, so each accepted change must already be in the
        // file.
        good = ReadBytes(path);
    }
    ScratchDir dir;
    std::string path;
    std::vector<uint8_t> good;
};

// Fails one chosen write or rename, counted from 0; -1 never matches, so that kind never fails.
// After the one failure the calls work again.
class FailingOps : public HistoryFileOps {
public:
    FailingOps(int failWrite, int failRename) : failWrite_(failWrite), failRename_(failRename) {}
    size_t Write(std::FILE* file, const void* bytes, size_t n) override
    {
        if (writes_++ == failWrite_) // half of it lands, as when the disk fills
            return std::fwrite(bytes, 1, n / 2, file);
        return HistoryFileOps::Write(file, bytes, n);
    }
    int Rename(const char* from, const char* to) override
    {
        if (renames_++ == failRename_)
            return -1;
        return HistoryFileOps::Rename(from, to);
    }

private:
    int failWrite_;
    int failRename_;
    int writes_ = 0;
    int renames_ = 0;
};

// The file operations are set for the whole process, so the destructor puts the default back even
// when an ASSERT leaves the test early. The ops object must be declared first to outlive the
// guard.
struct OpsGuard {
    explicit OpsGuard(HistoryFileOps* ops) { SetHistoryFileOps(ops); }
    ~OpsGuard() { SetHistoryFileOps(nullptr); }
};

} // namespace

TEST_F(HistoryDamageTest, DamagedFilesArePutAsideAndReadAsAbsent)
{
    const struct {
        const char* name;
        int year; // the read that meets the damage
        std::function<void(std::vector<uint8_t>&)> damage;
    } cases[] = {
        {"header end mark", 2023, [](auto& im) { EditHeader(im, [](auto& h) { h.end_mark = 0; }); }},
        {"version", 2023, [](auto& im) { EditHeader(im, [](auto& h) { h.version = 2; }); }},
        {"chunk end mark", 2023,
         [](auto& im) {
             // The chunk is 12800 bytes long, room for 32 blocks of 400, and its end mark is the
             // last byte. It is enciphered, so the chunk is deciphered before the byte is cleared.
             std::vector<uint8_t> chunk(im.begin() + 128, im.begin() + 128 + 12800);
             Cipher(chunk, 0, chunk.size(), false);
             chunk[12799] = 0;
             Cipher(chunk, 0, chunk.size(), true);
             std::copy(chunk.begin(), chunk.end(), im.begin() + 128);
         }},
        {"truncated in the tables", 2023, [](auto& im) { im.resize(13000); }},
        {"truncated in the data", 2024, [](auto& im) { im.resize(im.size() - 5); }},
        {"empty file", 2023, [](auto& im) { im.clear(); }},
        {"negative count", 2023, [](auto& im) { EditHeader(im, [](auto& h) { h.year_count = -1; }); }},
        {"huge count", 2023, [](auto& im) { EditHeader(im, [](auto& h) { h.session_count = INT_MAX; }); }},
        {"offset past the end", 2023,
         [](auto& im) {
             const auto size = static_cast<int32_t>(im.size());
             EditHeader(im, [&](auto& h) { h.current_data_offset = size + 100; });
         }},
        {"offsets out of order", 2023,
         [](auto& im) { EditHeader(im, [](auto& h) { h.session_data_offset = h.tick_data_offset + 1; }); }},
        {"table offset off its place", 2023,
         [](auto& im) { EditHeader(im, [](auto& h) { h.session_index_offset += 32; }); }},
        {"packed size past its region", 2023,
         [](auto& im) { EditBlock(im, 0, [](auto& b) { b.packed_size = 1 << 30; }); }},
        {"negative data offset", 2023, [](auto& im) { EditBlock(im, 0, [](auto& b) { b.data_offset = -8; }); }},
        {"raw size not count x 56", 2023, [](auto& im) { EditBlock(im, 0, [](auto& b) { b.raw_size += 1; }); }},
        {"more bars than a year has", 2023,
         [](auto& im) {
             // 400 times 56 is 22400, so count and raw size agree and the limit on bars per year
             // is what has to catch this.
             EditBlock(im, 0, [](auto& b) {
                 b.count = 400;
                 b.raw_size = 400 * 56;
             });
         }},
        {"wrong decompressed length", 2023,
         [](auto& im) {
             // Count and raw size agree on 2 bars, 112 bytes, but the array unpacks to 3 bars, 168
             // bytes.
             EditBlock(im, 0, [](auto& b) {
                 b.count = 2;
                 b.raw_size = 2 * 56;
             });
         }},
        {"current year inflates short", 2024,
         [](auto& im) {
             // The reverse case: 3 bars are claimed, 168 bytes, and the array holds 2, which is
             // 112.
             EditBlock(im, -1, [](auto& b) {
                 b.count = 3;
                 b.raw_size = 3 * 56;
             });
         }},
        {"array bytes garbled", 2023,
         [](auto& im) {
             // Starts at byte 2 to leave the two-byte zlib header as it is, so the damage shows up
             // only while unpacking.
             const auto h = Deciphered<HistoryFileHeader>(im, 0);
             for (int i = 2; i < 12; ++i)
                 im[static_cast<size_t>(h.day_data_offset + i)] ^= 0x5a;
         }},
        {"bar dated 20231399", 2023,
         [](auto& im) { ReplaceFirstYearArray(im, {Bar(20230103, 1), Bar(20231399, 2), Bar(20230105, 3)}); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto image = good;
        c.damage(image);
        WriteBytes(path, image);
        // The copy put aside by the case before would otherwise be there already and could pass
        // for this one's.
        fs::remove(path + ".damaged");

        std::vector<std::string> log;
        DayFileStore store(dir.Path(), [&](std::string_view line) { log.emplace_back(line); });
        std::vector<QuoteBar> bars;
        EXPECT_EQ(store.ReadDayBars("M1", "C1", c.year, bars), 0);
        EXPECT_TRUE(bars.empty());
        int count = 0, date = 0;
        // Both years are gone, even if only one was damaged, because the file is put aside as a
        // whole.
        EXPECT_EQ(store.QueryYear("M1", "C1", 2023, &count, &date), 0);
        EXPECT_EQ(store.QueryYear("M1", "C1", 2024, &count, &date), 0);
        EXPECT_EQ(ReadBytes(path + ".damaged"), image);
        // 528 is 128 bytes of header and one 400-byte block.
        EXPECT_EQ(ReadBytes(path).size(), 528u); // a fresh file takes its place
        EXPECT_FALSE(log.empty());
        // The data come in again and are kept.
        EXPECT_EQ(store.OnYearBars(*YearAnswer("M1", "C1", "2023", {20230103})), 1);
        EXPECT_EQ(store.QueryYear("M1", "C1", 2023, nullptr, nullptr), 1);
    }
}

TEST_F(HistoryDamageTest, LatestDamagedFileIsKept)
{
    // Both rounds put a bad file aside under the same name, so the second replaces the first.
    for (uint8_t fill : {uint8_t{1}, uint8_t{2}}) {
        WriteBytes(path, std::vector<uint8_t>(600, fill));
        DayFileStore store(dir.Path());
        EXPECT_EQ(store.HasTicks("M1", "C1", 20240613), 0);
    }
    EXPECT_EQ(ReadBytes(path + ".damaged"), std::vector<uint8_t>(600, 2));
}

TEST_F(HistoryDamageTest, InterruptedChangesLeaveTheOldFileWhole)
{
    const TradeSession session{20240612, 90000, 20240612, 150000, 20240612};
    TickRecord tick{};
    tick.date = 20240612;
    // Zero-filled first, so the names copied without their end mark are still terminated.
    MarkCommodity entry{};
    std::memcpy(entry.comm_code, "C1", 2);
    std::memcpy(entry.comm_name, "Renamed", 7);
    const struct {
        const char* name;
        int failWrite;
        int failRename;
        std::function<int(HistoryFile&)> change;
        // Asks whether the change is visible. For the current year that is a count of 3: the two
        // bars of SetUp and the new one.
        std::function<bool(HistoryFile&)> landed;
    } cases[] = {
        {"year bars, write", 0, -1, [](HistoryFile& f) { return f.WriteYearBars(2022, {Bar(20220104, 1)}); },
         [](HistoryFile& f) { return f.HasYear(2022) == 1; }},
        {"year bars, rename", -1, 0, [](HistoryFile& f) { return f.WriteYearBars(2022, {Bar(20220104, 1)}); },
         [](HistoryFile& f) { return f.HasYear(2022) == 1; }},
        {"sessions, write", 0, -1, [&](HistoryFile& f) { return f.WriteSessions(20240612, {session}); },
         [](HistoryFile& f) { return f.HasSessions(20240612) == 1; }},
        {"ticks, rename", -1, 0, [&](HistoryFile& f) { return f.WriteTicks(20240612, {tick}); },
         [](HistoryFile& f) { return f.HasTicks(20240612) == 1; }},
        {"current year, write", 0, -1, [](HistoryFile& f) { return f.WriteCurrentYearBars({Bar(20240614, 1)}); },
         [](HistoryFile& f) { return f.CurrentBlock().count == 3; }},
        {"current year, rename", -1, 0, [](HistoryFile& f) { return f.WriteCurrentYearBars({Bar(20240614, 1)}); },
         [](HistoryFile& f) { return f.CurrentBlock().count == 3; }},
        {"commodity, write", 0, -1, [&](HistoryFile& f) { return f.WriteCommodity(entry); },
         [](HistoryFile& f) { return ReadFixedText(f.Header().comm_name) == "Renamed"; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes(path, good);
        HistoryFile file;
        ASSERT_EQ(file.Open(path), 1);
        // A copy, because Header refers to the file object's own header, which the change may
        // alter.
        const HistoryFileHeader header = file.Header();
        {
            // The inner scope ends the failure before the retry below.
            FailingOps ops(c.failWrite, c.failRename);
            OpsGuard guard(&ops);
            EXPECT_EQ(c.change(file), 0);
        }
        EXPECT_EQ(ReadBytes(path), good);
        EXPECT_FALSE(fs::exists(path + ".new"));
        // The object in memory must agree with the file: header and answers are those from before
        // the failed change.
        EXPECT_FALSE(c.landed(file));
        EXPECT_EQ(std::memcmp(&header, &file.Header(), sizeof header), 0);
        std::vector<QuoteBar> bars;
        EXPECT_EQ(file.ReadYearBars(2023, bars), 1);
        EXPECT_EQ(bars.size(), 3u);
        // Nothing was left half done: the same change goes through afterwards.
        EXPECT_EQ(c.change(file), 1);
        EXPECT_TRUE(c.landed(file));
        // Opened afresh to show that the change is on disk and not only in the first object.
        HistoryFile reopened;
        ASSERT_EQ(reopened.Open(path), 1);
        EXPECT_TRUE(c.landed(reopened));
    }
}

TEST_F(HistoryDamageTest, FailedCreateKeepsWhatWasThere)
{
    // Only the rename fails, so writing has gone through when Create gives up, and the existing
    // file must still be there.
    FailingOps ops(-1, 0);
    OpsGuard guard(&ops);
    HistoryFile file;
    EXPECT_EQ(file.Create(path), 0);
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(ReadBytes(path), good);
}

TEST_F(HistoryDamageTest, StoreReportsAnAnswerItCouldNotStore)
{
    std::vector<std::string> log;
    DayFileStore store(dir.Path(), [&](std::string_view line) { log.emplace_back(line); });
    {
        // The first write fails, and the scope ends before the store is used again.
        FailingOps ops(0, -1);
        OpsGuard guard(&ops);
        EXPECT_EQ(store.OnYearBars(*YearAnswer("M1", "C1", "2022", {20220104})), 0);
    }
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].find("2022"), std::string::npos);
    // The year stays unknown, so it can be fetched again, and the same store takes the second
    // answer.
    EXPECT_EQ(store.QueryYear("M1", "C1", 2022, nullptr, nullptr), 0);
    EXPECT_EQ(ReadBytes(path), good);
    EXPECT_EQ(store.OnYearBars(*YearAnswer("M1", "C1", "2022", {20220104})), 1);
    EXPECT_EQ(store.QueryYear("M1", "C1", 2022, nullptr, nullptr), 1);
}

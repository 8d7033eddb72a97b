// Layout goldens and the behaviour of one history file.
#include "datamgr/HistoryFile.h"

#include "HistoryTestSupport.h"
#include "common/QuotaMark.h"

#include <zlib.h>

using namespace historytest;

namespace {

// Each test gets its own directory and a clock fixed at 14 June 2024. That date decides which year
// counts as the current one and which write_date the file stores, so the expected values below
// depend on it.
class HistoryFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetToday(20240614);
        path = dir.File("C1.dat");
    }
    ScratchDir dir;
    std::string path;
};

// Packs 28 days into each month so that the dates are real in every year without a calendar: i = 0
// gives 1 January, i = 27 gives 28 January and i = 28 gives 1 February. The close is 10 + i, which
// tells the bars apart. Beyond 336 bars the month would pass 12.
std::vector<QuoteBar> YearOfBars(int year, int n)
{
    std::vector<QuoteBar> bars;
    for (int i = 0; i < n; ++i)
        bars.push_back(Bar(year * 10000 + 100 * (1 + i / 28) + 1 + i % 28, 10.0f + static_cast<float>(i)));
    return bars;
}

// Unpacks one array straight from the file image. The raw size must be known beforehand, since
// uncompress takes len as the room available and sets it to the bytes produced. The checks are
// EXPECT because an ASSERT cannot be used in a function that returns a value.
std::vector<uint8_t> Inflate(const std::vector<uint8_t>& image, size_t at, size_t packed, size_t raw)
{
    std::vector<uint8_t> out(raw);
    uLongf len = raw;
    EXPECT_EQ(uncompress(out.data(), &len, image.data() + at, packed), Z_OK);
    EXPECT_EQ(len, raw);
    return out;
}

void ExpectSameTables(const HistoryFile& a, const HistoryFile& b)
{
    EXPECT_EQ(std::memcmp(&a.Header(), &b.Header(), sizeof(HistoryFileHeader)), 0);
    EXPECT_EQ(std::memcmp(&a.CurrentBlock(), &b.CurrentBlock(), sizeof(YearBlock)), 0);
    // The sizes are asserted before the loops index both tables with one counter. An ASSERT here
    // leaves only this helper, and the calling test goes on.
    ASSERT_EQ(a.YearTable().size(), b.YearTable().size());
    ASSERT_EQ(a.SessionIndex().size(), b.SessionIndex().size());
    ASSERT_EQ(a.TickIndex().size(), b.TickIndex().size());
    for (size_t i = 0; i < a.YearTable().size(); ++i)
        EXPECT_EQ(std::memcmp(&a.YearTable()[i], &b.YearTable()[i], sizeof(YearBlock)), 0) << i;
    for (size_t i = 0; i < a.TickIndex().size(); ++i)
        EXPECT_EQ(std::memcmp(&a.TickIndex()[i], &b.TickIndex()[i], sizeof(DateIndexEntry)), 0) << i;
}

} // namespace

TEST_F(HistoryFileTest, NewFileIsHeaderAndCurrentYearBlock)
{
    HistoryFile file;
    ASSERT_EQ(file.Create(path), 1);
    const auto image = ReadBytes(path);
    // 128 bytes of header followed by one 400-byte year block.
    ASSERT_EQ(image.size(), 528u);

    const auto h = Deciphered<HistoryFileHeader>(image, 0);
    EXPECT_EQ(h.version, 1);
    EXPECT_EQ(h.end_mark, -1);
    // With no index chunks in the file, the tables are empty and their offsets all meet at the end
    // of the header, where the current-year block also begins. The data areas are empty too and
    // meet at the end of that block, 128 + 400 = 528.
    for (int32_t offset : {h.year_table_offset, h.session_index_offset, h.tick_index_offset, h.current_block_offset})
        EXPECT_EQ(offset, 128);
    for (int32_t offset : {h.day_data_offset, h.session_data_offset, h.tick_data_offset, h.current_data_offset})
        EXPECT_EQ(offset, 528);
    EXPECT_EQ(h.year_count + h.session_count + h.tick_count, 0);
    for (int32_t r : h.reserved)
        EXPECT_EQ(r, 0);
    // Enciphered on disk: the plain version number is not what is stored.
    int32_t rawVersion = 0;
    std::memcpy(&rawVersion, image.data(), 4);
    EXPECT_NE(rawVersion, 1);

    const auto block = Deciphered<YearBlock>(image, 128);
    EXPECT_EQ(block.valid, 1);
    EXPECT_EQ(block.end_mark, -1);
    // Everything between the leading valid field and the trailing end mark: 4 + 392 + 4 = 400
    // bytes. A fresh block must be zero there, so no stray day flags or counts reach the disk.
    std::vector<uint8_t> middle(reinterpret_cast<const uint8_t*>(&block) + 4,
                                reinterpret_cast<const uint8_t*>(&block) + 396);
    EXPECT_EQ(std::count(middle.begin(), middle.end(), 0), 392);
}

TEST_F(HistoryFileTest, FirstPastYearInsertsArrayThenTableChunk)
{
    HistoryFile file;
    ASSERT_EQ(file.Create(path), 1);
    const auto bars = YearOfBars(2023, 3);
    ASSERT_EQ(file.WriteYearBars(2023, bars), 1);

    const auto image = ReadBytes(path);
    const auto h = Deciphered<HistoryFileHeader>(image, 0);
    EXPECT_EQ(h.year_count, 1);
    // The table grows by whole chunks of 32 blocks, so a single year already moves what follows by
    // 32 * 400 = 12800 bytes: 128 + 12800 = 12928. The session and tick indexes are still empty
    // and share that offset with the current-year block.
    EXPECT_EQ(h.session_index_offset, 12928);
    EXPECT_EQ(h.tick_index_offset, 12928);
    EXPECT_EQ(h.current_block_offset, 12928);
    EXPECT_EQ(h.day_data_offset, 13328);
    const auto block = Deciphered<YearBlock>(image, 128);
    ASSERT_GT(block.packed_size, 0);
    // The packed year array comes first in the data area, so each later area starts where it ends.
    // None of them holds data yet, which is why the file ends there too.
    for (int32_t offset : {h.session_data_offset, h.tick_data_offset, h.current_data_offset})
        EXPECT_EQ(offset, 13328 + block.packed_size);
    EXPECT_EQ(image.size(), static_cast<size_t>(13328 + block.packed_size));

    EXPECT_EQ(block.valid, 1);
    EXPECT_EQ(block.year, 2023);
    EXPECT_EQ(block.count, 3);
    EXPECT_EQ(block.write_date, 20240614);
    // The offset counts from day_data_offset, not from the start of the file: 0 here means file
    // position 13328. Stored blocks therefore stay valid when the index part grows and the data
    // area moves.
    EXPECT_EQ(block.data_offset, 0);
    EXPECT_EQ(block.raw_size, 3 * 56);
    EXPECT_EQ(block.end_mark, -1);
    // Flags are indexed by day of the year starting at 1, so 1 to 3 January set slots 1 to 3. The
    // count on the next line shows that no other slot is set.
    EXPECT_EQ(block.day_flags[1] + block.day_flags[2] + block.day_flags[3], 3);
    EXPECT_EQ(std::count(std::begin(block.day_flags), std::end(block.day_flags), 1), 3);
    // The chunk's own end mark sits in slot 31.
    const auto slot31 = Deciphered<YearBlock>(image, 128 + 31 * 400);
    EXPECT_EQ(slot31.end_mark, -1);
    EXPECT_EQ(slot31.valid, 0);

    // The array is unpacked without deciphering: the header and blocks are enciphered on disk, the
    // bar data is only compressed.
    const auto raw = Inflate(image, 13328, static_cast<size_t>(block.packed_size), 3 * 56);
    EXPECT_EQ(std::memcmp(raw.data(), bars.data(), raw.size()), 0);
    // The current-year block moved with the table.
    EXPECT_EQ(Deciphered<YearBlock>(image, 12928).valid, 1);
}

TEST_F(HistoryFileTest, ThirtyThirdYearStartsSecondChunk)
{
    HistoryFile file;
    ASSERT_EQ(file.Create(path), 1);
    // The 32 years from 1901 to 1932 fill the first chunk exactly, so the table must not have
    // grown beyond it yet.
    for (int year = 1901; year <= 1932; ++year)
        ASSERT_EQ(file.WriteYearBars(year, YearOfBars(year, 2)), 1) << year;
    {
        const auto image = ReadBytes(path);
        const auto h = Deciphered<HistoryFileHeader>(image, 0);
        EXPECT_EQ(h.year_count, 32);
        EXPECT_EQ(h.session_index_offset, 128 + 12800);
        // Slot 31 now holds a real year and still carries the chunk's end mark. Filling the last
        // slot must not clear that mark.
        const auto last = Deciphered<YearBlock>(image, 128 + 31 * 400);
        EXPECT_EQ(last.year, 1932);
        EXPECT_EQ(last.end_mark, -1);
    }
    // The 33rd year needs a new chunk. The session index moves from 12928 to 128 + 25600 = 25728,
    // and the day data starts one 400-byte block later.
    ASSERT_EQ(file.WriteYearBars(1933, YearOfBars(1933, 2)), 1);
    const auto image = ReadBytes(path);
    const auto h = Deciphered<HistoryFileHeader>(image, 0);
    EXPECT_EQ(h.year_count, 33);
    EXPECT_EQ(h.session_index_offset, 128 + 2 * 12800);
    EXPECT_EQ(h.current_block_offset, 128 + 2 * 12800);
    EXPECT_EQ(h.day_data_offset, 128 + 2 * 12800 + 400);
    const auto first = Deciphered<YearBlock>(image, 128 + 12800);
    EXPECT_EQ(first.year, 1933);
    EXPECT_EQ(Deciphered<YearBlock>(image, 128 + 12800 + 31 * 400).end_mark, -1);

    // A second object reads the tables back from disk, which shows that what the writer holds in
    // memory matches what it stored.
    HistoryFile reopened;
    ASSERT_EQ(reopened.Open(path), 1);
    ExpectSameTables(file, reopened);
    for (int year = 1901; year <= 1933; ++year) {
        // Declared inside the loop because ReadYearBars appends to the list it is given.
        std::vector<QuoteBar> read;
        ASSERT_EQ(reopened.ReadYearBars(year, read), 1) << year;
        EXPECT_TRUE(SameBars(read, YearOfBars(year, 2))) << year;
    }
}

TEST_F(HistoryFileTest, ThirtyThirdTickDateMovesCurrentYearBlockIntact)
{
    HistoryFile file;
    ASSERT_EQ(file.Create(path), 1);
    const std::vector<QuoteBar> current = {Bar(20240603, 5), Bar(20240604, 6)};
    ASSERT_EQ(file.WriteCurrentYearBars(current), 1);
    // The first argument of WriteTicks is the key; the date inside the record is deliberately a
    // 2024 one, so a lookup by 2023 date can only come from the key. The keys run to 20230132, so
    // they are distinct numbers here rather than calendar days.
    for (int i = 0; i < 32; ++i) {
        TickRecord tick{};
        tick.date = 20240101 + i;
        tick.time = 93000;
        tick.cur = static_cast<float>(i);
        tick.direction = 1;
        ASSERT_EQ(file.WriteTicks(20230101 + i, {tick}), 1) << i;
    }
    const auto before = ReadBytes(path);
    const auto h0 = Deciphered<HistoryFileHeader>(before, 0);
    // Tick index entries take 32 bytes, so a chunk of 32 is 1024 bytes. There are no year or
    // session chunks in between, which puts the current-year block directly behind it.
    EXPECT_EQ(h0.current_block_offset, 128 + 1024);
    const auto block0 = Deciphered<YearBlock>(before, static_cast<size_t>(h0.current_block_offset));

    TickRecord last{};
    last.date = 20230301;
    ASSERT_EQ(file.WriteTicks(20230301, {last}), 1);
    const auto after = ReadBytes(path);
    const auto h1 = Deciphered<HistoryFileHeader>(after, 0);
    const auto& entry = file.TickIndex().back();
    EXPECT_EQ(h1.tick_count, 33);
    EXPECT_EQ(h1.current_block_offset, 128 + 2048);
    // Two things push the current-year data back: the second index chunk of 1024 bytes and the new
    // packed ticks, which are stored in front of it.
    EXPECT_EQ(h1.current_data_offset, h0.current_data_offset + 1024 + entry.packed_size);
    EXPECT_EQ(after.size(), before.size() + 1024 + static_cast<size_t>(entry.packed_size));
    const auto block1 = Deciphered<YearBlock>(after, static_cast<size_t>(h1.current_block_offset));
    EXPECT_EQ(std::memcmp(&block0, &block1, sizeof block0), 0);
    // The current-year array is the last thing in the file, so comparing up to the old end covers
    // it completely. Only its position may change.
    EXPECT_TRUE(std::equal(before.begin() + h0.current_data_offset, before.end(),
                           after.begin() + h1.current_data_offset));

    HistoryFile reopened;
    ASSERT_EQ(reopened.Open(path), 1);
    ExpectSameTables(file, reopened);
    std::vector<QuoteBar> bars;
    ASSERT_EQ(reopened.ReadCurrentYearBars(bars), 1);
    EXPECT_TRUE(SameBars(bars, current));
    std::vector<TickRecord> ticks;
    ASSERT_EQ(reopened.ReadTicks(20230101 + 7, ticks), 1);
    ASSERT_EQ(ticks.size(), 1u);
    EXPECT_EQ(ticks[0].cur, 7.0f);
    EXPECT_EQ(ticks[0].direction, 1);
}

TEST_F(HistoryFileTest, StoredDatesAreKeptAndMissingOnesReadAsNothing)
{
    HistoryFile file;
    EXPECT_EQ(file.HasYear(2023), 0); // nothing open
    ASSERT_EQ(file.Create(path), 1);
    ASSERT_EQ(file.WriteYearBars(2023, YearOfBars(2023, 4)), 1);
    const auto image = ReadBytes(path);
    // Writing a stored year again reports success but leaves the file byte for byte as it was. The
    // first answer wins, even though this one has nine bars instead of four.
    EXPECT_EQ(file.WriteYearBars(2023, YearOfBars(2023, 9)), 1);
    EXPECT_EQ(ReadBytes(path), image);

    // A sessions answer with none for a date still records the date.
    ASSERT_EQ(file.WriteSessions(20230105, {}), 1);
    EXPECT_EQ(file.HasSessions(20230105), 1);
    EXPECT_EQ(file.SessionIndex().back().count, 0);
    EXPECT_EQ(file.SessionIndex().back().packed_size, 0);
    const TradeSession s{20230106, 90000, 20230106, 113000, 20230106};
    ASSERT_EQ(file.WriteSessions(20230106, {s, s}), 1);

    std::vector<TradeSession> sessions;
    EXPECT_EQ(file.ReadSessions(20230105, sessions), 1);
    EXPECT_TRUE(sessions.empty());
    // A date that was never stored reads like one stored with no sessions: success and an empty
    // list. HasSessions is what tells the two apart. Ticks behave the same way below, whereas a
    // missing year returns 0.
    EXPECT_EQ(file.ReadSessions(20230107, sessions), 1);
    EXPECT_TRUE(sessions.empty());
    EXPECT_EQ(file.ReadSessions(20230106, sessions), 1);
    ASSERT_EQ(sessions.size(), 2u);
    EXPECT_EQ(sessions[1].end_time, 113000);
    std::vector<TickRecord> ticks;
    EXPECT_EQ(file.ReadTicks(20230106, ticks), 1);
    EXPECT_TRUE(ticks.empty());
    // The list starts with one bar, so the 5 expected below are that bar plus the four of 2023,
    // and the failed read of 2022 added nothing.
    std::vector<QuoteBar> bars = {Bar(20000101, 1)};
    EXPECT_EQ(file.ReadYearBars(2022, bars), 0);
    EXPECT_EQ(file.ReadYearBars(2023, bars), 1); // appended after what the list held
    ASSERT_EQ(bars.size(), 5u);
    EXPECT_EQ(bars[0].date, 20000101);
    EXPECT_EQ(bars[1].date, 20230101);
}

TEST_F(HistoryFileTest, CurrentYearMergeKeepsEarlierDaysAndRefreshesTheTradingDay)
{
    HistoryFile file;
    ASSERT_EQ(file.Create(path), 1);
    // Seeded with -1 so that a value left untouched would show. With no current-year bars stored,
    // the result is 0 and the date falls back to 1 January of the clock's year.
    int count = -1, date = -1;
    EXPECT_EQ(file.CurrentYearInfo(&count, &date), 0);
    EXPECT_EQ(date, 20240101);

    SetToday(20240613);
    // The 13th is still trading when this is written.
    ASSERT_EQ(file.WriteCurrentYearBars({Bar(20240612, 1), Bar(20240613, 2), Bar(20240613, 3)}), 1);
    EXPECT_EQ(file.CurrentYearInfo(&count, &date), 1);
    // Three bars went in, but two share the 13th, and a day is stored once.
    EXPECT_EQ(count, 2);
    EXPECT_EQ(date, 20240613);

    SetToday(20240614);
    // The block was last written on the 13th, which decides what may change. The 12th lies before
    // it and keeps 1, the 13th is replaced by 4, and the 14th is new. The bar from 2023 and the
    // one for 31 February do not belong to this year's days and are dropped, which leaves three.
    ASSERT_EQ(file.WriteCurrentYearBars({Bar(20240612, 9), Bar(20240613, 4), Bar(20240614, 5), Bar(20240614, 6),
                                         Bar(20231231, 7), Bar(20240231, 8)}),
              1);
    std::vector<QuoteBar> bars;
    ASSERT_EQ(file.ReadCurrentYearBars(bars), 1);
    ASSERT_EQ(bars.size(), 3u);
    EXPECT_EQ(bars[0].close, 1.0f); // an earlier day stays as stored
    EXPECT_EQ(bars[1].close, 4.0f); // the day that was still trading is replaced
    EXPECT_EQ(bars[2].close, 5.0f); // of repeated days the first counts
    // 14 June is day 31 + 29 + 31 + 30 + 31 + 14 = 166 of a leap year.
    EXPECT_EQ(file.CurrentBlock().day_flags[DayOfYear(20240614)], 1);
    EXPECT_EQ(file.CurrentBlock().write_date, 20240614);
}

TEST_F(HistoryFileTest, NewYearDropsLastYearsArray)
{
    SetToday(20231230);
    HistoryFile file;
    ASSERT_EQ(file.Create(path), 1);
    ASSERT_EQ(file.WriteCurrentYearBars({Bar(20230102, 1), Bar(20231229, 2)}), 1);

    SetToday(20240102);
    int count = -1, date = -1;
    // Moving the clock alone is enough: the array still on disk belongs to 2023 and no longer
    // counts as the current year, so both the info and the read below return 0.
    EXPECT_EQ(file.CurrentYearInfo(&count, &date), 0);
    EXPECT_EQ(date, 20240101);
    std::vector<QuoteBar> bars;
    EXPECT_EQ(file.ReadCurrentYearBars(bars), 0);
    // 2 January falls on the day of year that 2 January 2023 held.
    ASSERT_EQ(file.WriteCurrentYearBars({Bar(20240102, 3)}), 1);
    ASSERT_EQ(file.ReadCurrentYearBars(bars), 1);
    ASSERT_EQ(bars.size(), 1u);
    EXPECT_EQ(bars[0].date, 20240102);
    // The 2023 flags for days 2 and 363 must be gone. A leftover flag for day 2 would make the new
    // bar look already stored.
    EXPECT_EQ(std::count(std::begin(file.CurrentBlock().day_flags), std::end(file.CurrentBlock().day_flags), 1), 1);
}

TEST_F(HistoryFileTest, CommodityFieldsFillTheirWidth)
{
    HistoryFile file;
    ASSERT_EQ(file.Create(path), 1);
    MarkCommodity entry{};
    // Exactly eight characters with no terminating zero. The header field is full as well, so the
    // checks below build their strings with an explicit length.
    std::memcpy(entry.comm_code, "ABCDEFGH", 8);
    std::memset(entry.comm_name, 'n', 34); // longer than the header's 32 bytes
    entry.start = 20110101;
    entry.liquidity = 1.5f;
    ASSERT_EQ(file.WriteCommodity(entry), 1);
    HistoryFile reopened;
    ASSERT_EQ(reopened.Open(path), 1);
    EXPECT_EQ(std::string(reopened.Header().comm_code, 8), "ABCDEFGH");
    EXPECT_EQ(std::string(reopened.Header().comm_name, 32), std::string(32, 'n'));
    EXPECT_EQ(reopened.Header().start, 20110101);
    EXPECT_EQ(reopened.Header().liquidity, 1.5f);
    // Writing the commodity data goes into the same header as the layout, and must leave the
    // offsets alone.
    EXPECT_EQ(reopened.Header().year_table_offset, 128);
}

// Day numbers start at 1, so 0 is free to mean that the date is not valid. In a leap year 29
// February is 31 + 29 = 60 and moves 1 March to 61. The year 2100 counts as a leap year here,
// unlike in the Gregorian calendar; changing that would shift the flag slots of files already
// written.
TEST(DayOfYearTest, LeapRuleOfTheFileLayout)
{
    struct Case {
        int date;
        int day;
    } const cases[] = {
        {20240101, 1}, {20240229, 60}, {20240301, 61}, {20241231, 366}, {20231231, 365},
        {20230301, 60}, {21000229, 60}, // every fourth year, as stored flags expect
        {20230229, 0}, {20231399, 0}, {20230431, 0}, {20230100, 0}, {18991231, 0}, {0, 0}, {-20240101, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DayOfYear(c.date), c.day) << c.date;
}

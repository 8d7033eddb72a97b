// The history store fed with answers and market descriptions.
#include "datamgr/DayFileStore.h"

#include "HistoryTestSupport.h"
#include "HistoryStoreTestSupport.h"
#include "common/StatusMessages.h"

#include <set>

using namespace historytest;
namespace fs = std::filesystem;

namespace {

// Each test gets its own scratch directory and log, so stores of different tests share nothing on
// disk. The store's log callback writes into the fixture, which therefore has to outlive the
// store.
class DayFileStoreTest : public ::testing::Test {
protected:
    // Makes 2024 the current year, so the 2023 bars used below count as a past year.
    void SetUp() override { SetToday(20240614); }

    std::unique_ptr<DayFileStore> MakeStore(size_t maxOpen = DayFileStore::kDefaultOpenFiles)
    {
        return std::make_unique<DayFileStore>(dir.Path(), [this](std::string_view line) { log.emplace_back(line); },
                                              maxOpen);
    }
    std::string DataFile(const std::string& market, const std::string& commodity) const
    {
        return dir.Path() + "/base1/" + market + "/" + commodity + ".dat";
    }
    // Every file under the scratch directory, relative to it.
    std::set<std::string> Tree() const
    {
        // A set, because directory iteration has no fixed order and two snapshots must compare
        // equal. Directories are listed as well as files.
        std::set<std::string> out;
        for (const auto& e : fs::recursive_directory_iterator(dir.Path()))
            out.insert(fs::relative(e.path(), dir.Path()).string());
        return out;
    }

    ScratchDir dir;
    std::vector<std::string> log;
};

// Counts the entries Linux lists for this process. The iterator's own descriptor is counted as
// well, so only the difference of two calls means something.
int OpenDescriptors()
{
    int n = 0;
    for (const auto& e : fs::directory_iterator("/proc/self/fd")) {
        (void)e;
        ++n;
    }
    return n;
}

} // namespace

// A description alone is enough to make a market's directory and a data file per commodity. The
// start of 7 and liquidity of 2.5 are not given here; they come from the Market helper.
TEST_F(DayFileStoreTest, MarketDescriptionCreatesDirectoryAndNamedFiles)
{
    auto store = MakeStore();
    ASSERT_TRUE(store->HasHistory());
    ASSERT_TRUE(store->Accept(Market("M1", {}).get()));
    store->Process(Market("M1", {{"C1", "Copper"}, {"C2", "Zinc"}, {"", "no code"}}).get());
    EXPECT_TRUE(fs::is_directory(dir.Path() + "/base1/M1"));
    for (const auto& [code, name] : {std::pair{"C1", "Copper"}, std::pair{"C2", "Zinc"}}) {
        // Opened apart from the store, so the check is on what reached the disk.
        HistoryFile file;
        ASSERT_EQ(file.Open(DataFile("M1", code)), 1) << code;
        EXPECT_EQ(ReadFixedText(file.Header().comm_code), code);
        EXPECT_EQ(ReadFixedText(file.Header().comm_name), name);
        EXPECT_EQ(file.Header().start, 7);
        EXPECT_EQ(file.Header().liquidity, 2.5f);
    }
    // Exactly two entries: the one without a code made no file, and no working file was left
    // beside the others.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path() + "/base1/M1"), fs::directory_iterator()), 2);
}

// Shows the rules for past years: bars need a known market, the first answer for a year stays, and
// an empty year is stored as known.
TEST_F(DayFileStoreTest, YearBarsStoredOnceAndOnlyWhereTheMarketIsKnown)
{
    auto store = MakeStore();
    auto answer = YearAnswer("M1", "C1", "2023", {20230103, 20230104});
    // Accept does not ask whether the market is known, so it says yes although Process then drops
    // the bars.
    EXPECT_TRUE(store->Accept(answer.get()));
    store->Process(answer.get());
    EXPECT_FALSE(fs::exists(dir.Path() + "/base1/M1")); // no market directory yet: dropped

    store->OnMark(*Market("M1", {{"C1", "Copper"}}));
    EXPECT_EQ(store->OnYearBars(*answer), 1);
    const auto image = ReadBytes(DataFile("M1", "C1"));
    // The second answer for 2023 returns 1 because the year is there already, and its bar is
    // ignored: the file stays the same byte for byte.
    EXPECT_EQ(store->OnYearBars(*YearAnswer("M1", "C1", "2023", {20230105})), 1);
    EXPECT_EQ(ReadBytes(DataFile("M1", "C1")), image);

    EXPECT_EQ(store->QueryYear("M1", "C1", 2023, nullptr, nullptr), 1);
    EXPECT_EQ(store->QueryYear("M1", "C1", 2022, nullptr, nullptr), 0);
    std::vector<QuoteBar> bars;
    ASSERT_EQ(store->ReadDayBars("M1", "C1", 2023, bars), 1);
    ASSERT_EQ(bars.size(), 2u);
    EXPECT_EQ(bars[0].date, 20230103);
    EXPECT_EQ(bars[0].time, 0);
    EXPECT_EQ(bars[1].close, 11.5f);
    EXPECT_EQ(bars[1].money, 12.5f);
    EXPECT_EQ(bars[1].sell_num, 4.0f);

    // A year the server reports without bars is known, so it is not asked again.
    EXPECT_EQ(store->OnYearBars(*YearAnswer("M1", "C1", "2019", {})), 1);
    EXPECT_EQ(store->QueryYear("M1", "C1", 2019, nullptr, nullptr), 1);
    bars.clear();
    // A result of 1 with no bars means the year is known to be empty, while 0 would mean it is not
    // on file.
    EXPECT_EQ(store->ReadDayBars("M1", "C1", 2019, bars), 1);
    EXPECT_TRUE(bars.empty());
    // A refused year (the decoder's "0") is never filed as an empty year.
    EXPECT_EQ(store->OnYearBars(*YearAnswer("M1", "C1", "0", {})), 0);
    EXPECT_EQ(store->QueryYear("M1", "C1", 0, nullptr, nullptr), 0);
}

TEST_F(DayFileStoreTest, CurrentYearBarsOnlyForTheClocksYear)
{
    auto store = MakeStore();
    store->OnMark(*Market("M1", {{"C1", "Copper"}}));
    int count = -1, date = -1;
    EXPECT_EQ(store->QueryYear("M1", "C1", 2024, &count, &date), 0);
    // The date is set even when the result is 0: with nothing stored it is the first day of the
    // year.
    EXPECT_EQ(date, 20240101);

    // These bars start in 2023 while the clock is in 2024, so they are refused and the next query
    // still finds nothing.
    EXPECT_EQ(store->OnRecentBars(*RecentAnswer("M1", "C1", 20231229, {20231229, 20231230})), 0);
    EXPECT_EQ(store->QueryYear("M1", "C1", 2024, &count, &date), 0);

    store->Process(RecentAnswer("M1", "C1", 20240101, {20240612, 20240613}).get());
    EXPECT_EQ(store->QueryYear("M1", "C1", 2024, &count, &date), 1);
    EXPECT_EQ(count, 2);
    // With bars up to 20240613 the date has moved on to 20240614, which is also the clock's today.
    EXPECT_EQ(date, 20240614);
    std::vector<QuoteBar> bars;
    ASSERT_EQ(store->ReadDayBars("M1", "C1", 2024, bars), 1);
    ASSERT_EQ(bars.size(), 2u);
    EXPECT_EQ(bars[1].close, 21.0f);
}

TEST_F(DayFileStoreTest, SessionsOfManyCommoditiesUnderTheCloseDate)
{
    auto store = MakeStore();
    store->OnMark(*Market("M1", {{"C1", "Copper"}, {"C2", "Zinc"}}));
    // The head gives the close date for all items. The first section of C1 runs from 21:00 on the
    // 12th to 02:30 on the 13th (23000), yet is filed under 20240613; the item without a code is
    // passed over.
    auto answer = Answer({321, {{"mark_code", "M1"}, {"close_date", "20240613"}, {"close_time", "150000"}}},
                         {{322,
                           {{"comm_code", "C1"}, {"time_num", "2"}, {"start_date1", "20240612"},
                            {"start_time1", "210000"}, {"end_date1", "20240613"}, {"end_time1", "23000"},
                            {"start_date2", "20240613"}, {"start_time2", "90000"}, {"end_date2", "20240613"},
                            {"end_time2", "150000"}}},
                          {322, {{"comm_code", ""}, {"time_num", "1"}}},
                          {322, {{"comm_code", "C2"}, {"time_num", "0"}}}});
    ASSERT_TRUE(store->Accept(answer.get()));
    store->Process(answer.get());

    std::vector<TradeSession> sessions;
    ASSERT_EQ(store->HasSessions("M1", "C1", 20240613), 1);
    ASSERT_EQ(store->ReadSessions("M1", "C1", 20240613, sessions), 1);
    ASSERT_EQ(sessions.size(), 2u);
    EXPECT_EQ(sessions[0].start_time, 210000);
    EXPECT_EQ(sessions[0].end_date, 20240613);
    EXPECT_EQ(sessions[1].end_time, 150000);
    EXPECT_EQ(sessions[1].trade_date, 20240613);
    // No sessions, but the date is known.
    EXPECT_EQ(store->HasSessions("M1", "C2", 20240613), 1);
    sessions.clear();
    EXPECT_EQ(store->ReadSessions("M1", "C2", 20240613, sessions), 1);
    EXPECT_TRUE(sessions.empty());
    EXPECT_EQ(store->HasSessions("M1", "C2", 20240612), 0);
}

TEST_F(DayFileStoreTest, TickAnswersOfBothCommandsFileTheirDate)
{
    auto store = MakeStore();
    store->OnMark(*Market("M1", {{"C1", "Copper"}}));
    // Builds the same one-tick answer for either command, with the item command one above the
    // head's: 297 with 298, 369 with 370.
    const auto ticks = [](int command, const std::string& date) {
        return Answer({command, {{"mark_code", "M1"}, {"comm_code", "C1"}, {"start_date", date}}},
                      {{command + 1,
                        {{"date", date}, {"time", "93001"}, {"cur", "5.25"}, {"volume", "3.00"}, {"create", "1.00"},
                         {"delete", "0.00"}, {"direction", "2.00"}}}});
    };
    auto past = ticks(297, "20240610");
    ASSERT_TRUE(store->Accept(past.get()));
    EXPECT_EQ(store->HasTicks("M1", "C1", 20240610), 0);
    store->Process(past.get());
    EXPECT_EQ(store->HasTicks("M1", "C1", 20240610), 1);
    store->Process(ticks(369, "20240611").get());
    EXPECT_EQ(store->HasTicks("M1", "C1", 20240611), 1);

    std::vector<TickRecord> read;
    ASSERT_EQ(store->ReadTicks("M1", "C1", 20240610, read), 1);
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].time, 93001);
    EXPECT_EQ(read[0].cur, 5.25f);
    EXPECT_EQ(read[0].create, 1.0f);
    EXPECT_EQ(read[0].direction, 2);

    // A direction that is no 16-bit number is stored as none, not as a wrapped value.
    auto odd = Answer({297, {{"mark_code", "M1"}, {"comm_code", "C1"}, {"start_date", "20240607"}}},
                      {{298, {{"date", "20240607"}, {"direction", "1e30"}}}, {298, {{"direction", "-7.00"}}}});
    store->Process(odd.get());
    read.clear();
    ASSERT_EQ(store->ReadTicks("M1", "C1", 20240607, read), 1);
    // Both items are filed under the head's start_date, although the second has no date of its
    // own.
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0].direction, 0);
    // -7 fits in 16 bits and keeps its sign; 1e30 does not fit and became 0 above.
    EXPECT_EQ(read[1].direction, -7);
}

TEST_F(DayFileStoreTest, AcceptsItsMessagesOnly)
{
    auto store = MakeStore();
    IPCS_TIME_CORRE time;
    EXPECT_TRUE(store->Accept(&time));
    EXPECT_FALSE(store->Accept(nullptr));
    EXPECT_FALSE(store->Accept(Answer({291, {{"mark_code", "M1"}}}, {}).get()));
    IPCS_STATUS_SET other;
    EXPECT_FALSE(store->Accept(&other));
}

TEST_F(DayFileStoreTest, ServerTimeMovesTheDayFileClock)
{
    IPCS_TIME_CORRE time;
    time.serverDate = 20251231;
    time.serverTime = 235959;
    // The tick says when the server time held, so the clock can add the milliseconds passed since.
    time.tick = static_cast<int>(platform::TickCount32());
    SetDayFileClock(time);
    EXPECT_EQ(DayFileToday(), 20251231);
    time.tick -= 2000; // two seconds have passed since that time held
    // 23:59:59 plus two seconds is 00:00:01, so the day and the year both roll over.
    SetDayFileClock(time);
    EXPECT_EQ(DayFileToday(), 20260101);
}

TEST_F(DayFileStoreTest, CodesThatAreNotPlainNamesCreateNothing)
{
    auto store = MakeStore();
    store->OnMark(*Market("M1", {{"C1", "Copper"}}));
    // The bad names would land inside the scratch directory if they were used as paths: market
    // ../x gives base1/../x, next to base1. So comparing trees catches them.
    const auto before = Tree();
    const struct {
        const char* market;
        const char* commodity;
        int markResult; // a description's entry without a code is only skipped
    } cases[] = {
        {"..", "C1", 0},     {"M1", "..", 0},        {"../x", "C1", 0},      {"M1", "../x", 0},
        {"a/b", "C1", 0},    {"M1", "a/b", 0},       {"M1", "ABCDEFGHI", 0}, {"ABCDEFGHI", "C1", 0},
        {"", "C1", 0},       {"M1", "", 1},          {"M1", "a\\b", 0},      {"M1", "C.1", 0},
        {"M1", "C\x01", 0},
    };
    for (const auto& c : cases) {
        log.clear();
        EXPECT_EQ(store->OnYearBars(*YearAnswer(c.market, c.commodity, "2023", {20230103})), 0)
            << c.market << "/" << c.commodity;
        EXPECT_EQ(store->OnTicks(*Answer({369, {{"mark_code", c.market}, {"comm_code", c.commodity},
                                                {"start_date", "20240610"}}},
                                         {})),
                  0);
        EXPECT_EQ(store->OnMark(*Market(c.market, {{c.commodity, "x"}})), c.markResult)
            << c.market << "/" << c.commodity;
        EXPECT_EQ(store->QueryYear(c.market, c.commodity, 2023, nullptr, nullptr), 0);
        EXPECT_EQ(Tree(), before) << c.market << "/" << c.commodity;
        // An empty code need not be logged; any other refused name must be.
        if (*c.market && *c.commodity) {
            EXPECT_FALSE(log.empty()) << c.market << "/" << c.commodity;
        }
    }
    // A name that looks like the base directory is still only a name inside it.
    EXPECT_EQ(store->OnMark(*Market("base1", {{"base1", "x"}})), 1);
    EXPECT_TRUE(fs::exists(dir.Path() + "/base1/base1/base1.dat"));
}

TEST_F(DayFileStoreTest, OpenFilesAreBoundedAndReopenedOnDemand)
{
    // Twelve files against a limit of four: at least eight must be closed again while the answers
    // come in.
    auto store = MakeStore(4);
    std::vector<std::pair<std::string, std::string>> commodities;
    for (int i = 0; i < 12; ++i)
        commodities.emplace_back("C" + std::to_string(i), "n");
    // Taken after the store is made, so only what it opens from here on counts towards the
    // difference.
    const int fdsBefore = OpenDescriptors();
    store->OnMark(*Market("M1", commodities));
    for (int i = 0; i < 12; ++i)
        ASSERT_EQ(store->OnYearBars(*YearAnswer("M1", "C" + std::to_string(i), "2023", {20230103 + i})), 1) << i;
    EXPECT_LE(OpenDescriptors() - fdsBefore, 4);
    for (int i = 0; i < 12; ++i) {
        std::vector<QuoteBar> bars;
        // Each file has its own date, 20230103 to 20230114, so reading through a wrong or stale
        // handle would show.
        ASSERT_EQ(store->ReadDayBars("M1", "C" + std::to_string(i), 2023, bars), 1) << i;
        ASSERT_EQ(bars.size(), 1u);
        EXPECT_EQ(bars[0].date, 20230103 + i);
    }
    EXPECT_LE(OpenDescriptors() - fdsBefore, 4);
}

TEST_F(DayFileStoreTest, AFileThatCannotBeReadIsNeverReplaced)
{
    auto store = MakeStore();
    // Makes the market directory but no data file, leaving the place of C1.dat free for the
    // directory below.
    store->OnMark(*Market("M1", {}));
    // Not a format problem: a directory where the file should be.
    fs::create_directory(DataFile("M1", "C1"));
    fs::path inside = fs::path(DataFile("M1", "C1")) / "keep";
    WriteBytes(inside.string(), {1, 2, 3});
    EXPECT_EQ(store->OnYearBars(*YearAnswer("M1", "C1", "2023", {20230103})), 0);
    EXPECT_EQ(store->QueryYear("M1", "C1", 2023, nullptr, nullptr), 0);
    EXPECT_TRUE(fs::is_directory(DataFile("M1", "C1")));
    EXPECT_EQ(ReadBytes(inside.string()), (std::vector<uint8_t>{1, 2, 3}));
    // Setting aside is for files whose content is bad; a path that cannot be opened as a file
    // stays under its name.
    EXPECT_FALSE(fs::exists(DataFile("M1", "C1") + ".damaged"));
}

TEST_F(DayFileStoreTest, WithoutAWritableBaseDirectoryThereIsNoHistory)
{
    // A plain file blocks the directory for every user, which removing write permission would not
    // do for root.
    WriteBytes(dir.File("base1"), {'x'}); // a file where the directory belongs
    auto store = MakeStore();
    EXPECT_FALSE(store->HasHistory());
    EXPECT_FALSE(log.empty());
    EXPECT_EQ(store->OnMark(*Market("M1", {{"C1", "Copper"}})), 0);
    EXPECT_EQ(store->OnYearBars(*YearAnswer("M1", "C1", "2023", {20230103})), 0);
    std::vector<QuoteBar> bars;
    EXPECT_EQ(store->ReadDayBars("M1", "C1", 2023, bars), 0);
    EXPECT_EQ(ReadBytes(dir.File("base1")), std::vector<uint8_t>{'x'});
}

// CSV export: the exact bytes of a grid, the file name, writing and its failures.
#include "trade/GridExporter.h"
#include "trade/TradeGridRules.h"
#include "trade/TradeListFill.h"

#include "platform/TextCodec.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace {

using namespace trade;
using gridkit::GridModel;

// Binary mode keeps the bytes as they are on disk. A missing file reads as an empty string, the
// same as an empty file.
std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string Gbk(const char* utf8) { return platform::Utf8ToGbk(utf8); }

// Gives each test an empty directory of its own. The process id in the name keeps test processes
// that run side by side apart, and the removal in TearDown lets the next test of the same process
// use the name again.
class ExportFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = std::filesystem::temp_directory_path() / ("velmora_csv_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        // Just a name so far; the file does not exist until a test writes it.
        path = (dir / "out.csv").string();
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::filesystem::path dir;
    std::string path;
};

// Compares the whole text of a filled list rather than parts of it, so a change in quoting,
// separators, number format or line ends shows up here.
TEST_F(ExportFixture, BytesOfASmallListAndOfAnEmptyOne)
{
    GridModel grid;
    SetupTradeGrid(grid, GridSpecOf(TradeGridKind::Order));
    TradeListRows rows;
    rows.count = 2;
    rows.writeRow = [](GridModel& g, int r) {
        PutText(g, 0, r, r == 0 ? "A\"B" : "=SUM(A1)");
        PutText(g, 1, r, Gbk(r == 0 ? "名称" : "-x"));
        // Columns 2 to 6 get the same number, so the expected text shows each column's own format:
        // 1234.5 comes out as 1234 in the quantity column and as 1,234.50 in the others.
        for (int c = 2; c < 7; ++c)
            PutNumber(g, c, r, r == 0 ? 1234.5 : -2.0);
    };
    // Writes column 5 alone; the other number columns of the totals row must then come out as
    // empty quoted fields.
    rows.writeTotals = [](GridModel& g, int r) { g.QuickSetNumber(5, r, -1000.0); };
    FillTradeList(grid, TradeGridSort{}, rows);

    // The expected bytes are GBK. The row with the apostrophes is plain ASCII and needs no
    // conversion, and the last row has no line end.
    const std::string expected =
        Gbk("\"代码\",\"名称\",\"持仓数量\",\"成本价\",\"最新价\",\"市值\",\"浮动盈亏\"\r\n") +
        // a quote inside is doubled; grouped money keeps its comma inside the quotes
        Gbk("\"A\"\"B\",\"名称\",\"1234\",\"1,234.50\",\"1,234.50\",\"1,234.50\",\"1,234.50\"\r\n") +
        // texts that a spreadsheet would evaluate get an apostrophe; numbers never
        "\"'=SUM(A1)\",\"'-x\",\"-2\",\"-2.00\",\"-2.00\",\"-2.00\",\"-2.00\"\r\n" +
        Gbk("\"汇总\",\"\",\"\",\"\",\"\",\"-1,000.00\",\"\"");
    EXPECT_EQ(GridExporter::BuildCsvText(grid), expected);

    GridModel withdraw;
    SetupTradeGrid(withdraw, GridSpecOf(TradeGridKind::ConsignWithdraw));
    ClearTradeList(withdraw);
    const std::string empty = GridExporter::BuildCsvText(withdraw);
    EXPECT_EQ(empty.substr(0, 3), "\"\",") << "the empty heading is an empty quoted field";
    // Skips the heading line by going past the first CR LF, two bytes long, and compares all that
    // follows.
    EXPECT_EQ(empty.substr(empty.find("\r\n") + 2), "\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\"")
        << "the placeholder row: one line of empty fields, no line end";
}

TEST_F(ExportFixture, CharactersWithoutGbkFormBecomeQuestionMarks)
{
    GridModel grid;
    SetupTradeGrid(grid, GridSpecOf(TradeGridKind::Order));
    grid.SetNumberRows(1);
    // The text goes in directly as UTF-8, while PutText above was given GBK bytes. The emoji's
    // four UTF-8 bytes must give a single question mark.
    grid.QuickSetText(0, 0, "a😀b");
    const std::string csv = GridExporter::BuildCsvText(grid);
    EXPECT_NE(csv.find("\"a?b\""), std::string::npos) << csv;
}

TEST_F(ExportFixture, FileNamesByKindAndLocalTime)
{
    GridExporter exporter;
    EXPECT_STREQ(GridExporter::KindName(0), "AccountHis");
    EXPECT_STREQ(GridExporter::KindName(5), "ReConsign");
    EXPECT_STREQ(GridExporter::KindName(42), "CSV");
    std::tm tm{};
    // A tm counts years from 1900 and months from 0, so 113 and 4 stand for May 2013.
    tm.tm_year = 113;
    tm.tm_mon = 4;
    tm.tm_mday = 6;
    tm.tm_hour = 9;
    tm.tm_min = 30;
    tm.tm_sec = 15;
    // Minus one lets mktime work out daylight saving itself, so that the local time in the file
    // name is again 09:30:15.
    tm.tm_isdst = -1;
    const time_t when = std::mktime(&tm);
    exporter.SetKind(ExportBargainHis);
    EXPECT_EQ(exporter.MakeFileName(when), "BargainHis20130506093015.csv");
    // An exporter whose kind was never set uses the same CSV prefix as the unknown kind 42.
    EXPECT_EQ(GridExporter{}.MakeFileName(when), "CSV20130506093015.csv");
}

TEST_F(ExportFixture, ReplacesAChosenFileAndReportsFailures)
{
    std::string proposed;
    std::vector<std::string> errors;
    // The first callback receives the proposed name and returns the path to write, or nothing to
    // cancel; the second receives error texts.
    GridExporter exporter(
        [&](const std::string& name) -> std::optional<std::string> {
            proposed = name;
            return path;
        },
        [&](const std::string& e) { errors.push_back(e); });
    exporter.SetKind(ExportConsign);
    // The first text is longer than the second on purpose: without truncation its tail would
    // remain after "second".
    ASSERT_EQ(exporter.Export("first text, longer"), 1);
    EXPECT_EQ(proposed.substr(0, 7), "Consign");
    ASSERT_EQ(exporter.Export("second"), 1);
    EXPECT_EQ(ReadAll(path), "second") << "a confirmed overwrite replaces the file";
    EXPECT_TRUE(errors.empty());

    // Cancelling and failing both return 0, so the error list is what tells them apart.
    GridExporter cancelled([](const std::string&) { return std::nullopt; }, [&](const std::string& e) {
        errors.push_back(e);
    });
    EXPECT_EQ(cancelled.Export("x"), 0);
    EXPECT_TRUE(errors.empty()) << "cancelling shows nothing";

    // The parent directories are never created, so the file cannot be opened.
    const std::string unwritable = (dir / "no" / "such" / "dir.csv").string();
    GridExporter failing([&](const std::string&) { return unwritable; }, [&](const std::string& e) {
        errors.push_back(e);
    });
    EXPECT_EQ(failing.Export("x"), 0) << "a failure is never a success";
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(unwritable), std::string::npos);

    std::string error;
    // On Linux /dev/full opens normally and refuses the written data for lack of space. Five bytes
    // may sit in a stream buffer until a flush, so checking the open alone would miss this
    // failure.
    EXPECT_FALSE(GridExporter::WriteFile("/dev/full", "bytes", &error)) << "a failed write is reported";
    EXPECT_FALSE(error.empty());
}

} // namespace

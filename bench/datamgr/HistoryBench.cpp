// Reading ten years of day bars of one commodity from its history file,
// against the least the same read must do: zlib uncompress of the same
// arrays and the cipher over the same header, table and current-year block.
// And the cost of filing one more day's bar in a ten-year file.
// After the runs the ratio (file read throughput / least-work throughput) is
// printed; the goal is at least 0.7.
#include "common/QuoteData.h"
#include "datamgr/DayFileClock.h"
#include "datamgr/HistoryFile.h"
#include "datamgr/HistoryKey.h"
#include "net/AesContext.h"
#include "platform/TickCount.h"

#include "../RatioReporter.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr int kThisYear = 2024;
// Past years run from kFirstYear up to but not including kThisYear, so 2014 to 2023: ten arrays.
// This year's bars are written by a separate call and are not among the years the read benchmarks
// ask for.
constexpr int kFirstYear = kThisYear - 10;

// Takes the date as yyyymmdd: 20240614 gives tm_year 124, tm_mon 5 and tm_mday 14. The resulting
// local noon is handed over together with the tick count of the same moment.
void SetClock(int date)
{
    std::tm tm{};
    tm.tm_year = date / 10000 - 1900;
    tm.tm_mon = date / 100 % 100 - 1;
    tm.tm_mday = date % 100;
    tm.tm_hour = 12;
    // A negative value lets mktime work out whether daylight saving holds on that date.
    tm.tm_isdst = -1;
    SetDayFileClockBase(static_cast<int32_t>(std::mktime(&tm)), platform::TickCount32());
}

// Weekdays of a year, with prices on a random walk.
std::vector<QuoteBar> TradingYear(int year, unsigned* seed, int lastDate = 99999999)
{
    static const int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    std::vector<QuoteBar> bars;
    float price = 100;
    // The seven-day cycle starts from the year number and not from a calendar, so five days in
    // seven are kept, but not necessarily the real weekdays.
    int weekday = year % 7;
    // February loses its 29th day unless the year divides by four: 2023 gets 28 days, 2024 gets
    // 29.
    for (int m = 1; m <= 12; ++m)
        for (int d = 1; d <= kDays[m - 1] - (m == 2 && year % 4 != 0); ++d) {
            const int date = year * 10000 + m * 100 + d;
            // The increment stands first so that it also runs for days that are skipped. A skipped
            // day leaves seed and price as they were.
            if (++weekday % 7 >= 5 || date > lastDate)
                continue;
            *seed = *seed * 1103515245u + 12345u;
            // The shifted seed modulo 200 is 0 to 199, so a day moves the price by -1.00 to +0.99;
            // a remainder of 150 adds 0.50. The seed belongs to the caller, so the next year
            // continues the sequence while its price starts again at 100.
            price += static_cast<float>(static_cast<int>(*seed >> 16) % 200 - 100) / 100.0f;
            QuoteBar bar{};
            bar.date = date;
            bar.open = price;
            bar.high = price + 1.25f;
            bar.low = price - 0.75f;
            bar.close = price + 0.5f;
            bar.average = price + 0.2f;
            bar.volume = static_cast<float>(1000 + (*seed >> 20) % 5000);
            bar.money = bar.volume * bar.average;
            bars.push_back(bar);
        }
    return bars;
}

struct TenYearFile {
    std::string dir;
    std::string path;
    std::string templatePath;
    // Uncompressed size of the ten past years only. It is the bytes per pass of the three read
    // benchmarks and the size of the least-work output buffer.
    size_t barBytes = 0;
    std::vector<uint8_t> image;

    TenYearFile()
    {
        // mkdtemp writes the final name over the X's, so this must be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/velmora-bench-history-XXXXXX";
        if (!::mkdtemp(pattern))
            std::abort();
        dir = pattern;
        path = dir + "/C1.dat";
        templatePath = dir + "/template.dat";
        // The clock stands at 14 June 2024 and this year's bars end by the 13th, so the 14th is
        // the first day BM_AppendOneDay has to file.
        SetClock(kThisYear * 10000 + 614);
        HistoryFile file;
        if (!file.Create(path))
            std::abort();
        unsigned seed = 7;
        for (int year = kFirstYear; year < kThisYear; ++year) {
            const auto bars = TradingYear(year, &seed);
            barBytes += bars.size() * sizeof(QuoteBar);
            if (!file.WriteYearBars(year, bars))
                std::abort();
        }
        if (!file.WriteCurrentYearBars(TradingYear(kThisYear, &seed, kThisYear * 10000 + 613)))
            std::abort();
        // The file is closed before it is read back, so image and template are taken from the
        // finished file.
        file.Close();
        std::ifstream in(path, std::ios::binary);
        image.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        std::ofstream(templatePath, std::ios::binary).write(reinterpret_cast<const char*>(image.data()),
                                                            static_cast<std::streamsize>(image.size()));
    }
    ~TenYearFile() { std::system(("rm -rf '" + dir + "'").c_str()); }
};

TenYearFile& Fixture()
{
    // Built on the first call and destroyed at normal exit, which removes the directory.
    static TenYearFile fixture;
    return fixture;
}

// Open the file, read every past year, close: what a day-bar reply costs.
void BM_FileReadTenYears(benchmark::State& state)
{
    auto& f = Fixture();
    std::vector<QuoteBar> bars;
    for (auto _ : state) {
        HistoryFile file;
        if (!file.Open(f.path))
            state.SkipWithError("open failed");
        // Clearing keeps the vector's capacity, so its growth is not paid for again on each pass.
        bars.clear();
        for (int year = kFirstYear; year < kThisYear; ++year)
            file.ReadYearBars(year, bars);
        benchmark::DoNotOptimize(bars.data());
    }
    // All three read benchmarks count the same uncompressed bytes, so the ratio of their
    // throughputs is purely a ratio of times.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(f.barBytes));
}

// The same reads on a file that is already open (the store keeps recent ones open).
void BM_OpenFileReadTenYears(benchmark::State& state)
{
    auto& f = Fixture();
    HistoryFile file;
    if (!file.Open(f.path))
        state.SkipWithError("open failed");
    std::vector<QuoteBar> bars;
    for (auto _ : state) {
        bars.clear();
        for (int year = kFirstYear; year < kThisYear; ++year)
            file.ReadYearBars(year, bars);
        benchmark::DoNotOptimize(bars.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(f.barBytes));
}

// The least work: decipher header, year chunk and current-year block, and
// uncompress the ten arrays, all from memory.
void BM_LeastWorkTenYears(benchmark::State& state)
{
    auto& f = Fixture();
    HistoryFile file;
    if (!file.Open(f.path))
        state.SkipWithError("open failed");
    const HistoryFileHeader h = file.Header();
    const std::vector<YearBlock> years = file.YearTable();
    // Everything from byte 0 to the session index, still enciphered as on disk. The results go to
    // separate buffers, so each pass deciphers the same input again.
    std::vector<uint8_t> tables(f.image.begin(), f.image.begin() + h.session_index_offset);
    std::vector<uint8_t> block(f.image.begin() + h.current_block_offset,
                               f.image.begin() + h.current_block_offset + 400);
    std::vector<uint8_t> work(tables.size());
    std::vector<uint8_t> blockWork(block.size());
    AesContext& aes = DayFileDecryptContext();
    std::vector<uint8_t> raw(f.barBytes);
    for (auto _ : state) {
        aes.Crypt(tables.data(), work.data(), tables.size());
        aes.Crypt(block.data(), blockWork.data(), block.size());
        size_t at = 0;
        for (const auto& b : years) {
            // uncompress takes the room in len and returns the length written, so len is set anew
            // for each year; at then moves on to put the next array directly behind.
            uLongf len = static_cast<uLongf>(b.raw_size);
            uncompress(raw.data() + at, &len, f.image.data() + h.day_data_offset + b.data_offset,
                       static_cast<uLong>(b.packed_size));
            at += len;
        }
        benchmark::DoNotOptimize(raw.data());
        benchmark::DoNotOptimize(work.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(f.barBytes));
}

// One more day's bar into this year's array of a ten-year file.
void BM_AppendOneDay(benchmark::State& state)
{
    auto& f = Fixture();
    auto file = std::make_unique<HistoryFile>();
    int date = 0;
    // Puts the template back over the working file and sets the date to 14 June again. The file is
    // closed before its bytes are replaced and opened afresh afterwards.
    const auto restart = [&] {
        file->Close();
        std::ifstream in(f.templatePath, std::ios::binary);
        std::ofstream(f.path, std::ios::binary) << in.rdbuf();
        if (!file->Open(f.path))
            std::abort();
        date = kThisYear * 10000 + 614;
    };
    restart();
    for (auto _ : state) {
        // Months are filled only up to the 28th, so no month lengths are needed: after 20240628
        // comes 20240701. After 28 December the file starts over, which gives 15 + 6 * 28 = 183
        // appends per round. Timing is paused so that the copy does not count.
        if (date % 100 > 28) {
            state.PauseTiming();
            if (date / 100 % 100 == 12)
                restart();
            else
                date = (date / 100 + 1) * 100 + 1;
            state.ResumeTiming();
        }
        QuoteBar bar{};
        bar.date = date++;
        bar.close = 100;
        if (!file->WriteCurrentYearBars({bar}))
            state.SkipWithError("append failed");
    }
    // Leaves the working file as the fixture made it, for any benchmark or repetition that
    // follows.
    restart();
}

BENCHMARK(BM_FileReadTenYears);
BENCHMARK(BM_OpenFileReadTenYears);
BENCHMARK(BM_LeastWorkTenYears);
BENCHMARK(BM_AppendOneDay)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // Builds the ten-year file before the first benchmark starts.
    Fixture();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The entry is absent when a filter leaves the least-work run out; then no ratio is printed.
    const auto least = reporter.rates.find("BM_LeastWorkTenYears");
    if (least != reporter.rates.end() && least->second > 0) {
        std::printf("\nten years of day bars (%zu bytes of bars, file %zu bytes), throughput / least work "
                    "(goal >= 0.7):\n",
                    Fixture().barBytes, Fixture().image.size());
        for (const char* name : {"BM_FileReadTenYears", "BM_OpenFileReadTenYears"}) {
            const auto it = reporter.rates.find(name);
            // Reading at 700 MB/s against a least work of 1000 MB/s prints 0.70, just on the goal.
            if (it != reporter.rates.end())
                std::printf("  %-24s %.2f\n", name, it->second / least->second);
        }
    }
    benchmark::Shutdown();
    return 0;
}

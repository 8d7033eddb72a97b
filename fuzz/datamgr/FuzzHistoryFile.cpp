// A history file's bytes in, every read run, then one change of each kind.
// The bytes are taken as the plain image: the header, the table chunks and
// the current-year block are enciphered where the plain header puts them (as
// far as the bytes reach), so that the fuzzer gets past the cipher to the
// checks behind it. A first byte of 0xFF writes the bytes as they are; 0xFE
// and 0xFD take the rest as a mask over a well-formed sample image (with 0xFD
// the sample is also cut to the mask's length), so that the fuzzer starts
// from a file with every section filled without needing a corpus.
#include "common/QuoteData.h"
#include "datamgr/DayFileClock.h"
#include "datamgr/HistoryFile.h"
#include "datamgr/HistoryKey.h"
#include "net/AesContext.h"
#include "platform/TickCount.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

const std::string& FilePath()
{
    static const std::string path = [] {
        char pattern[] = "/tmp/velmora-fuzz-history-XXXXXX";
        const char* dir = ::mkdtemp(pattern);
        if (!dir)
            std::abort();
        return std::string(dir) + "/C1.dat";
    }();
    return path;
}

void EncipherAt(std::vector<uint8_t>& image, int64_t offset, size_t n)
{
    if (offset < 0 || static_cast<uint64_t>(offset) + n > image.size())
        return;
    DayFileEncryptContext().Crypt(image.data() + offset, image.data() + offset, n);
}

void EncipherLayout(std::vector<uint8_t>& image)
{
    if (image.size() < sizeof(HistoryFileHeader))
        return;
    HistoryFileHeader h;
    std::memcpy(&h, image.data(), sizeof h);
    const auto chunks = [](int32_t count) { return count > 0 ? (int64_t{count} + 31) / 32 : 0; };
    int64_t at = sizeof h;
    for (int64_t c = 0; c < chunks(h.year_count) && at < static_cast<int64_t>(image.size()); ++c, at += 12800)
        EncipherAt(image, at, 12800);
    for (int64_t c = 0; c < chunks(h.session_count) && at < static_cast<int64_t>(image.size()); ++c, at += 1024)
        EncipherAt(image, at, 1024);
    for (int64_t c = 0; c < chunks(h.tick_count) && at < static_cast<int64_t>(image.size()); ++c, at += 1024)
        EncipherAt(image, at, 1024);
    EncipherAt(image, h.current_block_offset, 400);
    EncipherAt(image, 0, sizeof h);
}

// A file with two past years, sessions, ticks and this year's bars, as the
// plain image (header, tables and block deciphered).
std::vector<uint8_t> MakeSample()
{
    const std::string path = FilePath() + ".sample";
    HistoryFile file;
    if (!file.Create(path))
        std::abort();
    QuoteBar bar{};
    bar.date = 20230104;
    bar.close = 3;
    file.WriteYearBars(2023, {bar, bar});
    bar.date = 20220105;
    file.WriteYearBars(2022, {bar});
    bar.date = 20240612;
    file.WriteCurrentYearBars({bar});
    const TradeSession session{20240612, 90000, 20240612, 150000, 20240612};
    file.WriteSessions(20240612, {session, session});
    file.WriteSessions(20240613, {});
    TickRecord tick{};
    tick.date = 20240612;
    file.WriteTicks(20240612, {tick, tick, tick});
    const int64_t tablesEnd = int64_t{file.Header().current_block_offset} + 400;
    file.Close();
    std::FILE* in = std::fopen(path.c_str(), "rb");
    std::vector<uint8_t> image;
    for (int c; in && (c = std::fgetc(in)) != EOF;)
        image.push_back(static_cast<uint8_t>(c));
    if (in)
        std::fclose(in);
    std::remove(path.c_str());
    DayFileDecryptContext().Crypt(image.data(), image.data(), static_cast<size_t>(tablesEnd));
    return image;
}

const std::vector<uint8_t>& Sample()
{
    static const std::vector<uint8_t> sample = MakeSample();
    return sample;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = [] {
        SetDayFileClockBase(1718352000, platform::TickCount32()); // mid-June 2024, whatever the clock says
        HistoryFile keyer;                   // keys the shared contexts
        return true;
    }();
    (void)ready;

    std::vector<uint8_t> image(data, data + size);
    if (size > 0 && (data[0] == 0xFE || data[0] == 0xFD)) {
        image = Sample();
        if (data[0] == 0xFD && size - 1 < image.size())
            image.resize(size - 1);
        for (size_t i = 1; i < size && i - 1 < image.size(); ++i)
            image[i - 1] ^= data[i];
    }
    if (size == 0 || data[0] != 0xFF)
        EncipherLayout(image);
    std::FILE* out = std::fopen(FilePath().c_str(), "wb");
    if (!out)
        return 0;
    std::fwrite(image.data(), 1, image.size(), out);
    std::fclose(out);

    HistoryFile file;
    if (!file.Open(FilePath()))
        return 0;
    std::vector<QuoteBar> bars;
    std::vector<TradeSession> sessions;
    std::vector<TickRecord> ticks;
    for (const auto& b : std::vector<YearBlock>(file.YearTable()))
        file.ReadYearBars(b.year, bars);
    for (const auto& e : std::vector<DateIndexEntry>(file.SessionIndex()))
        file.ReadSessions(e.date, sessions);
    for (const auto& e : std::vector<DateIndexEntry>(file.TickIndex()))
        file.ReadTicks(e.date, ticks);
    int count = 0, date = 0;
    file.CurrentYearInfo(&count, &date);
    file.ReadCurrentYearBars(bars);
    if (file.IsDamaged())
        return 0;

    // A file that passed its checks must also take changes.
    QuoteBar bar{};
    bar.date = 20240613;
    file.WriteCurrentYearBars({bar});
    bar.date = 19990104;
    file.WriteYearBars(1999, {bar});
    file.WriteSessions(19990104, {});
    TickRecord tick{};
    file.WriteTicks(19990104, {tick});
    HistoryFile again;
    if (again.Open(FilePath()) && (again.HasYear(1999) != file.HasYear(1999)))
        std::abort();
    return 0;
}

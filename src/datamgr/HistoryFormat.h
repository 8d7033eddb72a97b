#pragma once
// On-disk layout of a commodity's history file. Little-endian throughout;
// integers 32-bit signed, floats IEEE single precision, dates yyyymmdd.
//
//   header (128) | year table (chunks of 32 x 400) | session index (chunks of
//   32 x 32) | tick index (chunks of 32 x 32) | current-year block (400) |
//   day data | session data | tick data | current-year data
//
// The header, every table chunk and the current-year block are enciphered;
// the data regions hold zlib streams as compress() made them.
#include <bit>
#include <cstddef>
#include <cstdint>

static_assert(std::endian::native == std::endian::little, "history files are read and written as memory images");

namespace history {

constexpr int32_t kVersion = 1;
constexpr int32_t kEndMark = -1;
constexpr int32_t kValidMark = 1;

constexpr size_t kHeaderSize = 128;
constexpr size_t kYearBlockSize = 400;
constexpr size_t kIndexEntrySize = 32;
constexpr size_t kSlotsPerChunk = 32;
constexpr size_t kYearChunkSize = kSlotsPerChunk * kYearBlockSize;   // 12,800
constexpr size_t kIndexChunkSize = kSlotsPerChunk * kIndexEntrySize; // 1,024

constexpr size_t kBarSize = 56;
constexpr size_t kSessionSize = 20;
constexpr size_t kTickSize = 28;

// Bounds on what a file may claim, so that a damaged or foreign file cannot
// make us allocate or read without limit.
constexpr int32_t kMaxBarsPerYear = 366;
constexpr int32_t kMaxSessionsPerDate = 65535; // the wire counts sections in 16 bits
constexpr int32_t kMaxTicksPerDate = 2'000'000;
constexpr int32_t kMaxYearEntries = 4096;
constexpr int32_t kMaxDateEntries = 1 << 20;

} // namespace history

struct HistoryFileHeader {
    int32_t version;
    char comm_code[8];  // zero-filled, no terminator at 8 characters
    char comm_name[32]; // likewise at 32
    int32_t start;      // copied from the commodity entry as is
    float liquidity;    // likewise
    int32_t year_table_offset;
    int32_t day_data_offset;
    int32_t year_count;
    int32_t session_index_offset;
    int32_t session_data_offset;
    int32_t session_count;
    int32_t tick_index_offset;
    int32_t tick_data_offset;
    int32_t tick_count;
    int32_t current_block_offset;
    int32_t current_data_offset;
    int32_t reserved[7];
    int32_t end_mark;
};
static_assert(sizeof(HistoryFileHeader) == history::kHeaderSize);
static_assert(offsetof(HistoryFileHeader, comm_name) == 12);
static_assert(offsetof(HistoryFileHeader, start) == 44);
static_assert(offsetof(HistoryFileHeader, year_table_offset) == 52);
static_assert(offsetof(HistoryFileHeader, session_index_offset) == 64);
static_assert(offsetof(HistoryFileHeader, tick_index_offset) == 76);
static_assert(offsetof(HistoryFileHeader, current_block_offset) == 88);
static_assert(offsetof(HistoryFileHeader, reserved) == 96);
static_assert(offsetof(HistoryFileHeader, end_mark) == 124);

// An entry of the year table, and the layout of the current-year block.
struct YearBlock {
    int32_t valid;
    int32_t year;
    int32_t count;
    int32_t write_date;  // the day-file date of the write
    int32_t data_offset; // from the day data offset; 0 in the current-year block
    uint8_t day_flags[368]; // [d] is 1 when a bar of day of year d (1..366) is stored
    int32_t raw_size;    // count x 56
    int32_t packed_size;
    int32_t end_mark;
};
static_assert(sizeof(YearBlock) == history::kYearBlockSize);
static_assert(offsetof(YearBlock, day_flags) == 20);
static_assert(offsetof(YearBlock, raw_size) == 388);
static_assert(offsetof(YearBlock, end_mark) == 396);

// An entry of the session index and of the tick index.
struct DateIndexEntry {
    int32_t valid;
    int32_t date;
    int32_t count;
    int32_t data_offset; // from the session or tick data offset
    int32_t raw_size;    // count x 20 or count x 28
    int32_t packed_size;
    int32_t reserved;
    int32_t end_mark;
};
static_assert(sizeof(DateIndexEntry) == history::kIndexEntrySize);
static_assert(offsetof(DateIndexEntry, packed_size) == 20);
static_assert(offsetof(DateIndexEntry, end_mark) == 28);

// Day of year with February of 29 days in every year divisible by 4. Stored
// day flags depend on this rule, so it stays as it is. 0 for a date that is
// not a calendar date (see IsCalendarDate).
int DayOfYear(int date);

// yyyymmdd with year 1900..2100, month 1..12 and the day within its month
// (by the same leap rule as DayOfYear).
bool IsCalendarDate(int date);

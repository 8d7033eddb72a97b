/*
 * Keeps one history file as an enciphered header, three tables of enciphered chunks (years,
 * sessions, ticks), an enciphered block for the current year, and the zlib-packed arrays they
 * describe. Open loads and checks the header, tables and current block into state_; the Has and
 * Read methods answer from that state and unpack arrays from disk on demand. A change copies state
 * and file bytes into a Draft, edits both, and hands them to Commit, which replaces the file and
 * then the state. A failed change therefore leaves the old file and state_ in use. Arrays that
 * fail their checks set damaged_.
 */
#include "datamgr/HistoryFile.h"

#include "common/QuotaMark.h"
#include "datamgr/DayFileClock.h"
#include "datamgr/HistoryFileOps.h"
#include "datamgr/HistoryKey.h"
#include "net/AesContext.h"

#include <zlib.h>

#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <type_traits>

namespace {

using namespace history;

HistoryFileOps g_defaultOps;
// Commit fetches these operations on every call, so a replacement takes effect from the next
// commit.
HistoryFileOps* g_ops = &g_defaultOps;

// Rounds up to whole chunks: 0 entries need no chunk, 1 to kSlotsPerChunk entries need one, and
// one more entry needs a second.
int64_t Chunks(int64_t count) { return (count + static_cast<int64_t>(kSlotsPerChunk) - 1) / kSlotsPerChunk; }

// Works in place, so callers that still need the plain bytes pass a copy. The header, each table
// chunk and the current-year block are enciphered as separate units and must be deciphered with
// the same boundaries; the packed arrays do not go through here.
bool Encipher(void* bytes, size_t n)
{
    auto* p = static_cast<unsigned char*>(bytes);
    return DayFileEncryptContext().Crypt(p, p, n);
}

bool Decipher(void* bytes, size_t n)
{
    auto* p = static_cast<unsigned char*>(bytes);
    return DayFileDecryptContext().Crypt(p, p, n);
}

// A chunk ends with a mark behind its slots. It is copied out with memcpy because that position
// need not be aligned for an int32_t.
int32_t LastInt(const std::vector<uint8_t>& chunk)
{
    int32_t v = 0;
    std::memcpy(&v, chunk.data() + chunk.size() - sizeof v, sizeof v);
    return v;
}

// The buffer starts at zlib's worst-case size, so compress cannot run out of room, and is then cut
// to the bytes produced. That final size is what gets stored as packed_size.
bool Compress(const void* raw, size_t n, std::vector<uint8_t>& out)
{
    uLongf len = compressBound(static_cast<uLong>(n));
    out.resize(len);
    if (compress(out.data(), &len, static_cast<const Bytef*>(raw), static_cast<uLong>(n)) != Z_OK)
        return false;
    out.resize(len);
    return true;
}

int ThisYear() { return DayFileToday() / 10000; }

// The header's sections must follow each other exactly as the counts say,
// and the data regions must be in order and inside the file.
bool HeaderConsistent(const HistoryFileHeader& h, int64_t fileSize)
{
    // The marks are tested first: a header deciphered from foreign or broken bytes is unlikely to
    // carry both, and nothing else in it means anything then.
    if (h.end_mark != kEndMark || h.version != kVersion)
        return false;
    // The counts are bounded before they enter the offset arithmetic below and before Load
    // reserves memory for them.
    if (h.year_count < 0 || h.year_count > kMaxYearEntries || h.session_count < 0 ||
        h.session_count > kMaxDateEntries || h.tick_count < 0 || h.tick_count > kMaxDateEntries)
        return false;
    // Offsets are recomputed from the counts instead of being believed. With three empty tables
    // all the table offsets and the current block fall on kHeaderSize, and day data starts one
    // kYearBlockSize later, which is the layout Create writes.
    const int64_t sessionIndex = static_cast<int64_t>(kHeaderSize) + Chunks(h.year_count) * kYearChunkSize;
    const int64_t tickIndex = sessionIndex + Chunks(h.session_count) * kIndexChunkSize;
    const int64_t currentBlock = tickIndex + Chunks(h.tick_count) * kIndexChunkSize;
    if (h.year_table_offset != static_cast<int64_t>(kHeaderSize) || h.session_index_offset != sessionIndex ||
        h.tick_index_offset != tickIndex || h.current_block_offset != currentBlock ||
        h.day_data_offset != currentBlock + static_cast<int64_t>(kYearBlockSize))
        return false;
    // Neighbouring offsets may be equal, which means an empty region. Their order guarantees that
    // the region sizes Load computes by subtraction are not negative.
    return h.day_data_offset <= h.session_data_offset && h.session_data_offset <= h.tick_data_offset &&
           h.tick_data_offset <= h.current_data_offset && h.current_data_offset <= fileSize;
}

// Count, sizes and place of one stored array, inside a region of regionSize bytes.
bool ArrayConsistent(int32_t count, int32_t maxCount, int32_t rawSize, size_t recordSize, int32_t dataOffset,
                     int32_t packedSize, int64_t regionSize)
{
    // The product is taken in 64 bits, after the count is bounded, so a corrupt count can neither
    // overflow it nor lead ReadArray to a huge allocation.
    if (count < 0 || count > maxCount || static_cast<int64_t>(rawSize) != int64_t{count} * int64_t(recordSize))
        return false;
    // An empty array occupies no bytes and a non-empty one must occupy some; a mismatch either way
    // means the entry is corrupt.
    if (packedSize < 0 || dataOffset < 0 || (count == 0) != (packedSize == 0))
        return false;
    // The offset counts from the start of the region, not of the file, and the sum is 64-bit so
    // that two large values cannot wrap below the limit.
    return int64_t{dataOffset} + packedSize <= regionSize;
}

bool YearBlockConsistent(const YearBlock& b, int64_t regionSize)
{
    return b.valid == kValidMark && b.end_mark == kEndMark &&
           ArrayConsistent(b.count, kMaxBarsPerYear, b.raw_size, kBarSize, b.data_offset, b.packed_size, regionSize);
}

bool EntryConsistent(const DateIndexEntry& e, int32_t maxCount, size_t recordSize, int64_t regionSize)
{
    return e.valid == kValidMark && e.end_mark == kEndMark &&
           ArrayConsistent(e.count, maxCount, e.raw_size, recordSize, e.data_offset, e.packed_size, regionSize);
}

// Bar dates later become indexes into per-day arrays through DayOfYear, so a bar without a
// calendar date must not get past ReadArray. Sessions and ticks are not used as indexes here and
// are accepted as they are.
bool RecordValid(const QuoteBar& bar) { return IsCalendarDate(bar.date); }
bool RecordValid(const TradeSession&) { return true; }
bool RecordValid(const TickRecord&) { return true; }

// The source field may fill its whole width without a terminator, so strnlen limits the read to
// that width.
void SetCode(char (&field)[8], const char* text, size_t width)
{
    WriteFixedText(field, sizeof field, std::string_view(text, strnlen(text, width)), sizeof field);
}

} // namespace

HistoryFileOps& CurrentHistoryFileOps() { return *g_ops; }

// Passing null restores the default operations. The pointer is kept, not owned, so the object must
// outlive its use here.
void SetHistoryFileOps(HistoryFileOps* ops) { g_ops = ops ? ops : &g_defaultOps; }

HistoryFile::HistoryFile()
{
    // The cipher contexts have to be keyed before the first Encipher or Decipher, and every path
    // to those runs through an object of this class.
    KeyDayFileContexts();
    Reset();
}

HistoryFile::~HistoryFile() { Close(); }

// Clears the loaded state, the size and the damage flag but not path_ or file_. Close relies on
// it, so a caller must read the damage flag before closing.
void HistoryFile::Reset()
{
    std::memset(static_cast<void*>(&state_.header), 0, sizeof state_.header);
    std::memset(static_cast<void*>(&state_.current), 0, sizeof state_.current);
    state_.years.clear();
    state_.sessions.clear();
    state_.ticks.clear();
    fileSize_ = 0;
    damaged_ = false;
}

void HistoryFile::Close()
{
    if (file_)
        std::fclose(file_);
    file_ = nullptr;
    Reset();
}

// Builds a minimal image in an empty draft and lets Commit write it, which also leaves the new
// file open. An object that already has a file open returns 1 and creates nothing, whatever the
// path.
int HistoryFile::Create(const std::string& path)
{
    if (file_)
        return 1;
    Draft draft;
    HistoryFileHeader& h = draft.state.header;
    std::memset(static_cast<void*>(&h), 0, sizeof h);
    std::memset(static_cast<void*>(&draft.state.current), 0, sizeof draft.state.current);
    // Code, name, start and liquidity as this object holds them: zero when new.
    std::memcpy(h.comm_code, state_.header.comm_code, sizeof h.comm_code);
    std::memcpy(h.comm_name, state_.header.comm_name, sizeof h.comm_name);
    h.start = state_.header.start;
    h.liquidity = state_.header.liquidity;
    h.version = kVersion;
    // No table has a chunk yet, so all of them and the current block start right behind the
    // header. The data regions are empty and start together after that block, at the end of the
    // file.
    h.year_table_offset = h.session_index_offset = h.tick_index_offset = h.current_block_offset = kHeaderSize;
    h.day_data_offset = h.session_data_offset = h.tick_data_offset = h.current_data_offset =
        kHeaderSize + kYearBlockSize;
    h.end_mark = kEndMark;
    // The block is marked valid although it holds nothing, because Load demands the marks. Its
    // year stays 0, which matches no running year, so CurrentYearInfo reports nothing stored.
    draft.state.current.valid = kValidMark;
    draft.state.current.end_mark = kEndMark;
    if (!WriteHeader(draft) || !WriteCurrentBlock(draft))
        return 0;
    // Commit derives both the temporary and the final name from path_, so it must be set first; it
    // is cleared again when no file results.
    path_ = path;
    if (!Commit(draft)) {
        path_.clear();
        return 0;
    }
    return 1;
}

// Returns 1 at once when a file is already open, without comparing paths. Otherwise `why` tells a
// missing file, a system failure and damaged contents apart, so that the caller can set aside just
// the damaged ones.
int HistoryFile::Open(const std::string& path, OpenError* why)
{
    if (why)
        *why = OpenError::None;
    if (file_)
        return 1;
    file_ = std::fopen(path.c_str(), "rbe");
    if (!file_) {
        if (why)
            *why = errno == ENOENT ? OpenError::Missing : OpenError::Io;
        return 0;
    }
    path_ = path;
    const OpenError result = Load();
    // Load may have filled part of state_ before it failed; Close drops that together with the
    // file handle.
    if (result != OpenError::None) {
        Close();
        path_.clear();
        if (why)
            *why = result;
        return 0;
    }
    return 1;
}

// On failure *damaged tells the cause: true when the range lies outside the known size or the file
// ends early, false when seeking or reading failed in the system. The flag is reset on each call,
// so callers that accumulate it must merge it themselves.
bool HistoryFile::ReadAt(int64_t offset, void* out, size_t n, bool* damaged)
{
    *damaged = false;
    if (offset < 0 || offset + static_cast<int64_t>(n) > fileSize_) {
        *damaged = true;
        return false;
    }
    if (fseeko(file_, static_cast<off_t>(offset), SEEK_SET) != 0)
        return false;
    if (std::fread(out, 1, n, file_) != n) {
        // Shorter than it was a moment ago: not something to trust either.
        *damaged = !std::ferror(file_);
        std::clearerr(file_);
        return false;
    }
    return true;
}

HistoryFile::OpenError HistoryFile::Load()
{
    // The size comes first because ReadAt checks each range against fileSize_. Anything but a
    // regular file is refused as an I/O problem, not as damage.
    struct stat st {};
    if (fstat(fileno(file_), &st) != 0 || !S_ISREG(st.st_mode))
        return OpenError::Io;
    fileSize_ = st.st_size;
    bool damaged = false;
    // Reads the flag at the moment of the call, so a failed decipher, which leaves it false, comes
    // out as Io.
    const auto failed = [&] { return damaged ? OpenError::Damaged : OpenError::Io; };

    HistoryFileHeader& h = state_.header;
    if (!ReadAt(0, &h, sizeof h, &damaged))
        return failed();
    if (!Decipher(&h, sizeof h))
        return OpenError::Io;
    // The counts and offsets used from here on come from this header, so no table may be read
    // before it has passed.
    if (!HeaderConsistent(h, fileSize_))
        return OpenError::Damaged;

    struct TableRead {
        int64_t offset;
        int32_t count;
        size_t chunkSize;
        size_t slotSize;
    };
    // Reads a table chunk by chunk: decipher, check the end mark, then take slots until the
    // header's count is reached. Unused slots at the end of the last chunk are not examined. One
    // bad slot rejects the whole file.
    const auto readTable = [&](const TableRead& t, auto& table, auto slotOk) {
        std::vector<uint8_t> chunk(t.chunkSize);
        table.clear();
        table.reserve(static_cast<size_t>(t.count));
        for (int64_t c = 0; c < Chunks(t.count); ++c) {
            if (!ReadAt(t.offset + c * static_cast<int64_t>(t.chunkSize), chunk.data(), chunk.size(), &damaged))
                return false;
            if (!Decipher(chunk.data(), chunk.size()))
                return false;
            if (LastInt(chunk) != kEndMark) {
                damaged = true;
                return false;
            }
            for (size_t s = 0; s < kSlotsPerChunk && table.size() < static_cast<size_t>(t.count); ++s) {
                typename std::remove_reference_t<decltype(table)>::value_type entry;
                std::memcpy(&entry, chunk.data() + s * t.slotSize, sizeof entry);
                if (!slotOk(entry)) {
                    damaged = true;
                    return false;
                }
                table.push_back(entry);
            }
        }
        return true;
    };
    // Each region ends where the next begins; these sizes are the limits that the table entries'
    // offsets are checked against.
    const int64_t dayRegion = int64_t{h.session_data_offset} - h.day_data_offset;
    const int64_t sessionRegion = int64_t{h.tick_data_offset} - h.session_data_offset;
    const int64_t tickRegion = int64_t{h.current_data_offset} - h.tick_data_offset;
    if (!readTable({h.year_table_offset, h.year_count, kYearChunkSize, kYearBlockSize}, state_.years,
                   [&](const YearBlock& b) { return YearBlockConsistent(b, dayRegion); }))
        return failed();
    if (!readTable({h.session_index_offset, h.session_count, kIndexChunkSize, kIndexEntrySize}, state_.sessions,
                   [&](const DateIndexEntry& e) {
                       return EntryConsistent(e, kMaxSessionsPerDate, kSessionSize, sessionRegion);
                   }))
        return failed();
    if (!readTable({h.tick_index_offset, h.tick_count, kIndexChunkSize, kIndexEntrySize}, state_.ticks,
                   [&](const DateIndexEntry& e) { return EntryConsistent(e, kMaxTicksPerDate, kTickSize, tickRegion); }))
        return failed();

    YearBlock& cur = state_.current;
    if (!ReadAt(h.current_block_offset, &cur, sizeof cur, &damaged))
        return failed();
    if (!Decipher(&cur, sizeof cur))
        return OpenError::Io;
    // The current year's region runs to the end of the file. Its array starts at the region's
    // first byte, hence the 0 below, and may be shorter than the region because a rewrite can
    // leave old bytes behind it.
    const int64_t currentRegion = fileSize_ - h.current_data_offset;
    if (cur.valid != kValidMark || cur.end_mark != kEndMark ||
        !ArrayConsistent(cur.count, kMaxBarsPerYear, cur.raw_size, kBarSize, 0, cur.packed_size, currentRegion))
        return OpenError::Damaged;
    return OpenError::None;
}

// A year stored with no bars has an entry too and answers 1, so an empty answer is remembered as
// well as a full one.
int HistoryFile::HasYear(int year) const
{
    if (!file_)
        return 0;
    for (const auto& b : state_.years)
        if (b.year == year)
            return 1;
    return 0;
}

int HistoryFile::HasSessions(int date) const
{
    if (!file_)
        return 0;
    for (const auto& e : state_.sessions)
        if (e.date == date)
            return 1;
    return 0;
}

int HistoryFile::HasTicks(int date) const
{
    if (!file_)
        return 0;
    for (const auto& e : state_.ticks)
        if (e.date == date)
            return 1;
    return 0;
}

// Without data for this year it returns 0, leaves *count alone and sets *date to January 1: for
// 2024 that is 2024 * 10000 + 101 = 20240101. Either pointer may be null.
int HistoryFile::CurrentYearInfo(int* count, int* date) const
{
    const int year = ThisYear();
    if (file_ && state_.current.year == year) {
        if (count)
            *count = state_.current.count;
        if (date)
            *date = state_.current.write_date;
        return 1;
    }
    if (date)
        *date = year * 10000 + 101;
    return 0;
}

// Copies the market description's fields into a copy of the header and commits only when something
// changed, since each commit rewrites the whole file.
int HistoryFile::WriteCommodity(const MarkCommodity& entry)
{
    if (!file_)
        return 0;
    HistoryFileHeader h = state_.header;
    SetCode(h.comm_code, entry.comm_code, sizeof entry.comm_code);
    const size_t nameLength = strnlen(entry.comm_name, sizeof h.comm_name);
    // The field is cleared before the copy so that no bytes of a longer old name survive; they
    // would also upset the whole-header comparison below. A name that fills the field has no
    // terminator.
    std::memset(h.comm_name, 0, sizeof h.comm_name);
    std::memcpy(h.comm_name, entry.comm_name, nameLength);
    h.start = entry.start;
    h.liquidity = entry.liquidity;
    // Every market description repeats the entries; an unchanged header
    // costs no rewrite.
    if (std::memcmp(&h, &state_.header, sizeof h) == 0)
        return 1;
    Draft draft;
    if (!BeginDraft(draft))
        return 0;
    draft.state.header = h;
    if (!WriteHeader(draft))
        return 0;
    return Commit(draft) ? 1 : 0;
}

// ---- reading ----

template <class Record>
int HistoryFile::ReadArray(int64_t offset, int32_t packedSize, int32_t count, std::vector<Record>& out)
{
    // Nothing is stored for an empty array, so success is reported without touching the file or
    // the list.
    if (count <= 0)
        return 1;
    std::vector<uint8_t> packed(static_cast<size_t>(packedSize));
    bool damaged = false;
    if (!ReadAt(offset, packed.data(), packed.size(), &damaged)) {
        damaged_ = damaged_ || damaged;
        return 0;
    }
    std::vector<Record> records(static_cast<size_t>(count));
    const size_t raw = records.size() * sizeof(Record);
    uLongf length = raw;
    // Unpacking must give exactly count records. A shorter result would leave zeroed records at
    // the end, so it counts as damage like a failed unpacking.
    if (uncompress(reinterpret_cast<Bytef*>(records.data()), &length, packed.data(), packed.size()) != Z_OK ||
        length != raw) {
        damaged_ = true;
        return 0;
    }
    for (const auto& r : records)
        if (!RecordValid(r)) {
            damaged_ = true;
            return 0;
        }
    // Records are appended only once all have been checked: a failed read leaves the caller's list
    // as it was, and a successful one keeps what was already in it.
    out.insert(out.end(), records.begin(), records.end());
    return 1;
}

// Returns 0 for a year that is not stored, unlike ReadSessions and ReadTicks, which return 1 for
// an absent date.
int HistoryFile::ReadYearBars(int year, std::vector<QuoteBar>& list)
{
    if (!file_)
        return 0;
    for (const auto& b : state_.years)
        if (b.year == year)
            return ReadArray(int64_t{state_.header.day_data_offset} + b.data_offset, b.packed_size, b.count, list);
    return 0;
}

int HistoryFile::ReadSessions(int date, std::vector<TradeSession>& list)
{
    if (!file_)
        return 0;
    for (const auto& e : state_.sessions)
        if (e.date == date)
            return ReadArray(int64_t{state_.header.session_data_offset} + e.data_offset, e.packed_size, e.count,
                             list);
    // An absent date is a success that adds nothing. HasSessions is what tells it from a date
    // stored with no sessions.
    return 1;
}

int HistoryFile::ReadTicks(int date, std::vector<TickRecord>& list)
{
    if (!file_)
        return 0;
    for (const auto& e : state_.ticks)
        if (e.date == date)
            return ReadArray(int64_t{state_.header.tick_data_offset} + e.data_offset, e.packed_size, e.count, list);
    return 1;
}

int HistoryFile::LoadCurrentYear(std::vector<QuoteBar>& array)
{
    // A block left from an earlier year is not served as this year's data after the clock passes
    // New Year.
    if (!file_ || state_.current.year != ThisYear())
        return 0;
    return ReadArray(state_.header.current_data_offset, state_.current.packed_size, state_.current.count, array);
}

int HistoryFile::ReadCurrentYearBars(std::vector<QuoteBar>& list) { return LoadCurrentYear(list); }

// ---- changing ----

bool HistoryFile::BeginDraft(Draft& draft)
{
    draft.state = state_;
    draft.image.resize(static_cast<size_t>(fileSize_));
    bool damaged = false;
    if (!ReadAt(0, draft.image.data(), draft.image.size(), &damaged)) {
        damaged_ = damaged_ || damaged;
        return false;
    }
    return true;
}

// Writes the image to a temporary file beside the target and renames it over the target, so
// readers of the path meet either the old or the new contents. On failure the temporary file is
// removed and the old handle and state_ stay in use.
bool HistoryFile::Commit(Draft& draft)
{
    const std::string temp = path_ + ".new";
    HistoryFileOps& ops = CurrentHistoryFileOps();
    std::FILE* out = std::fopen(temp.c_str(), "wbe");
    if (!out)
        return false;
    bool ok = ops.Write(out, draft.image.data(), draft.image.size()) == draft.image.size();
    // Buffered output may fail only when flushed or closed, so both results count. The call stands
    // before `ok` in each line so that it still runs after an earlier failure, and the stream is
    // always closed.
    ok = std::fflush(out) == 0 && ok;
    ok = std::fclose(out) == 0 && ok;
    // The new file is opened for reading before the rename, while backing out is still possible.
    // The handle stays with the file through the rename, so nothing after it can fail for want of
    // a reader.
    std::FILE* reader = ok ? std::fopen(temp.c_str(), "rbe") : nullptr;
    if (!reader || ops.Rename(temp.c_str(), path_.c_str()) != 0) {
        if (reader)
            std::fclose(reader);
        std::remove(temp.c_str());
        return false;
    }
    if (file_)
        std::fclose(file_);
    file_ = reader;
    fileSize_ = static_cast<int64_t>(draft.image.size());
    state_ = std::move(draft.state);
    return true;
}

// Shifts everything from offset onwards up by n zero bytes. It does not touch the header; the
// caller must raise each offset that lies behind the gap.
bool HistoryFile::InsertSpace(Draft& draft, int64_t offset, size_t n)
{
    const int64_t size = static_cast<int64_t>(draft.image.size());
    // Offsets are 32-bit in the file.
    if (offset < 0 || offset > size || size + static_cast<int64_t>(n) > INT32_MAX)
        return false;
    draft.image.insert(draft.image.begin() + offset, n, uint8_t{0});
    return true;
}

// Overwrites in place and extends the image when the range runs past its end. Create depends on
// that, as its image starts empty.
void HistoryFile::WriteAt(Draft& draft, int64_t offset, const void* bytes, size_t n)
{
    const size_t end = static_cast<size_t>(offset) + n;
    if (draft.image.size() < end)
        draft.image.resize(end);
    std::memcpy(draft.image.data() + offset, bytes, n);
}

// A copy is enciphered because the draft's header must stay readable for the steps that follow and
// for state_ after Commit.
bool HistoryFile::WriteHeader(Draft& draft)
{
    HistoryFileHeader copy = draft.state.header;
    if (!Encipher(&copy, sizeof copy))
        return false;
    WriteAt(draft, 0, &copy, sizeof copy);
    return true;
}

bool HistoryFile::WriteCurrentBlock(Draft& draft)
{
    YearBlock copy = draft.state.current;
    if (!Encipher(&copy, sizeof copy))
        return false;
    WriteAt(draft, draft.state.header.current_block_offset, &copy, sizeof copy);
    return true;
}

// Adds one slot to a table, in its last chunk or in a new one, and writes the header with all
// offsets changed so far. After a failure the draft may be half edited and has to be dropped.
bool HistoryFile::AppendEntry(Draft& draft, Table table, const void* entry)
{
    HistoryFileHeader& h = draft.state.header;
    const bool years = table == Table::Years;
    const int64_t chunkSize = years ? kYearChunkSize : kIndexChunkSize;
    const size_t slotSize = years ? kYearBlockSize : kIndexEntrySize;
    int32_t* count = years ? &h.year_count : table == Table::Sessions ? &h.session_count : &h.tick_count;
    const int32_t tableOffset =
        years ? h.year_table_offset : table == Table::Sessions ? h.session_index_offset : h.tick_index_offset;
    const int32_t n = *count;
    const int64_t end = tableOffset + Chunks(n) * chunkSize;

    std::vector<uint8_t> chunk(static_cast<size_t>(chunkSize));
    int64_t at = 0;
    // With n = kSlotsPerChunk + 1 there are two chunks; the last is deciphered and the entry goes
    // to its slot 1. When n is 0 or a multiple of kSlotsPerChunk no slot is free and a new chunk
    // is inserted.
    if (n % kSlotsPerChunk != 0) {
        at = end - chunkSize;
        if (at < 0 || at + chunkSize > static_cast<int64_t>(draft.image.size()))
            return false;
        std::memcpy(chunk.data(), draft.image.data() + at, chunk.size());
        if (!Decipher(chunk.data(), chunk.size()) || LastInt(chunk) != kEndMark)
            return false;
    } else {
        const int32_t next = years ? h.session_index_offset
                             : table == Table::Sessions ? h.tick_index_offset
                                                        : h.current_block_offset;
        // The table must end exactly where the next part begins, otherwise the gap would open in
        // the middle of other data.
        if (end != next || !InsertSpace(draft, end, chunk.size()))
            return false;
        const auto grow = static_cast<int32_t>(chunkSize);
        // Only the parts behind the new chunk move: a year chunk shifts both indexes, a session
        // chunk the tick index, and any chunk the current block and all data. Entries need no
        // change, as their data offsets are relative to their region.
        if (years)
            h.session_index_offset += grow;
        if (table != Table::Ticks)
            h.tick_index_offset += grow;
        h.current_block_offset += grow;
        h.day_data_offset += grow;
        h.session_data_offset += grow;
        h.tick_data_offset += grow;
        h.current_data_offset += grow;
        const int32_t mark = kEndMark;
        std::memcpy(chunk.data() + chunk.size() - sizeof mark, &mark, sizeof mark);
        at = end;
    }
    std::memcpy(chunk.data() + static_cast<size_t>(n % kSlotsPerChunk) * slotSize, entry, slotSize);
    *count = n + 1;
    if (!WriteHeader(draft) || !Encipher(chunk.data(), chunk.size()))
        return false;
    WriteAt(draft, at, chunk.data(), chunk.size());
    return true;
}

bool HistoryFile::AppendYearBlock(Draft& draft, const YearBlock& block)
{
    if (!AppendEntry(draft, Table::Years, &block))
        return false;
    // The in-memory table must follow the image, since Commit makes this state the one that
    // HasYear and ReadYearBars search.
    draft.state.years.push_back(block);
    return true;
}

bool HistoryFile::AppendSessionIndex(Draft& draft, const DateIndexEntry& entry)
{
    if (!AppendEntry(draft, Table::Sessions, &entry))
        return false;
    draft.state.sessions.push_back(entry);
    return true;
}

bool HistoryFile::AppendTickIndex(Draft& draft, const DateIndexEntry& entry)
{
    if (!AppendEntry(draft, Table::Ticks, &entry))
        return false;
    draft.state.ticks.push_back(entry);
    return true;
}

// Appends a packed array to the end of its region and returns its offset within it. With day data
// at 1000 and session data at 1400, a 150-byte year array gets offset 400 and session data moves
// to 1550. The header changes only in the draft's state here, so an AppendEntry has to follow to
// write it into the image.
bool HistoryFile::InsertArray(Draft& draft, Table table, const std::vector<uint8_t>& packed, int32_t* dataOffset)
{
    HistoryFileHeader& h = draft.state.header;
    const int32_t start = table == Table::Years      ? h.day_data_offset
                          : table == Table::Sessions ? h.session_data_offset
                                                     : h.tick_data_offset;
    const int32_t end = table == Table::Years      ? h.session_data_offset
                        : table == Table::Sessions ? h.tick_data_offset
                                                   : h.current_data_offset;
    *dataOffset = end - start;
    if (!InsertSpace(draft, end, packed.size()))
        return false;
    const auto grow = static_cast<int32_t>(packed.size());
    if (table == Table::Years)
        h.session_data_offset += grow;
    if (table != Table::Ticks)
        h.tick_data_offset += grow;
    h.current_data_offset += grow;
    WriteAt(draft, end, packed.data(), packed.size());
    return true;
}

// Stores a year once: if it already has an entry, the call returns 1 and the bars are ignored. The
// array goes in before the table entry, because the entry needs its offset and packed size.
int HistoryFile::WriteYearBars(int year, const std::vector<QuoteBar>& bars)
{
    if (!file_)
        return 0;
    if (HasYear(year))
        return 1;
    // A bar that is not a calendar date would have no day flag.
    std::vector<QuoteBar> kept;
    kept.reserve(bars.size());
    for (const auto& bar : bars)
        if (IsCalendarDate(bar.date))
            kept.push_back(bar);
    // Load refuses a file with a larger count, so such an array must not be written.
    if (kept.size() > static_cast<size_t>(kMaxBarsPerYear))
        return 0;

    YearBlock block{};
    block.valid = kValidMark;
    block.year = year;
    block.count = static_cast<int32_t>(kept.size());
    block.write_date = DayFileToday();
    block.raw_size = block.count * static_cast<int32_t>(kBarSize);
    block.end_mark = kEndMark;
    for (const auto& bar : kept)
        block.day_flags[DayOfYear(bar.date)] = 1;

    Draft draft;
    if (!BeginDraft(draft))
        return 0;
    // An array with no bars skips InsertArray and keeps this offset, the end of the region, which
    // passes the range check with a packed size of 0.
    block.data_offset = draft.state.header.session_data_offset - draft.state.header.day_data_offset;
    if (!kept.empty()) {
        std::vector<uint8_t> packed;
        if (!Compress(kept.data(), kept.size() * sizeof(QuoteBar), packed) ||
            !InsertArray(draft, Table::Years, packed, &block.data_offset))
            return 0;
        block.packed_size = static_cast<int32_t>(packed.size());
    }
    if (!AppendYearBlock(draft, block))
        return 0;
    return Commit(draft) ? 1 : 0;
}

// Shared by sessions and ticks, which differ in record type, limit, region and index. A date that
// already has an entry returns 1 unchanged, and an empty list is stored as an entry with count 0.
template <class Record>
int HistoryFile::WriteDateArray(Table table, int date, const std::vector<Record>& records)
{
    if (!file_)
        return 0;
    const bool sessions = table == Table::Sessions;
    if (sessions ? HasSessions(date) : HasTicks(date))
        return 1;
    const int32_t maxCount = sessions ? kMaxSessionsPerDate : kMaxTicksPerDate;
    if (records.size() > static_cast<size_t>(maxCount))
        return 0;
    DateIndexEntry entry{};
    entry.valid = kValidMark;
    entry.date = date;
    entry.count = static_cast<int32_t>(records.size());
    entry.raw_size = entry.count * static_cast<int32_t>(sizeof(Record));
    entry.end_mark = kEndMark;

    Draft draft;
    if (!BeginDraft(draft))
        return 0;
    // A reference into the draft, so the offsets must be read here, before InsertArray and the
    // index append move them.
    const HistoryFileHeader& h = draft.state.header;
    entry.data_offset = sessions ? h.tick_data_offset - h.session_data_offset
                                 : h.current_data_offset - h.tick_data_offset;
    if (!records.empty()) {
        std::vector<uint8_t> packed;
        if (!Compress(records.data(), records.size() * sizeof(Record), packed) ||
            !InsertArray(draft, table, packed, &entry.data_offset))
            return 0;
        entry.packed_size = static_cast<int32_t>(packed.size());
    }
    if (!(sessions ? AppendSessionIndex(draft, entry) : AppendTickIndex(draft, entry)))
        return 0;
    return Commit(draft) ? 1 : 0;
}

int HistoryFile::WriteSessions(int date, const std::vector<TradeSession>& sessions)
{
    // Records are packed as raw memory and Load checks raw_size against this constant, so the two
    // sizes must agree.
    static_assert(sizeof(TradeSession) == kSessionSize);
    return WriteDateArray(Table::Sessions, date, sessions);
}

int HistoryFile::WriteTicks(int date, const std::vector<TickRecord>& ticks)
{
    static_assert(sizeof(TickRecord) == kTickSize);
    return WriteDateArray(Table::Ticks, date, ticks);
}

// Merges bars into this year's array instead of replacing it. If the last write was on 20240315, a
// new bar for 20240314 is ignored when that day is stored, one for 20240315 replaces the stored
// bar, and one for a day not yet stored is appended. Appended bars keep the order of arrival, so
// the array need not be sorted by date.
int HistoryFile::WriteCurrentYearBars(const std::vector<QuoteBar>& bars)
{
    if (!file_)
        return 0;
    const int today = DayFileToday();
    const int year = today / 10000;
    YearBlock block = state_.current;
    std::vector<QuoteBar> stored;
    // The day that was still trading at the last write may have changed since.
    int replaceFrom = INT_MAX;
    if (block.year == year) {
        // If the stored bars cannot be read the write stops, since going on would replace them
        // with just the new ones.
        if (!LoadCurrentYear(stored))
            return 0;
        replaceFrom = block.write_date;
    }
    // An earlier year's array is dropped: its bars come back through the year table.
    std::memset(block.day_flags, 0, sizeof block.day_flags);
    // Maps a day of the year to its position in `stored`, with -1 for a day not held; the size
    // allows indexes up to 366.
    int where[367];
    std::fill(std::begin(where), std::end(where), -1);
    for (size_t i = 0; i < stored.size(); ++i) {
        const int d = DayOfYear(stored[i].date);
        if (where[d] < 0)
            where[d] = static_cast<int>(i);
        block.day_flags[d] = 1;
    }
    bool seen[367] = {};
    for (const auto& bar : bars) {
        // Bars of other years are skipped: two dates a year apart would share a day index and be
        // taken for the same day.
        if (!IsCalendarDate(bar.date) || bar.date / 10000 != year)
            continue;
        const int d = DayOfYear(bar.date);
        // The first bar for a day in one call wins; later duplicates are ignored.
        if (seen[d])
            continue;
        seen[d] = true;
        if (where[d] < 0) {
            where[d] = static_cast<int>(stored.size());
            stored.push_back(bar);
            block.day_flags[d] = 1;
        } else if (stored[static_cast<size_t>(where[d])].date >= replaceFrom) {
            stored[static_cast<size_t>(where[d])] = bar;
        }
    }
    if (stored.size() > static_cast<size_t>(kMaxBarsPerYear))
        return 0;
    block.valid = kValidMark;
    block.end_mark = kEndMark;
    block.year = year;
    block.count = static_cast<int32_t>(stored.size());
    block.write_date = today;
    block.data_offset = 0;
    block.raw_size = block.count * static_cast<int32_t>(kBarSize);
    block.packed_size = 0;

    Draft draft;
    if (!BeginDraft(draft))
        return 0;
    // This array is the last thing in the file, so it is overwritten in place and the image grows
    // only if the new one reaches further. No header offset changes, so just the current block is
    // written again.
    if (!stored.empty()) {
        std::vector<uint8_t> packed;
        if (!Compress(stored.data(), stored.size() * sizeof(QuoteBar), packed))
            return 0;
        // A shorter array leaves the old tail behind it; the packed size says where it ends.
        WriteAt(draft, draft.state.header.current_data_offset, packed.data(), packed.size());
        block.packed_size = static_cast<int32_t>(packed.size());
    }
    draft.state.current = block;
    if (!WriteCurrentBlock(draft))
        return 0;
    return Commit(draft) ? 1 : 0;
}

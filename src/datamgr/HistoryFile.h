#pragma once
// One commodity's history file: the day bars of past years, of the current
// year, and the sessions and ticks of single dates (layout: HistoryFormat.h).
//
// Every file is untrusted input: Open checks the header's offsets and counts
// against each other and against the file's size, and every array read is
// checked for its exact length and, for bars, calendar dates. A failed check
// makes Open report Damaged, or marks the object IsDamaged after a read, so
// the owner can put the file aside and fetch the data again.
//
// A change never leaves a half-written file: the new content is written
// whole beside the file and renamed over it. When that fails the old file
// stays as it was, in memory and on disk, and the operation returns 0.
//
// Operations return 1 for success and 0 for failure unless said otherwise.
// Only one thread uses a HistoryFile (and all of them share the cipher).
#include "common/QuoteData.h"
#include "datamgr/HistoryFormat.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

struct MarkCommodity;

class HistoryFile {
public:
    enum class OpenError {
        None,
        Missing, // no such file
        Damaged, // the file exists and fails a format check
        Io,      // permissions or a read error: the file may be fine, never replace it
    };

    // The first construction in the process keys the shared cipher contexts.
    HistoryFile();
    ~HistoryFile();
    HistoryFile(const HistoryFile&) = delete;
    HistoryFile& operator=(const HistoryFile&) = delete;

    // A new empty file (528 bytes), replacing any of that name. 1 at once when
    // this object already has an open file.
    int Create(const std::string& path);
    // Opens and checks an existing file; on failure the object stays closed
    // and *why says why. 1 at once when already open.
    int Open(const std::string& path, OpenError* why = nullptr);
    void Close();
    bool IsOpen() const { return file_ != nullptr; }
    // A read found the file inconsistent; nothing further should be trusted.
    bool IsDamaged() const { return damaged_; }
    const std::string& Path() const { return path_; }

    int HasYear(int year) const;
    int HasSessions(int date) const;
    int HasTicks(int date) const;
    // 1 with the stored count and write date when the current-year block is of
    // this year; otherwise 0 with *date = January 1 of this year.
    int CurrentYearInfo(int* count, int* date) const;

    // Code, name, start and liquidity into the header.
    int WriteCommodity(const MarkCommodity& entry);
    // One array each; 1 without writing when the year or date is stored.
    int WriteYearBars(int year, const std::vector<QuoteBar>& bars);
    int WriteSessions(int date, const std::vector<TradeSession>& sessions);
    int WriteTicks(int date, const std::vector<TickRecord>& ticks);
    // Merges bars into this year's array: a new day is added; a day already
    // stored keeps its bar unless it was the day still trading when the array
    // was last written (on or after its write date), which a later answer
    // replaces. Of repeated days in one call the first counts. Bars that are
    // not calendar dates of this year are skipped.
    int WriteCurrentYearBars(const std::vector<QuoteBar>& bars);

    // Append the stored records to the end of the list, in stored order.
    // ReadYearBars: 0 when the year is not stored. ReadSessions, ReadTicks: 1
    // with nothing appended when the date is not stored. ReadCurrentYearBars
    // and LoadCurrentYear: 0 when the block is not of this year.
    int ReadYearBars(int year, std::vector<QuoteBar>& list);
    int ReadSessions(int date, std::vector<TradeSession>& list);
    int ReadTicks(int date, std::vector<TickRecord>& list);
    int ReadCurrentYearBars(std::vector<QuoteBar>& list);
    int LoadCurrentYear(std::vector<QuoteBar>& array);

    // The deciphered copies, as in the file.
    const HistoryFileHeader& Header() const { return state_.header; }
    const std::vector<YearBlock>& YearTable() const { return state_.years; }
    const std::vector<DateIndexEntry>& SessionIndex() const { return state_.sessions; }
    const std::vector<DateIndexEntry>& TickIndex() const { return state_.ticks; }
    const YearBlock& CurrentBlock() const { return state_.current; }

private:
    struct State {
        HistoryFileHeader header;
        std::vector<YearBlock> years;
        std::vector<DateIndexEntry> sessions;
        std::vector<DateIndexEntry> ticks;
        YearBlock current;
    };
    // A change in the making: the whole file and the tables as they will be.
    struct Draft {
        State state;
        std::vector<uint8_t> image;
    };
    enum class Table { Years, Sessions, Ticks };

    void Reset();
    OpenError Load();
    bool ReadAt(int64_t offset, void* out, size_t n, bool* damaged);
    bool BeginDraft(Draft& draft);
    bool Commit(Draft& draft);

    // The steps of a change, on the draft.
    static bool InsertSpace(Draft& draft, int64_t offset, size_t n);
    static void WriteAt(Draft& draft, int64_t offset, const void* bytes, size_t n);
    static bool WriteHeader(Draft& draft);
    static bool WriteCurrentBlock(Draft& draft);
    static bool AppendEntry(Draft& draft, Table table, const void* entry);
    static bool AppendYearBlock(Draft& draft, const YearBlock& block);
    static bool AppendSessionIndex(Draft& draft, const DateIndexEntry& entry);
    static bool AppendTickIndex(Draft& draft, const DateIndexEntry& entry);
    // Inserts a compressed array at the end of a data region.
    static bool InsertArray(Draft& draft, Table table, const std::vector<uint8_t>& packed, int32_t* dataOffset);

    template <class Record>
    int WriteDateArray(Table table, int date, const std::vector<Record>& records);
    template <class Record>
    int ReadArray(int64_t offset, int32_t packedSize, int32_t count, std::vector<Record>& out);

    std::FILE* file_ = nullptr;
    std::string path_;
    int64_t fileSize_ = 0;
    bool damaged_ = false;
    State state_{};
};

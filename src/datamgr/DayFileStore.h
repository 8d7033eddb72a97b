#pragma once
// The local history store: one history file per commodity under
// <program directory>/base1/<market code>/<commodity code>.dat, filled from
// the quote server's history answers and the market descriptions, and read
// by the request planner and the reply builders. Worker thread only, except
// Accept, which only reads the fixed command list.
//
// Codes come from the server and become path names, so a market or
// commodity code is used only when it is 1 to 8 letters, digits, '-' or '_';
// an answer or description with another code is dropped with a log line.
// A file that fails its checks is renamed to NAME.damaged (the latest one
// kept) and treated as absent, so its data are fetched again. When base1/
// cannot be written the store runs without history.
#include "common/QuoteData.h"
#include "datamgr/HistoryFile.h"

#include <cstddef>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class INTER_PACK;
class IPCS_QUOTA_MARK;
class IPCS_RECV_LIST;
class IPCS_TIME_CORRE;

// Where the store's log lines go until the controller's log is connected.
using HistoryLog = std::function<void(std::string_view)>;

class DayFileStore {
public:
    // Answer commands it files: year bars, sessions, ticks (369, and 297,
    // which is how ticks of a past day are asked), current-year bars.
    static constexpr int kCommands[] = {293, 321, 369, 295, 297};
    static constexpr size_t kDefaultOpenFiles = 64;

    // Under the program directory.
    DayFileStore();
    // Under programDir (tests, or a program directory given on the command line).
    explicit DayFileStore(const std::string& programDir, HistoryLog log = {},
                          size_t maxOpenFiles = kDefaultOpenFiles);
    ~DayFileStore();
    DayFileStore(const DayFileStore&) = delete;
    DayFileStore& operator=(const DayFileStore&) = delete;

    // 1 to 8 characters, each a letter, a digit, '-' or '_'.
    static bool IsSafeCode(std::string_view code);

    // Where later log lines go (the process's store is made without one).
    void SetLog(HistoryLog log) { log_ = std::move(log); }

    const std::string& BaseDirectory() const { return base_; }
    // False when base1/ cannot be written: reads give nothing, writes are skipped.
    bool HasHistory() const { return enabled_; }

    bool Accept(const INTER_PACK* message) const;
    void Process(const INTER_PACK* message);

    int OnMark(const IPCS_QUOTA_MARK& mark);
    int OnYearBars(const IPCS_RECV_LIST& list);
    int OnRecentBars(const IPCS_RECV_LIST& list);
    int OnSessions(const IPCS_RECV_LIST& list);
    int OnTicks(const IPCS_RECV_LIST& list);

    // The commodity's open file, opened or created on demand (its market
    // directory must exist). The pointer stays valid until the next call that
    // opens a file. 0 for unusable codes or when the file cannot be had.
    int OpenFile(const std::string& market, const std::string& commodity, HistoryFile** file);

    // A past year: whether it is stored (outputs untouched). This year: the
    // stored count and write date, or 0 with *date = January 1.
    int QueryYear(const std::string& market, const std::string& commodity, int year, int* count, int* date);
    int HasSessions(const std::string& market, const std::string& commodity, int date);
    int HasTicks(const std::string& market, const std::string& commodity, int date);
    int ReadDayBars(const std::string& market, const std::string& commodity, int year, std::vector<QuoteBar>& list);
    int ReadSessions(const std::string& market, const std::string& commodity, int date,
                     std::vector<TradeSession>& list);
    int ReadTicks(const std::string& market, const std::string& commodity, int date, std::vector<TickRecord>& list);

private:
    struct Slot {
        std::unique_ptr<HistoryFile> file;
        std::list<CommodityKey>::iterator lru;
    };

    void Log(const std::string& line) const;
    std::string PathOf(const std::string& market, const std::string& commodity) const;
    // After any use of a file: a damaged one is closed, renamed aside and forgotten.
    int Checked(const CommodityKey& key, HistoryFile* file, int result);
    void PutAside(const std::string& path);
    // Record 0's codes, checked; false (logged) when the answer must be dropped.
    bool AnswerCodes(const IPCS_RECV_LIST& list, int command, std::string* market, std::string* commodity) const;
    // Files an answer's day bars through `write`; logs `what` when they are not stored.
    int StoreDayBars(const IPCS_RECV_LIST& list, const std::string& market, const std::string& commodity,
                     const std::function<int(HistoryFile&, const std::vector<QuoteBar>&)>& write,
                     const std::string& what);

    std::string base_;
    HistoryLog log_;
    size_t maxOpen_;
    bool enabled_ = false;
    std::map<CommodityKey, Slot> files_;
    std::list<CommodityKey> lru_; // most recently used first
};

// The process's store, made on first use; ReleaseDayFileStore destroys it.
DayFileStore* GetDayFileStore();
void ReleaseDayFileStore();

// The day-file clock follows the server's time: the message's date and time,
// as local time, held at its tick.
void SetDayFileClock(const IPCS_TIME_CORRE& message);

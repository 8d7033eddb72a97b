/*
 * Keeps one history file per commodity and stores the server's answers in it. Process picks a
 * handler by message type and command; the handler checks the codes, which become path parts,
 * opens the file through OpenFile, gathers the records and writes them. Open files sit in files_,
 * with lru_ holding their order of use, and the two must always change together. Results of writes
 * and reads pass through Checked, which drops a damaged file, so a HistoryFile pointer must not be
 * used after that call.
 */
#include "datamgr/DayFileStore.h"

#include "common/NetMessages.h"
#include "common/QuotaMark.h"
#include "common/RecvList.h"
#include "common/StatusMessages.h"
#include "datamgr/DayFileClock.h"
#include "datamgr/QuoteRequests.h"
#include "platform/ProgramDirectory.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace {

// A dynamic_cast of a null pointer gives null, so a missing item and an item of another type both
// come out as null. The record still belongs to its pack, so the pointer is good only as long as
// the list.
const NET_PACK_PARSE* RecordOf(const INTER_PACK* item)
{
    const auto* net = dynamic_cast<const INTER_PACK_NET*>(item);
    return net ? dynamic_cast<const NET_PACK_PARSE*>(net->pack.get()) : nullptr;
}

// The records after the header, of category 1 unless anyCategory.
template <class Fn>
void ForEachItem(const IPCS_RECV_LIST& list, bool anyCategory, Fn fn)
{
    // Starts at 1 because item 0 is the header, which the handlers read on their own.
    for (int i = 1; i < list.Count(); ++i) {
        const INTER_PACK* item = list.GetItem(i);
        if (!item || (!anyCategory && item->Category() != IPC_CATEGORY_NET))
            continue;
        // Items without a record are passed over; false from fn ends the whole walk.
        if (const NET_PACK_PARSE* r = RecordOf(item))
            if (!fn(*r))
                return;
    }
}

int Int(const NET_PACK_PARSE& r, const char* name)
{
    int v = 0;
    r.GetInt(name, &v);
    return v;
}

// Values are narrowed to the float of the stored records, which holds about seven digits: 16777217
// becomes 16777216.
float Float(const NET_PACK_PARSE& r, const char* name)
{
    double v = 0;
    r.GetDouble(name, &v);
    return static_cast<float>(v);
}

std::string Text(const NET_PACK_PARSE& r, const char* name)
{
    return FieldText(r, name);
}

QuoteBar BarOf(const NET_PACK_PARSE& r)
{
    QuoteBar bar{};
    bar.date = Int(r, "date");
    bar.time = 0;
    bar.max_rise = Float(r, "max_rise");
    bar.max_fall = Float(r, "max_fall");
    bar.open = Float(r, "open");
    bar.high = Float(r, "high");
    bar.low = Float(r, "low");
    bar.close = Float(r, "close");
    bar.average = Float(r, "average");
    bar.volume = Float(r, "volume");
    bar.money = Float(r, "money");
    bar.hold = Float(r, "hold");
    bar.buy_num = Float(r, "buy_num");
    bar.sell_num = Float(r, "sell_num");
    return bar;
}

TickRecord TickOf(const NET_PACK_PARSE& r)
{
    // Zeroed first, so that members not set below have a fixed value.
    TickRecord tick{};
    tick.date = Int(r, "date");
    tick.time = Int(r, "time");
    tick.cur = Float(r, "cur");
    tick.volume = Float(r, "volume");
    tick.create = Float(r, "create");
    tick.deleted = Float(r, "delete");
    // Sent as a price text ("1.00"); anything outside 16 bits is not a direction.
    double direction = 0;
    r.GetDouble("direction", &direction);
    // The range is tested before the cast because converting a double that does not fit is
    // undefined. 1.00 gives 1, 40000 gives 0, and a NaN fails the comparison and gives 0 too.
    tick.direction = direction >= -32768.0 && direction <= 32767.0 ? static_cast<int16_t>(direction) : int16_t{0};
    return tick;
}

// Makes the last path part only, so the parent must exist already. An existing directory counts as
// success.
bool MakeDirectory(const std::string& path)
{
    if (::mkdir(path.c_str(), 0777) == 0)
        return true;
    struct stat st {};
    // EEXIST is also reported when a plain file has that name, hence the look at the type.
    return errno == EEXIST && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::unique_ptr<DayFileStore> g_store;

} // namespace

// An unknown program directory is passed on as an empty string, which the other constructor takes
// as "run without history".
DayFileStore::DayFileStore() : DayFileStore(platform::ProgramDirectory().value_or(std::string())) {}

// At least one file may stay open: with a limit of 0, OpenFile would take the last element of an
// empty lru_.
DayFileStore::DayFileStore(const std::string& programDir, HistoryLog log, size_t maxOpenFiles)
    : log_(std::move(log)), maxOpen_(maxOpenFiles > 0 ? maxOpenFiles : 1)
{
    if (programDir.empty()) {
        Log("history: the program directory is unknown; running without history");
        return;
    }
    base_ = platform::JoinPath(programDir, "base1") + "/";
    const std::string dir = base_.substr(0, base_.size() - 1);
    // Creating entries in a directory needs both write and search permission, so both are asked
    // for.
    enabled_ = MakeDirectory(dir) && ::access(dir.c_str(), W_OK | X_OK) == 0;
    if (!enabled_)
        Log("history: " + dir + " cannot be written; running without history");
}

DayFileStore::~DayFileStore()
{
    for (auto& [key, slot] : files_)
        slot.file->Close();
    files_.clear();
}

// Codes become directory and file names, so a slash or a dot must not get through: "ab-12" passes,
// "../x" and an empty code do not. The ranges are spelled out so that the result does not depend
// on the locale.
bool DayFileStore::IsSafeCode(std::string_view code)
{
    if (code.empty() || code.size() > kQuoteCodeChars)
        return false;
    for (const char c : code) {
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                        c == '_';
        if (!ok)
            return false;
    }
    return true;
}

void DayFileStore::Log(const std::string& line) const
{
    if (log_)
        log_(line);
}

// Joins without checking, so the codes must have passed IsSafeCode. Market "M1" and commodity
// "ab12" give "M1/ab12.dat" under base_.
std::string DayFileStore::PathOf(const std::string& market, const std::string& commodity) const
{
    return base_ + market + "/" + commodity + ".dat";
}

bool DayFileStore::Accept(const INTER_PACK* message) const
{
    if (!message)
        return false;
    switch (message->Code()) {
    case IPC_QUOTA_MARK:
    case IPC_TIME_CORRE:
        return true;
    case IPC_RECV_LIST:
        // The cast guards against a message whose code says list but whose type differs; it falls
        // through to false.
        if (const auto* list = dynamic_cast<const IPCS_RECV_LIST*>(message))
            return list->ContainsCommand(kCommands, static_cast<int>(std::size(kCommands)));
        return false;
    default:
        return false;
    }
}

// Chooses by the object's type, not by its code. Handler results are not passed on; what a caller
// can learn of a failed write is in the log.
void DayFileStore::Process(const INTER_PACK* message)
{
    if (!message)
        return;
    if (const auto* mark = dynamic_cast<const IPCS_QUOTA_MARK*>(message)) {
        OnMark(*mark);
    } else if (const auto* time = dynamic_cast<const IPCS_TIME_CORRE*>(message)) {
        SetDayFileClock(*time);
    } else if (const auto* list = dynamic_cast<const IPCS_RECV_LIST*>(message)) {
        const NET_PACK_PARSE* head = RecordOf(list->GetItem(0));
        if (!head)
            return;
        // The header's command tells what the records are. 297 and 369 share one handler, as their
        // records have the same fields.
        switch (head->command) {
        case 293:
            OnYearBars(*list);
            break;
        case 295:
            OnRecentBars(*list);
            break;
        case 321:
            OnSessions(*list);
            break;
        case 297:
        case 369:
            OnTicks(*list);
            break;
        default:
            break;
        }
    }
}

// The renamed file stays in the same directory and replaces an earlier ".damaged" one of that
// name. Moving it frees the path for a new file.
void DayFileStore::PutAside(const std::string& path)
{
    const std::string aside = path + ".damaged";
    if (std::rename(path.c_str(), aside.c_str()) == 0)
        Log("history: " + path + " is damaged; kept as " + aside + " and fetched again");
    else
        Log("history: " + path + " is damaged and cannot be renamed: " + std::strerror(errno));
}

// Gives 1 and, if asked, a borrowed pointer. The store owns the file and may close it in a later
// OpenFile for another commodity, so the pointer should be used at once and not kept. A file that
// does not exist is created, so even a query can leave a new file on disk.
int DayFileStore::OpenFile(const std::string& market, const std::string& commodity, HistoryFile** file)
{
    if (file)
        *file = nullptr;
    if (!enabled_ || !IsSafeCode(market) || !IsSafeCode(commodity))
        return 0;
    const CommodityKey key(market, commodity);
    if (auto it = files_.find(key); it != files_.end()) {
        // splice moves the node without invalidating iterators, so the one kept in the slot stays
        // good.
        lru_.splice(lru_.begin(), lru_, it->second.lru);
        if (file)
            *file = it->second.file.get();
        return 1;
    }
    const std::string path = PathOf(market, commodity);
    auto opened = std::make_unique<HistoryFile>();
    HistoryFile::OpenError why = HistoryFile::OpenError::None;
    // The reason decides what follows: an unreadable file is left alone, a damaged one is moved
    // away and made anew, and for other reasons a file is created directly.
    if (!opened->Open(path, &why)) {
        if (why == HistoryFile::OpenError::Io) {
            // It may be fine: never replace what cannot be read.
            Log("history: " + path + " cannot be read: " + std::strerror(errno));
            return 0;
        }
        if (why == HistoryFile::OpenError::Damaged)
            PutAside(path);
        if (!opened->Create(path))
            return 0;
    }
    // Room is made only after the new file is open, so a failed open closes nothing. With a limit
    // of 2 and A used after B, opening C closes B. The map entry goes first, because its key is
    // read from the list node that pop_back destroys.
    if (files_.size() >= maxOpen_) {
        // Closing costs nothing but a reopen later: all writes are on disk.
        files_.erase(lru_.back());
        lru_.pop_back();
    }
    lru_.push_front(key);
    // Taken before the move below, which leaves opened empty.
    HistoryFile* raw = opened.get();
    files_.emplace(key, Slot{std::move(opened), lru_.begin()});
    if (file)
        *file = raw;
    return 1;
}

// Callers pass the read or write itself as the result argument, so it has run before the damage
// test here. The key must be in files_, which holds because the caller has just opened it.
int DayFileStore::Checked(const CommodityKey& key, HistoryFile* file, int result)
{
    if (!file->IsDamaged())
        return result;
    // Copied now, because erasing the slot destroys the file that holds it.
    const std::string path = file->Path();
    auto it = files_.find(key);
    lru_.erase(it->second.lru);
    files_.erase(it);
    PutAside(path);
    return 0;
}

// A null commodity means the answer covers a whole market and only mark_code is needed. The
// outputs are written only on success; missing codes fail silently, unusable ones are logged.
bool DayFileStore::AnswerCodes(const IPCS_RECV_LIST& list, int command, std::string* market,
                               std::string* commodity) const
{
    const NET_PACK_PARSE* head = RecordOf(list.GetItem(0));
    if (!head)
        return false;
    const auto m = head->Find("mark_code");
    const auto c = commodity ? head->Find("comm_code") : std::nullopt;
    if (!m || (commodity && !c))
        return false;
    if (!IsSafeCode(*m) || (commodity && !IsSafeCode(*c))) {
        Log("history: answer " + std::to_string(command) + " dropped: unusable code \"" + std::string(*m) +
            (commodity ? "\" / \"" + std::string(*c) : std::string()) + "\"");
        return false;
    }
    *market = *m;
    if (commodity)
        *commodity = *c;
    return true;
}

int DayFileStore::OnMark(const IPCS_QUOTA_MARK& mark)
{
    if (!enabled_)
        return 0;
    const std::string market = mark.MarkCode();
    bool safe = IsSafeCode(market);
    // All codes are checked before anything is written, so one unusable code cannot leave a
    // half-stored description.
    for (const auto& entry : mark.entries) {
        const std::string code = ReadFixedText(entry.comm_code);
        // An entry without a code is skipped below; any other unusable code drops the description.
        if (!code.empty() && !IsSafeCode(code))
            safe = false;
    }
    if (!safe) {
        Log("history: market description \"" + market + "\" dropped: unusable market or commodity code");
        return 0;
    }
    // The directory has to be there before the commodity files in it are opened or created.
    const std::string dir = base_ + market;
    if (!MakeDirectory(dir)) {
        Log("history: cannot make " + dir + ": " + std::strerror(errno));
        return 0;
    }
    for (const auto& entry : mark.entries) {
        const std::string commodity = ReadFixedText(entry.comm_code);
        HistoryFile* file = nullptr;
        // An empty code is refused by OpenFile, which is how such an entry gets skipped. A file
        // that cannot be opened is skipped as well and does not change the result.
        if (!OpenFile(market, commodity, &file))
            continue;
        // Kept for the log line, as file may be gone once Checked returns.
        const std::string path = file->Path();
        if (!Checked(CommodityKey(market, commodity), file, file->WriteCommodity(entry))) {
            Log("history: cannot write the header of " + path);
            return 0;
        }
    }
    return 1;
}

int DayFileStore::OnYearBars(const IPCS_RECV_LIST& list)
{
    std::string market, commodity;
    if (!enabled_ || !AnswerCodes(list, 293, &market, &commodity))
        return 0;
    int year = 0;
    // A refused year comes as 0: nothing to store, and never an empty year.
    if (!RecordOf(list.GetItem(0))->GetInt("year", &year) || year < 1900 || year > 2100)
        return 0;
    return StoreDayBars(
        list, market, commodity, [year](HistoryFile& f, const std::vector<QuoteBar>& bars) {
            return f.WriteYearBars(year, bars);
        },
        "year " + std::to_string(year));
}

// The write takes no year, so the answer must belong to the clock's year: 20240315 / 10000 is 2024
// and is refused once the clock says 2025.
int DayFileStore::OnRecentBars(const IPCS_RECV_LIST& list)
{
    std::string market, commodity;
    if (!enabled_ || !AnswerCodes(list, 295, &market, &commodity))
        return 0;
    int date = 0;
    if (!RecordOf(list.GetItem(0))->GetInt("date", &date) || date / 10000 != DayFileToday() / 10000)
        return 0;
    return StoreDayBars(
        list, market, commodity,
        [](HistoryFile& f, const std::vector<QuoteBar>& bars) { return f.WriteCurrentYearBars(bars); },
        "this year's bars");
}

// Shared by both day-bar answers, which differ only in the write they pass in. An answer without
// records still reaches the write, with an empty list.
int DayFileStore::StoreDayBars(const IPCS_RECV_LIST& list, const std::string& market, const std::string& commodity,
                               const std::function<int(HistoryFile&, const std::vector<QuoteBar>&)>& write,
                               const std::string& what)
{
    HistoryFile* file = nullptr;
    if (!OpenFile(market, commodity, &file))
        return 0;
    std::vector<QuoteBar> bars;
    ForEachItem(list, false, [&](const NET_PACK_PARSE& r) {
        bars.push_back(BarOf(r));
        return true;
    });
    const int result = Checked(CommodityKey(market, commodity), file, write(*file, bars));
    if (!result)
        Log("history: " + what + " of " + market + "/" + commodity + " not stored");
    return result;
}

// One answer carries records for several commodities, so the header gives only the market and each
// record names its commodity.
int DayFileStore::OnSessions(const IPCS_RECV_LIST& list)
{
    std::string market;
    if (!enabled_ || !AnswerCodes(list, 321, &market, nullptr))
        return 0;
    int closeDate = 0;
    if (!RecordOf(list.GetItem(0))->GetInt("close_date", &closeDate))
        return 0;
    bool safe = true;
    // Returning safe ends the walk at the first unusable code, so a later good one cannot set it
    // back to true.
    ForEachItem(list, true, [&](const NET_PACK_PARSE& r) {
        const std::string code = Text(r, "comm_code");
        safe = code.empty() || IsSafeCode(code);
        return safe;
    });
    if (!safe) {
        Log("history: answer 321 of " + market + " dropped: unusable commodity code");
        return 0;
    }
    int result = 1;
    // The first failure ends the walk; sessions stored for earlier commodities stay stored.
    ForEachItem(list, true, [&](const NET_PACK_PARSE& r) {
        const std::string commodity = Text(r, "comm_code");
        if (commodity.empty())
            return true;
        HistoryFile* file = nullptr;
        if (!OpenFile(market, commodity, &file)) {
            result = 0;
            return false;
        }
        // Four keys per section: a count beyond the record's keys is not believed.
        const int k = std::min(Int(r, "time_num"), static_cast<int>(r.Count() / 4));
        std::vector<TradeSession> sessions;
        // Sections are numbered from 1. A record of 13 keys has room for 13 / 4 = 3 of them, so a
        // time_num of 5 gives k = 3; zero or less leaves the list empty.
        for (int i = 1; i <= k; ++i) {
            const std::string n = std::to_string(i);
            TradeSession s{};
            s.start_date = Int(r, ("start_date" + n).c_str());
            s.start_time = Int(r, ("start_time" + n).c_str());
            s.end_date = Int(r, ("end_date" + n).c_str());
            s.end_time = Int(r, ("end_time" + n).c_str());
            // The trading day comes from the header, whatever dates the section itself starts and
            // ends on.
            s.trade_date = closeDate;
            sessions.push_back(s);
        }
        if (!Checked(CommodityKey(market, commodity), file, file->WriteSessions(closeDate, sessions))) {
            Log("history: sessions of " + std::to_string(closeDate) + " of " + market + "/" + commodity +
                " not stored");
            result = 0;
            return false;
        }
        return true;
    });
    return result;
}

int DayFileStore::OnTicks(const IPCS_RECV_LIST& list)
{
    const NET_PACK_PARSE* head = RecordOf(list.GetItem(0));
    std::string market, commodity;
    // head must be tested before AnswerCodes, whose argument already reads head->command.
    if (!enabled_ || !head || !AnswerCodes(list, head->command, &market, &commodity))
        return 0;
    int date = 0;
    // The header's start_date names the day the ticks are stored under; each tick also keeps its
    // own date.
    if (!head->GetInt("start_date", &date))
        return 0;
    HistoryFile* file = nullptr;
    if (!OpenFile(market, commodity, &file))
        return 0;
    std::vector<TickRecord> ticks;
    ForEachItem(list, false, [&](const NET_PACK_PARSE& r) {
        ticks.push_back(TickOf(r));
        return true;
    });
    const int result = Checked(CommodityKey(market, commodity), file, file->WriteTicks(date, ticks));
    if (!result)
        Log("history: ticks of " + std::to_string(date) + " of " + market + "/" + commodity + " not stored");
    return result;
}

// count and date are filled only for the clock's current year; for other years they are left
// untouched.
int DayFileStore::QueryYear(const std::string& market, const std::string& commodity, int year, int* count, int* date)
{
    HistoryFile* file = nullptr;
    if (!OpenFile(market, commodity, &file))
        return 0;
    if (year != DayFileToday() / 10000)
        return file->HasYear(year);
    return file->CurrentYearInfo(count, date);
}

int DayFileStore::HasSessions(const std::string& market, const std::string& commodity, int date)
{
    HistoryFile* file = nullptr;
    return OpenFile(market, commodity, &file) ? file->HasSessions(date) : 0;
}

int DayFileStore::HasTicks(const std::string& market, const std::string& commodity, int date)
{
    HistoryFile* file = nullptr;
    return OpenFile(market, commodity, &file) ? file->HasTicks(date) : 0;
}

// The clock decides which part of the file is read, so the same year moves to the other branch
// when the clock passes New Year. The list counts only when the result is not 0.
int DayFileStore::ReadDayBars(const std::string& market, const std::string& commodity, int year,
                              std::vector<QuoteBar>& list)
{
    HistoryFile* file = nullptr;
    if (!OpenFile(market, commodity, &file))
        return 0;
    const int result =
        year != DayFileToday() / 10000 ? file->ReadYearBars(year, list) : file->ReadCurrentYearBars(list);
    return Checked(CommodityKey(market, commodity), file, result);
}

int DayFileStore::ReadSessions(const std::string& market, const std::string& commodity, int date,
                               std::vector<TradeSession>& list)
{
    HistoryFile* file = nullptr;
    if (!OpenFile(market, commodity, &file))
        return 0;
    return Checked(CommodityKey(market, commodity), file, file->ReadSessions(date, list));
}

int DayFileStore::ReadTicks(const std::string& market, const std::string& commodity, int date,
                            std::vector<TickRecord>& list)
{
    HistoryFile* file = nullptr;
    if (!OpenFile(market, commodity, &file))
        return 0;
    return Checked(CommodityKey(market, commodity), file, file->ReadTicks(date, list));
}

// Built on the first call, without a lock. The pointer is good until ReleaseDayFileStore; a call
// after that builds a new store.
DayFileStore* GetDayFileStore()
{
    if (!g_store)
        g_store = std::make_unique<DayFileStore>();
    return g_store.get();
}

void ReleaseDayFileStore() { g_store.reset(); }

// Pairs the server's time with the tick it belongs to, so DayFileToday can add what has passed
// since: a tick 60000 later is 60 seconds on. A time that cannot be converted leaves the clock as
// it was.
void SetDayFileClock(const IPCS_TIME_CORRE& message)
{
    const time_t seconds = DateTimeToTime(message.serverDate, message.serverTime);
    if (seconds == static_cast<time_t>(-1))
        return;
    SetDayFileClockBase(static_cast<int32_t>(seconds), static_cast<uint32_t>(message.tick));
}

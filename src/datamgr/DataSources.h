#pragma once
// What the request planner and the reply builders read: the quote store's
// caches and the history files. Both belong to the data manager and are
// used on its worker thread only. Without a history store (or when a
// commodity's file cannot be had) requests are served from the quote store
// alone.
#include "common/QuoteData.h"
#include "datamgr/BarPeriods.h"

#include <string>
#include <vector>

class DayFileStore;
class IPCS_QUOTA_DATA_REQUEST;
class QuoteStore;

struct DataSources {
    QuoteStore* quotes = nullptr;
    DayFileStore* history = nullptr;
};

// The request's codes, cut to their first 8 characters.
std::string RequestMarket(const IPCS_QUOTA_DATA_REQUEST& request);
std::string RequestCommodity(const IPCS_QUOTA_DATA_REQUEST& request);

// A minute-bar request's window: its dates, and its start aligned down to
// the period and its end up to the end of its period.
struct MinuteWindow {
    int minutes = 0;
    RequestRange dates;
    BarStamp start;
    BarStamp end;
};
// False for an unusable period, date or time.
bool MinuteWindowOf(const IPCS_QUOTA_DATA_REQUEST& request, int today, int now, MinuteWindow* window);

// One commodity's history file as the planner and the builders ask it.
// "This year" is the history store's own (its day-file clock).
class CommodityHistory {
public:
    CommodityHistory(DayFileStore* store, std::string market, std::string commodity);

    // False when there is no store or the file cannot be opened or made.
    bool Available() const { return available_; }
    // A past year: stored or not. The current year: found, with the stored
    // day count and the write date (January 1 when not found).
    bool PastYearStored(int year) const;
    bool CurrentYear(int* count, int* writeDate) const;
    // Day records of a stored past year (its year-table entry).
    int PastYearCount(int year) const;
    bool ReadDayBars(int year, std::vector<QuoteBar>& bars) const;
    bool HasSessions(int date) const;
    bool HasTicks(int date) const;
    bool ReadSessions(int date, std::vector<TradeSession>& sessions) const;
    bool ReadTicks(int date, std::vector<TickRecord>& ticks) const;

private:
    DayFileStore* store_;
    std::string market_;
    std::string commodity_;
    bool available_ = false;
};

// One request as the planner and the reply builders look at it: its codes,
// its commodity's history, the server date and whether its market trades.
struct RequestView {
    RequestView(const DataSources& stores, const IPCS_QUOTA_DATA_REQUEST& r);
    bool EndsTodayInside(int endDate) const { return endDate == today && inside; }

    QuoteStore& quotes;
    const IPCS_QUOTA_DATA_REQUEST& request;
    std::string market;
    std::string commodity;
    CommodityHistory history;
    int today;
    bool inside;
};

inline bool InRange(int date, const RequestRange& range) { return date >= range.start && date <= range.end; }

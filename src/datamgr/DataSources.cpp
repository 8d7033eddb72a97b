/*
 * Turns a data request into the values the planner and the reply builders work from: its codes,
 * its aligned minute window and a view of its commodity's history. CommodityHistory opens the file
 * once when built, and its later calls test that result before they touch the store, which may
 * therefore be null. RequestView gathers the codes, the history and the server's date for one
 * request, and must not outlive the request or the stores.
 */
#include "datamgr/DataSources.h"

#include "common/QuotaDataRequest.h"
#include "datamgr/DayFileClock.h"
#include "datamgr/DayFileStore.h"
#include "datamgr/HistoryFile.h"
#include "datamgr/QuoteStore.h"

#include <utility>

std::string RequestMarket(const IPCS_QUOTA_DATA_REQUEST& request)
{
    return request.marketCode.Str().substr(0, kQuoteCodeChars);
}

std::string RequestCommodity(const IPCS_QUOTA_DATA_REQUEST& request)
{
    return request.commodityCode.Str().substr(0, kQuoteCodeChars);
}

// The window is filled step by step, so after false it may be partly set and must not be used. The
// optionals are tested before they are dereferenced.
bool MinuteWindowOf(const IPCS_QUOTA_DATA_REQUEST& request, int today, int now, MinuteWindow* w)
{
    w->minutes = BarPeriodMinutes(request);
    const auto dates = GetRequestDateRange(request, today);
    const auto times = GetRequestTimeRange(request, now);
    if (w->minutes <= 0 || !dates || !times)
        return false;
    w->dates = *dates;
    const auto start = AlignTimeToPeriod(w->minutes, 0, {dates->start, times->start});
    const auto end = AlignTimeToPeriod(w->minutes, 1, {dates->end, times->end});
    if (!start || !end)
        return false;
    w->start = *start;
    w->end = *end;
    return true;
}

CommodityHistory::CommodityHistory(DayFileStore* store, std::string market, std::string commodity)
    : store_(store), market_(std::move(market)), commodity_(std::move(commodity))
{
    available_ = store_ && store_->HasHistory() && store_->OpenFile(market_, commodity_, nullptr);
}

bool CommodityHistory::PastYearStored(int year) const
{
    int count = 0;
    int date = 0;
    return available_ && store_->QueryYear(market_, commodity_, year, &count, &date) != 0;
}

// Both outputs are zeroed first, because the short-circuit skips the store when no file is
// available.
bool CommodityHistory::CurrentYear(int* count, int* writeDate) const
{
    *count = 0;
    *writeDate = 0;
    return available_ && store_->QueryYear(market_, commodity_, DayFileToday() / 10000, count, writeDate) != 0;
}

// Asks the store for the file on each call instead of keeping the pointer, since the store closes
// its least recently used files.
int CommodityHistory::PastYearCount(int year) const
{
    HistoryFile* file = nullptr;
    if (!available_ || !store_->OpenFile(market_, commodity_, &file) || !file)
        return 0;
    for (const YearBlock& block : file->YearTable())
        if (block.valid && block.year == year)
            return block.count;
    return 0;
}

bool CommodityHistory::ReadDayBars(int year, std::vector<QuoteBar>& bars) const
{
    return available_ && store_->ReadDayBars(market_, commodity_, year, bars) != 0;
}

bool CommodityHistory::HasSessions(int date) const
{
    return available_ && store_->HasSessions(market_, commodity_, date) != 0;
}

bool CommodityHistory::HasTicks(int date) const
{
    return available_ && store_->HasTicks(market_, commodity_, date) != 0;
}

bool CommodityHistory::ReadSessions(int date, std::vector<TradeSession>& sessions) const
{
    return available_ && store_->ReadSessions(market_, commodity_, date, sessions) != 0;
}

bool CommodityHistory::ReadTicks(int date, std::vector<TickRecord>& ticks) const
{
    return available_ && store_->ReadTicks(market_, commodity_, date, ticks) != 0;
}

// The codes must stay declared before history: members are initialised in declaration order, and
// history is built from them.
RequestView::RequestView(const DataSources& stores, const IPCS_QUOTA_DATA_REQUEST& r)
    : quotes(*stores.quotes), request(r), market(RequestMarket(r)), commodity(RequestCommodity(r)),
      history(stores.history, market, commodity), today(quotes.ServerDate()),
      inside(quotes.IsOutsideTradingWindow(market) == 0)
{
}

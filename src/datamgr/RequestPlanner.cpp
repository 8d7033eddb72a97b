/*
 * Works out what has to be fetched before a chart or quote request can be answered. CheckMatch
 * empties three output lists and routes the request by type to a planner. The planners for bars
 * and sessions walk the filed history year by year, then day by day, and stop at the first gap or
 * once enough is counted. History packs go into packs with their ids in the awaited list, while
 * the quote store re-arms requests for live data and adds those ids to todayIds. A result of 0
 * refuses the request; 1 with no pack and no id means that nothing needs fetching. The quote store
 * has no lock, so this has to run on the data manager's thread.
 */
#include "datamgr/RequestPlanner.h"

#include "common/QuotaDataRequest.h"
#include "datamgr/DayFileStore.h"
#include "datamgr/QuoteStore.h"

#include <string>

namespace {

// One call's view of the request and where its plan goes.
struct Planning : RequestView {
    // The base is built before the members, so today is already set when thisYear is taken from
    // it: 20240315 / 10000 = 2024.
    Planning(const DataSources& stores, const IPCS_QUOTA_DATA_REQUEST& r, SendPacks* p, RequestIds* a, RequestIds* t)
        : RequestView(stores, r), thisYear(today / 10000), packs(p), awaited(a), todayIds(t)
    {
    }

    // Asks a past year (293) or this year from a date on (295).
    int AskYear(int yearOrDate) { return quotes.MakeYearBarsPack(market, commodity, yearOrDate, packs, awaited), 1; }
    // Relies on CheckMatch having emptied the list: a pack left from an earlier request would make
    // the day walk stop at its first day.
    bool Planned() const { return !packs->empty(); }
    // The results are ignored on purpose of the plan: a market with nothing to re-arm still gets
    // its day bars from what is held.
    void RefreshBaseAndQuote()
    {
        quotes.RefreshBasePrices(market, commodity, todayIds);
        quotes.RefreshQuote(market, commodity, todayIds);
    }
    // This year needs asking from *from on: not filed, or filed before `end`.
    bool CurrentYearMissing(int end, int* count, int* from) const
    {
        // Filed up to 20240310 with end 20240315, from becomes 20240310, so that date is asked
        // again along with the later ones. With nothing filed it becomes 20240101. The caller may
        // use count only when this returns false.
        int date = 0;
        const bool found = history.CurrentYear(count, &date);
        *from = found ? date : thisYear * 10000 + 101;
        return !found || date < end;
    }
    // Asks year y when it is not filed (this year: not up to `end`).
    bool AskedMissingYear(int y, int end)
    {
        int count = 0;
        int from = 0;
        // Both arms are true when the year needs nothing.
        if (y == thisYear ? !CurrentYearMissing(end, &count, &from) : history.PastYearStored(y))
            return false;
        // MakeYearBarsPack tells the two cases apart by size: 2023 is taken as a whole year,
        // 20240310 as a start date in this year.
        AskYear(y == thisYear ? from : y);
        return true;
    }

    int thisYear;
    SendPacks* packs;
    // Ids of the history packs in this plan; those of requests the quote store sends itself go to
    // todayIds.
    RequestIds* awaited;
    RequestIds* todayIds;
};

// Days one bar can span at most, set high so that a count of days does not overstate the bars it
// fills. A type without a case, such as QRT_UNSERVED_13, gives 0, which EnoughBars reads as no
// bars at all, so with a positive requestNum the whole range is walked.
int DaysPerBar(const IPCS_QUOTA_DATA_REQUEST& request)
{
    switch (request.requestType) {
    case QRT_DAY: return 1;
    case QRT_WEEK: return 7;
    case QRT_MONTH: return 31;
    case QRT_QUARTER: return 122;
    case QRT_DAY_N: return request.N;
    default: return 0;
    }
}

// ---- minute bars ------------------------------------------------------------

enum class DayCheck { Next, Stop, Failed };

// One stored trading day: plans its missing sessions and ticks, or counts
// its bars in the window.
DayCheck CheckTradingDay(Planning& p, const MinuteWindow& w, int date, int* bars)
{
    // Sessions and ticks are checked before either gap ends the walk, so a day lacking both gets
    // its two packs in one plan.
    if (!p.history.HasSessions(date))
        p.quotes.MakeSessionsPack(p.market, p.commodity, date, p.packs, p.awaited);
    if (!p.history.HasTicks(date))
        p.quotes.MakeTicksPack(p.market, p.commodity, date, p.packs, p.awaited);
    // Days beyond this one are not looked at, and its own bars are not counted while data is
    // missing.
    if (p.Planned())
        return DayCheck::Stop;
    std::vector<TradeSession> sessions;
    if (!p.history.ReadSessions(date, sessions))
        return DayCheck::Failed;
    CountSessionBars(w.minutes, w.start, w.end, sessions, bars);
    // bars runs on across days and years, so the target is for the whole request, not for one day.
    return *bars >= p.request.requestNum ? DayCheck::Stop : DayCheck::Next;
}

// Walks a year's stored days in `dates`, from the last or the first, until
// `step` (given the date) stops. Today's day is left to the quote store
// while the market trades.
template <class Step>
DayCheck WalkYearDays(Planning& p, const RequestRange& dates, int year, bool backwards, Step step)
{
    std::vector<QuoteBar> days;
    if (!p.history.ReadDayBars(year, days))
        return DayCheck::Failed;
    const auto check = [&](const QuoteBar& day) {
        // A skipped day gives Next, not Stop: a forward walk meets days before the window first, a
        // backward walk those after it, and the wanted days still follow.
        if (!InRange(day.date, dates) || (day.date == p.today && p.inside))
            return DayCheck::Next;
        return step(day.date);
    };
    // The direction decides which days fill requestNum: the newest when walking backwards, the
    // oldest otherwise.
    if (backwards) {
        for (auto it = days.rbegin(); it != days.rend(); ++it)
            if (const DayCheck c = check(*it); c != DayCheck::Next)
                return c;
    } else {
        for (const QuoteBar& day : days)
            if (const DayCheck c = check(day); c != DayCheck::Next)
                return c;
    }
    // The year is used up without reaching the target, so the caller goes on to the neighbouring
    // year.
    return DayCheck::Next;
}

// Checks a year's stored days in the window.
DayCheck CheckYearDays(Planning& p, const MinuteWindow& w, int year, bool backwards, int* bars)
{
    return WalkYearDays(p, w.dates, year, backwards, [&](int date) { return CheckTradingDay(p, w, date, bars); });
}

// A finished walk and a stopped one are both valid plans; a year or day that could not be read
// refuses the request.
int Result(DayCheck c) { return c == DayCheck::Failed ? 0 : 1; }

} // namespace

// Partial bars are dropped: 40 days of weekly bars give 40 / 7 = 5, enough for a requestNum of 5
// but not of 6.
bool EnoughBars(const IPCS_QUOTA_DATA_REQUEST& request, int dayCount)
{
    const int perBar = DaysPerBar(request);
    const int bars = perBar > 0 ? dayCount / perBar : 0;
    return bars >= request.requestNum;
}

// Adds to *count without resetting it, so callers can sum over several days. With 30-minute bars
// and an aligned start of 09:00, a session ending at 10:15 gives 09:00-09:30 and 09:30-10:00; the
// next bar would end at 10:30, past the session, and is not counted.
void CountSessionBars(int minutes, BarStamp start, BarStamp end, const std::vector<TradeSession>& sessions,
                      int* count)
{
    for (const TradeSession& s : sessions) {
        const BarStamp sessionEnd{s.end_date, s.end_time};
        auto p = AlignTimeToPeriod(minutes, 0, {s.start_date, s.start_time});
        // A start that cannot be aligned leaves p empty, and the session adds nothing.
        while (p) {
            const auto q = AddMinutes(minutes, *p);
            if (!q || *q > sessionEnd)
                break;
            // Touching the window is enough, both ends included: with start at 10:00 the bar
            // 09:30-10:00 still counts.
            if (*q >= start && *p <= end)
                ++*count;
            p = q;
        }
    }
}

int CheckMatch(const DataSources& stores, const IPCS_QUOTA_DATA_REQUEST& request, SendPacks* packs,
               RequestIds* awaitedIds, RequestIds* todayIds)
{
    if (!packs || !awaitedIds || !todayIds)
        return 0;
    // Cleared before the remaining checks, so a refusal below does not leave ids of an earlier
    // request behind.
    packs->clear();
    awaitedIds->clear();
    todayIds->clear();
    if (!stores.quotes)
        return 0;
    const int type = request.requestType;
    // N is the bar length supplied by the request; a day length of 0 would make DaysPerBar give 0,
    // and no number of days would be enough.
    if ((type == QRT_MIN_N || type == QRT_DAY_N) && request.N < 1)
        return 0;
    // The range tests depend on the order of the enum values: a type inserted between these bounds
    // would be routed here.
    if (type >= QRT_MIN1 && type <= QRT_MIN_N)
        return PlanMinuteBars(stores, request, packs, awaitedIds, todayIds);
    if ((type >= QRT_DAY && type <= QRT_DAY_N) || type == QRT_UNSERVED_13)
        return PlanDayBars(stores, request, packs, awaitedIds, todayIds);
    switch (type) {
    case QRT_TICKS: return PlanTicks(stores, request, packs, awaitedIds, todayIds);
    case QRT_SESSIONS: return PlanSessions(stores, request, packs, awaitedIds, todayIds);
    case QRT_QUOTE: return PlanQuote(stores, request, packs, awaitedIds, todayIds);
    case QRT_BASE_PRICES: return PlanBasePrices(stores, request, packs, awaitedIds, todayIds);
    case QRT_F10: return PlanF10(stores, request, packs, awaitedIds, todayIds);
    case QRT_DEALS: return PlanDeals(stores, request, packs, awaitedIds, todayIds);
    default: return 0;
    }
}

// Accepted with empty lists, so there is nothing to wait for.
int PlanF10(const DataSources&, const IPCS_QUOTA_DATA_REQUEST&, SendPacks*, RequestIds*, RequestIds*) { return 1; }

int PlanBasePrices(const DataSources& stores, const IPCS_QUOTA_DATA_REQUEST& request, SendPacks*, RequestIds*,
                   RequestIds* todayIds)
{
    // Re-armed even when prices are cached; 0 when a code is empty or the market has no such
    // request.
    return stores.quotes->RefreshBasePrices(RequestMarket(request), RequestCommodity(request), todayIds);
}

int PlanQuote(const DataSources& stores, const IPCS_QUOTA_DATA_REQUEST& request, SendPacks*, RequestIds*,
              RequestIds* todayIds)
{
    return stores.quotes->RefreshQuote(RequestMarket(request), RequestCommodity(request), todayIds);
}

int PlanTicks(const DataSources& stores, const IPCS_QUOTA_DATA_REQUEST& request, SendPacks*, RequestIds*,
              RequestIds* todayIds)
{
    const std::string market = RequestMarket(request);
    // Refused offline too, as the store then reports every market as outside. A market not held
    // counts as inside, and its ticks are asked from midnight.
    if (stores.quotes->IsOutsideTradingWindow(market))
        return 0;
    return stores.quotes->EnsureTicks(market, RequestCommodity(request), todayIds) ? 1 : 0;
}

int PlanDeals(const DataSources& stores, const IPCS_QUOTA_DATA_REQUEST& request, SendPacks*, RequestIds*,
              RequestIds* todayIds)
{
    const std::string market = RequestMarket(request);
    if (stores.quotes->IsOutsideTradingWindow(market))
        return 0;
    // Asks from the last cached deal on, so a repeated request fetches the tail rather than the
    // whole day.
    return stores.quotes->EnsureDeals(market, RequestCommodity(request), todayIds) ? 1 : 0;
}

// From a start date the years are counted upwards, otherwise back from the end year. At most one
// year is asked per call, since later steps need its day count.
int PlanDayBars(const DataSources& stores, const IPCS_QUOTA_DATA_REQUEST& request, SendPacks* packs,
                RequestIds* awaitedIds, RequestIds* todayIds)
{
    Planning p(stores, request, packs, awaitedIds, todayIds);
    const auto range = GetRequestDateRange(request, p.today);
    const int timeType = request.requestTimeType;
    if (!range || timeType < QTT_RANGE || timeType > QTT_UP_TO_END)
        return 0;
    const int endYear = range->end / 10000;
    const int startYear = range->start / 10000;
    if (!p.history.Available()) {
        // Nothing can be filed: serve what the quote store has.
        if (p.EndsTodayInside(range->end))
            p.RefreshBaseAndQuote();
        return 1;
    }
    int days = 0;
    if (timeType == QTT_FROM_START) {
        // The end year is left out because it may be this year, which is filed up to a date rather
        // than as a whole.
        for (int y = startYear; y < endYear; ++y) {
            if (!p.history.PastYearStored(y))
                return p.AskYear(y);
            days += p.history.PastYearCount(y);
            if (EnoughBars(request, days))
                return 1;
        }
        if (endYear == p.thisYear) {
            int count = 0;
            int from = 0;
            if (p.CurrentYearMissing(range->end, &count, &from))
                return p.AskYear(from);
            // Today is the last bar in this direction, so live prices matter only when the filed
            // days fall short.
            if (!EnoughBars(request, days + count) && p.EndsTodayInside(range->end))
                p.RefreshBaseAndQuote();
        } else if (!p.history.PastYearStored(endYear)) {
            return p.AskYear(endYear);
        }
        return 1;
    }
    int y = endYear;
    if (y == p.thisYear) {
        int count = 0;
        int from = 0;
        if (p.CurrentYearMissing(range->end, &count, &from))
            return p.AskYear(from);
        // Counting back, today belongs to the newest bar, so it is refreshed before the count can
        // end the plan.
        if (p.EndsTodayInside(range->end))
            p.RefreshBaseAndQuote();
        days = count;
        if (EnoughBars(request, days))
            return 1;
        --y;
    }
    // For 10 weekly bars, 50 days this year give 7, so last year is added: with 240 days there,
    // 290 / 7 = 41 and the walk ends.
    for (; y >= startYear; --y) {
        if (!p.history.PastYearStored(y))
            return p.AskYear(y);
        days += p.history.PastYearCount(y);
        if (EnoughBars(request, days))
            return 1;
    }
    // The range ran out first; fewer bars than asked for is still a valid plan.
    return 1;
}

int PlanSessions(const DataSources& stores, const IPCS_QUOTA_DATA_REQUEST& request, SendPacks* packs,
                 RequestIds* awaitedIds, RequestIds* todayIds)
{
    Planning p(stores, request, packs, awaitedIds, todayIds);
    const auto range = GetRequestDateRange(request, p.today);
    if (!range)
        return 0;
    const int timeType = request.requestTimeType;
    // An unknown time type is accepted with an empty plan here, whereas the day and minute
    // planners refuse it.
    if (timeType < QTT_RANGE || timeType > QTT_UP_TO_END)
        return 1;
    const int endYear = range->end / 10000;
    const int startYear = range->start / 10000;
    // Shared by all walks below, so requestNum is counted over the years together.
    int days = 0;
    // The stored days of a year: plans the sessions of the first one without.
    const auto walk = [&](int year, bool backwards) {
        return WalkYearDays(p, *range, year, backwards, [&](int date) {
            if (!p.history.HasSessions(date)) {
                p.quotes.MakeSessionsPack(p.market, p.commodity, date, p.packs, p.awaited);
                return DayCheck::Stop;
            }
            // Counts this day before comparing: a requestNum of 3 stops at the third day that has
            // sessions.
            return ++days >= request.requestNum ? DayCheck::Stop : DayCheck::Next;
        });
    };

    if (timeType == QTT_FROM_START) {
        if (!p.history.Available()) {
            if (p.EndsTodayInside(range->end))
                p.quotes.EnsureSessions(p.market, p.commodity, todayIds);
            return 1;
        }
        for (int y = startYear; y < endYear; ++y) {
            if (!p.history.PastYearStored(y))
                return p.AskYear(y);
            if (const DayCheck w = walk(y, false); w != DayCheck::Next)
                return Result(w);
        }
        if (endYear == p.thisYear) {
            int count = 0;
            int from = 0;
            if (p.CurrentYearMissing(range->end, &count, &from))
                return p.AskYear(from);
            if (const DayCheck w = walk(endYear, false); w != DayCheck::Next)
                return Result(w);
            // Reached only when the filed days did not fill the request, as today comes last in
            // this direction.
            if (p.EndsTodayInside(range->end))
                p.quotes.EnsureSessions(p.market, p.commodity, todayIds);
            return 1;
        }
        if (!p.history.PastYearStored(endYear))
            return p.AskYear(endYear);
        return Result(walk(endYear, false));
    }

    if (p.EndsTodayInside(range->end)) {
        // A 0 means the sessions were not cached and have been asked for where possible, so the
        // older days are not planned in this call.
        if (!p.quotes.EnsureSessions(p.market, p.commodity, todayIds))
            return 1;
        // Today takes the first place; the walk skips its filed day while the market trades, so it
        // is not counted twice.
        days = 1;
        if (request.requestNum <= 1)
            return 1;
    }
    if (!p.history.Available())
        return 1;
    for (int y = endYear; y >= startYear; --y) {
        if (p.AskedMissingYear(y, range->end))
            return 1;
        if (const DayCheck w = walk(y, true); w != DayCheck::Next)
            return Result(w);
    }
    return 1;
}

int PlanMinuteBars(const DataSources& stores, const IPCS_QUOTA_DATA_REQUEST& request, SendPacks* packs,
                   RequestIds* awaitedIds, RequestIds* todayIds)
{
    Planning p(stores, request, packs, awaitedIds, todayIds);
    MinuteWindow w;
    const int timeType = request.requestTimeType;
    if (!MinuteWindowOf(request, p.today, p.quotes.ServerTimeOfDay(), &w) || timeType < QTT_RANGE ||
        timeType > QTT_UP_TO_END)
        return 0;
    const int endYear = w.dates.end / 10000;
    const int startYear = w.dates.start / 10000;
    int bars = 0;

    // Today's sessions and ticks come from the quote store.
    const auto today = [&]() {
        // True ends the planning: either today's sessions are still missing or, further down,
        // today alone fills the request.
        if (!p.quotes.EnsureSessions(p.market, p.commodity, todayIds))
            return true;
        if (!p.quotes.EnsureTicks(p.market, p.commodity, todayIds))
            return true;
        std::vector<TradeSession> sessions;
        p.quotes.CopySessions(p.market, p.commodity, &sessions);
        // Today's bars go into the same total as the filed days, so the backward walk has only the
        // rest to find.
        CountSessionBars(w.minutes, w.start, w.end, sessions, &bars);
        return bars >= request.requestNum;
    };

    if (timeType == QTT_FROM_START) {
        if (!p.history.Available()) {
            // The result does not matter here: without filed history there is nothing else to
            // plan.
            if (p.EndsTodayInside(w.dates.end))
                today();
            return 1;
        }
        for (int y = startYear; y < endYear; ++y) {
            if (!p.history.PastYearStored(y))
                return p.AskYear(y);
            if (const DayCheck c = CheckYearDays(p, w, y, false, &bars); c != DayCheck::Next)
                return Result(c);
        }
        if (endYear == p.thisYear) {
            int count = 0;
            int from = 0;
            if (p.CurrentYearMissing(w.dates.end, &count, &from)) {
                p.AskYear(from);
                // Today's ticks are asked along with the missing days, so both can be under way at
                // once.
                if (p.EndsTodayInside(w.dates.end))
                    p.quotes.EnsureTicks(p.market, p.commodity, todayIds);
                return 1;
            }
        } else if (!p.history.PastYearStored(endYear)) {
            return p.AskYear(endYear);
        }
        return Result(CheckYearDays(p, w, endYear, false, &bars));
    }

    // Today must be counted before the filed days, or older bars would be fetched that the request
    // does not need.
    if (p.EndsTodayInside(w.dates.end) && today())
        return 1;
    if (!p.history.Available())
        return 1;
    for (int y = endYear; y >= startYear; --y) {
        // Without the year's day bars its trading days are unknown, so their sessions and ticks
        // cannot be checked yet.
        if (p.AskedMissingYear(y, w.dates.end))
            return 1;
        if (const DayCheck c = CheckYearDays(p, w, y, true, &bars); c != DayCheck::Next)
            return Result(c);
    }
    return 1;
}

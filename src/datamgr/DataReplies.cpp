/*
 * Builds the answer to one data request from what the quote store and the day files hold now,
 * sending no request of its own. BuildReply picks a builder by request type, and that builder
 * fills the matching part of the reply and ends in Served. A builder that gives up returns 0
 * before it has written to the reply, so a reply is either marked served or left as it was.
 * Session, day-bar and minute-bar answers walk the stored years, forwards or backwards by time
 * type, and join today's live data at the newest end. Results run from oldest to newest in either
 * direction.
 */
#include "datamgr/DataReplies.h"

#include "common/QuotaDataRequest.h"
#include "common/QuotaDataRespond.h"
#include "datamgr/BarAggregation.h"
#include "datamgr/BarPeriods.h"
#include "datamgr/QuoteStore.h"

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

namespace {

// What every builder reads about the request.
struct Serving : RequestView {
    using RequestView::RequestView;
    // This and Quote return null when the store has no such record, so a caller has to pass the
    // pointer to something that accepts null or test it first.
    const BasePrices* Base() const { return quotes.FindBasePrices(market, commodity); }
    const RealtimeQuote* Quote() const { return quotes.FindQuote(market, commodity); }
};

// Compares by numeric order, so the time types must stay contiguous between these two ends. Among
// the accepted values, the builders walk forwards for QTT_FROM_START and backwards for the others.
bool ValidTimeType(int t) { return t >= QTT_RANGE && t <= QTT_UP_TO_END; }

int Served(IPCS_QUOTA_DATA_RESPOND* reply)
{
    reply->MarkServed();
    return 1;
}

// Moves the entries from the request's start onwards into out and returns 1, or returns 0 with
// both lists untouched when the request gives no usable date or time range. The end of the range
// is not applied. The list is used up, so callers pass a working copy.
template <class Entry>
int FillFromStart(const IPCS_QUOTA_DATA_REQUEST& request, const QuoteStore& quotes, std::vector<Entry>* list,
                  std::vector<Entry>& out)
{
    const auto dates = GetRequestDateRange(request, quotes.ServerDate());
    const auto times = GetRequestTimeRange(request, quotes.ServerTimeOfDay());
    if (!dates || !times)
        return 0;
    const BarStamp start{dates->start, times->start};
    // Finds the first entry at or after the start, comparing date before time. With a start at
    // time 10 and entries at 5, 10 and 15 of that day, the last two stay. The entries are taken to
    // be in time order, since nothing behind the first match is checked. If no entry qualifies,
    // the result is empty but still counts as success.
    const auto first = std::find_if(list->begin(), list->end(),
                                    [&](const Entry& e) { return !(BarStamp{e.date, e.time} < start); });
    list->erase(list->begin(), first);
    out.swap(*list);
    return 1;
}

// N consecutive day bars as one, like the calendar groups: the bar that
// opens the group (oldest forwards, newest backwards) gives date and limits.
QuoteBar MergeDays(const std::vector<QuoteBar>& days, size_t from, size_t n, bool backwards)
{
    // Needs n of at least 1 and from + n within the list. The copy also supplies the fields that
    // are not recomputed below.
    QuoteBar bar = backwards ? days[from + n - 1] : days[from];
    bar.open = days[from].open;
    bar.close = days[from + n - 1].close;
    bar.high = days[from].high;
    bar.low = days[from].low;
    // The copied bar already carries its own day's amounts. They are cleared because the loop adds
    // that day again.
    bar.average = bar.volume = bar.money = bar.hold = bar.buy_num = bar.sell_num = 0;
    for (size_t i = from; i < from + n; ++i) {
        const QuoteBar& d = days[i];
        bar.high = std::max(bar.high, d.high);
        bar.low = std::min(bar.low, d.low);
        bar.average += d.average;
        bar.volume += d.volume;
        bar.money += d.money;
        bar.hold += d.hold;
        bar.buy_num += d.buy_num;
        bar.sell_num += d.sell_num;
    }
    // The plain mean of the daily averages, not weighted by volume: averages of 10 and 14 give 12.
    // The other summed fields, hold included, stay totals.
    bar.average /= static_cast<float>(n);
    return bar;
}

// Day bars grouped by N trading days: forwards from the oldest, backwards
// from the newest (the oldest group may then be short).
std::vector<QuoteBar> GroupDays(const std::vector<QuoteBar>& days, int n, bool backwards)
{
    // Seven days in groups of three become 3, 3, 1 forwards and 1, 3, 3 backwards. n must be at
    // least 1, as a step of zero would never finish; BuildDayBarsReply rejects smaller values
    // before it calls this.
    std::vector<QuoteBar> out;
    const size_t size = days.size();
    const auto step = static_cast<size_t>(n);
    if (!backwards) {
        for (size_t i = 0; i < size; i += step)
            out.push_back(MergeDays(days, i, std::min(step, size - i), false));
        return out;
    }
    size_t end = size;
    while (end > 0) {
        // Compared before subtracting because the sizes are unsigned and would wrap on a short
        // last group.
        const size_t from = end > step ? end - step : 0;
        out.push_back(MergeDays(days, from, end - from, true));
        end = from;
    }
    // The groups were collected newest first, while callers expect the oldest first.
    std::reverse(out.begin(), out.end());
    return out;
}

} // namespace

int BuildReply(const DataSources& stores, const IPCS_QUOTA_DATA_REQUEST& request, IPCS_QUOTA_DATA_RESPOND* reply)
{
    // The builders use the quote store and the reply without testing them again, so this check has
    // to come first.
    if (!stores.quotes || !reply)
        return 0;
    const int type = request.requestType;
    // The range tests rely on the minute types, and likewise the day types below, having
    // consecutive codes.
    if (type >= QRT_MIN1 && type <= QRT_MIN_N)
        return BuildMinuteBarsReply(stores, request, reply);
    if (type >= QRT_DAY && type <= QRT_DAY_N)
        return BuildDayBarsReply(stores, request, reply);
    switch (type) {
    case QRT_TICKS: return BuildTicksReply(stores, request, reply);
    case QRT_SESSIONS: return BuildSessionsReply(stores, request, reply);
    case QRT_QUOTE: return BuildQuoteReply(stores, request, reply);
    case QRT_BASE_PRICES: return BuildBasePricesReply(stores, request, reply);
    case QRT_F10: return BuildF10Reply(stores, request, reply);
    case QRT_DEALS: return BuildDealsReply(stores, request, reply);
    default: return 0;
    }
}

int BuildQuoteReply(const DataSources& stores, const IPCS_QUOTA_DATA_REQUEST& request, IPCS_QUOTA_DATA_RESPOND* reply)
{
    // Without a quote yet the reply carries a cleared one.
    if (const RealtimeQuote* quote = stores.quotes->FindQuote(RequestMarket(request), RequestCommodity(request)))
        reply->quote = *quote;
    else
        ClearRecord(reply->quote);
    return Served(reply);
}

int BuildBasePricesReply(const DataSources& stores, const IPCS_QUOTA_DATA_REQUEST& request,
                         IPCS_QUOTA_DATA_RESPOND* reply)
{
    const BasePrices* base = stores.quotes->FindBasePrices(RequestMarket(request), RequestCommodity(request));
    // Unlike a missing quote, missing base prices leave the request unserved.
    if (!base || !base->IsPresent())
        return 0;
    reply->basePrices = *base;
    return Served(reply);
}

int BuildF10Reply(const DataSources&, const IPCS_QUOTA_DATA_REQUEST&, IPCS_QUOTA_DATA_RESPOND* reply)
{
    INTER_PACK::SetString(reply->f10Text, GetNoF10Text());
    return Served(reply);
}

int BuildTicksReply(const DataSources& stores, const IPCS_QUOTA_DATA_REQUEST& request, IPCS_QUOTA_DATA_RESPOND* reply)
{
    std::vector<TickRecord> ticks;
    if (!stores.quotes->CopyTicks(RequestMarket(request), RequestCommodity(request), &ticks))
        return 0;
    return FillFromStart(request, *stores.quotes, &ticks, reply->ticks) ? Served(reply) : 0;
}

int BuildDealsReply(const DataSources& stores, const IPCS_QUOTA_DATA_REQUEST& request, IPCS_QUOTA_DATA_RESPOND* reply)
{
    std::vector<DealEntry> deals;
    if (!stores.quotes->CopyDeals(RequestMarket(request), RequestCommodity(request), &deals))
        return 0;
    return FillFromStart(request, *stores.quotes, &deals, reply->deals) ? Served(reply) : 0;
}

int BuildSessionsReply(const DataSources& stores, const IPCS_QUOTA_DATA_REQUEST& request,
                       IPCS_QUOTA_DATA_RESPOND* reply)
{
    // requestNum counts trading days here, not sections: a day's sections are added whole or not
    // at all.
    Serving s(stores, request);
    const auto range = GetRequestDateRange(request, s.today);
    if (!range)
        return 0;
    const int timeType = request.requestTimeType;
    const int startYear = range->start / 10000;
    const int endYear = range->end / 10000;
    const int wanted = request.requestNum;
    std::vector<TradeSession> result;
    std::vector<TradeSession> cached;
    // Today's sections come from the quote store while the market trades.
    const bool todayCached = s.EndsTodayInside(range->end) &&
                             s.quotes.CopySessions(s.market, s.commodity, &cached) && !cached.empty();
    int days = 0;
    const auto stored = [&](const QuoteBar& day, std::vector<TradeSession>& sessions) {
        // Today's stored sections are passed over when the cached ones are used, or the day would
        // appear twice. A day without readable sections is skipped and does not count towards the
        // wanted number.
        if (!InRange(day.date, *range) || (todayCached && day.date == s.today))
            return false;
        return s.history.ReadSessions(day.date, sessions) && !sessions.empty();
    };

    if (timeType == QTT_FROM_START) {
        bool done = false;
        bool walked = true;
        for (int y = startYear; y <= endYear && !done; ++y) {
            std::vector<QuoteBar> bars;
            if (!s.history.ReadDayBars(y, bars)) {
                walked = false;
                break;
            }
            for (const QuoteBar& day : bars) {
                std::vector<TradeSession> sessions;
                if (!stored(day, sessions))
                    continue;
                result.insert(result.end(), sessions.begin(), sessions.end());
                if (++days >= wanted) {
                    done = true;
                    break;
                }
            }
        }
        // Today is added only behind a complete walk. If a year could not be read although the
        // history is available, today's sections would follow a gap, so they are left out. With no
        // history at all, today alone is the answer.
        if ((walked || !s.history.Available()) && !done && todayCached)
            result.insert(result.end(), cached.begin(), cached.end());
    } else if (ValidTimeType(timeType)) {
        bool done = false;
        if (todayCached) {
            // Today is the newest day, so in a backward walk it is taken first and counts as day
            // one.
            result = cached;
            days = 1;
            done = wanted <= 1;
        }
        for (int y = endYear; y >= startYear && !done; --y) {
            std::vector<QuoteBar> bars;
            if (!s.history.ReadDayBars(y, bars))
                break;
            for (auto it = bars.rbegin(); it != bars.rend(); ++it) {
                std::vector<TradeSession> sessions;
                if (!stored(*it, sessions))
                    continue;
                // Inserting each older day at the front keeps the result in ascending order while
                // the walk goes back.
                result.insert(result.begin(), sessions.begin(), sessions.end());
                if (++days >= wanted) {
                    done = true;
                    break;
                }
            }
        }
    }
    reply->sessions = std::move(result);
    return Served(reply);
}

int BuildDayBarsReply(const DataSources& stores, const IPCS_QUOTA_DATA_REQUEST& request,
                      IPCS_QUOTA_DATA_RESPOND* reply)
{
    Serving s(stores, request);
    const auto range = GetRequestDateRange(request, s.today);
    const int timeType = request.requestTimeType;
    if (!range || !ValidTimeType(timeType))
        return 0;
    const bool nDays = request.requestType == QRT_DAY_N;
    if (nDays && request.N < 1)
        return 0;
    const int startYear = range->start / 10000;
    const int endYear = range->end / 10000;
    const bool backwards = timeType != QTT_FROM_START;
    const int direction = backwards ? 1 : 0;
    // N-day bars are grouped from day bars: walk for N days per bar.
    const int type = nDays ? QRT_DAY : request.requestType;
    int limit = request.requestNum;
    // Three bars of five days need fifteen day bars. The division guards the product against
    // overflow, and a limit of zero or less is passed on unchanged.
    if (nDays && limit > 0)
        limit = limit > INT_MAX / request.N ? INT_MAX : limit * request.N;

    // A year's stored day bars; today's bar joins the year that ends today.
    const auto readYear = [&](int year, BarList& out) {
        std::vector<QuoteBar> bars;
        const bool read = s.history.ReadDayBars(year, bars);
        // An unreadable year ends the walk only while the history is available. Without it the
        // walk goes on, so that today's bar can still be made from the quote.
        if (!read && s.history.Available())
            return false;
        out.assign(bars.begin(), bars.end());
        if (year == endYear && s.EndsTodayInside(range->end)) {
            if (out.empty() && !s.history.Available()) {
                QuoteBar bar;
                if (MakeBarFromQuote(s.today, s.Base(), s.Quote(), bar))
                    out.push_back(bar);
            } else {
                AppendTodayBar(s.today, s.Base(), s.Quote(), out);
            }
        }
        return read || !out.empty();
    };

    BarList result;
    DayAggregation state;
    bool complete = false;
    // Counts the years from whichever end the walk starts at: for 2022 to 2024, a backward walk
    // reads 2024 first. The state lives outside the loop so that a group can continue from one
    // year's bars into the next.
    for (int i = 0; i <= endYear - startYear && !complete; ++i) {
        BarList source;
        if (!readYear(backwards ? endYear - i : startYear + i, source))
            break;
        complete = AggregateDayBars(type, direction, limit, range->start, range->end, source, result, state) ==
                   AggregateResult::LimitReached;
    }
    // A group left open, also by a walk that ended early, is finished so its
    // average is never sent as a sum.
    if (!complete)
        FinishParkedGroup(direction, result, state);

    std::vector<QuoteBar> bars(result.begin(), result.end());
    if (nDays) {
        bars = GroupDays(bars, request.N, backwards);
        const auto wanted = static_cast<size_t>(std::max(request.requestNum, 0));
        // Cuts at the far end of the walk: with four groups and three wanted, backwards drops the
        // oldest and forwards the newest.
        if (request.requestNum > 0 && bars.size() > wanted)
            bars.erase(backwards ? bars.begin() : bars.begin() + static_cast<std::ptrdiff_t>(wanted),
                       backwards ? bars.end() - static_cast<std::ptrdiff_t>(wanted) : bars.end());
    }
    reply->bars = std::move(bars);
    return Served(reply);
}

int BuildMinuteBarsReply(const DataSources& stores, const IPCS_QUOTA_DATA_REQUEST& request,
                         IPCS_QUOTA_DATA_RESPOND* reply)
{
    Serving s(stores, request);
    MinuteWindow w;
    const int timeType = request.requestTimeType;
    if (!ValidTimeType(timeType) || !MinuteWindowOf(request, s.today, s.quotes.ServerTimeOfDay(), &w))
        return 0;
    // A negative count becomes zero, because a direct conversion to the unsigned type would turn
    // it into a huge one.
    const auto wanted = static_cast<size_t>(std::max(request.requestNum, 0));
    const int startYear = w.dates.start / 10000;
    const int endYear = w.dates.end / 10000;

    // Bars of one day within the window; time type 2 keeps everything before
    // the end, since it counts back from there.
    const bool trimStart = timeType != QTT_UP_TO_END;
    const auto dayBars = [&](const QuoteBar& day, const std::vector<TradeSession>& sessions,
                             const std::vector<TickRecord>& ticks, BarList& bars) {
        SessionList sessionList(sessions.begin(), sessions.end());
        TickList tickList(ticks.begin(), ticks.end());
        AggregateMinuteBars(w.minutes, day, sessionList, tickList, bars);
        if (trimStart)
            TrimBarList(w.start.date, w.start.time, 0, bars);
        // The last argument selects the side to cut: 0 removes what lies before the given moment,
        // 1 what lies after it.
        TrimBarList(w.end.date, w.end.time, 1, bars);
    };
    const auto pastDay = [&](const QuoteBar& day) {
        BarList bars;
        std::vector<TradeSession> sessions;
        // A day without stored sections has no frame to lay minutes on. It gives an empty list,
        // which adds nothing to the count, and the walk continues.
        if (!s.history.HasSessions(day.date) || !s.history.ReadSessions(day.date, sessions))
            return bars;
        std::vector<TickRecord> ticks;
        s.history.ReadTicks(day.date, ticks); // a day without ticks gives flat bars
        dayBars(day, sessions, ticks, bars);
        return bars;
    };
    // Today from the live quote and the cached sessions and ticks.
    BarList todayBars;
    bool todayBuilt = false;
    if (s.EndsTodayInside(w.dates.end)) {
        QuoteBar templateBar;
        std::vector<TradeSession> sessions;
        // Today needs both a bar made from the quote and cached sections. Ticks are optional, as
        // for past days, so the result of CopyTicks is not tested.
        if (MakeBarFromQuote(s.today, s.Base(), s.Quote(), templateBar) &&
            s.quotes.CopySessions(s.market, s.commodity, &sessions) && !sessions.empty()) {
            std::vector<TickRecord> ticks;
            s.quotes.CopyTicks(s.market, s.commodity, &ticks);
            dayBars(templateBar, sessions, ticks, todayBars);
            todayBuilt = true;
        }
    }

    BarList result;
    bool done = false;
    if (timeType == QTT_FROM_START) {
        bool walked = true;
        for (int y = startYear; y <= endYear && !done; ++y) {
            std::vector<QuoteBar> days;
            if (!s.history.ReadDayBars(y, days)) {
                // Missing history leaves walked true, so today's bars are still sent. A failed
                // read of available history clears it, which keeps today's bars from following a
                // gap.
                walked = s.history.Available() ? false : walked;
                break;
            }
            for (const QuoteBar& day : days) {
                // Stored days from today on are left to the live bars added after the walk. The
                // break relies on ascending dates and leaves this year's loop only.
                if (day.date >= s.today)
                    break;
                if (!InRange(day.date, w.dates))
                    continue;
                BarList bars = pastDay(day);
                result.splice(result.end(), bars);
                // Tested after a whole day has been added, so the result may overshoot. With 300
                // wanted and 240 bars a day, two days give 480, and the loop below removes the
                // last 180.
                if (result.size() >= wanted) {
                    done = true;
                    break;
                }
            }
        }
        if (walked && !done && todayBuilt)
            result.splice(result.end(), todayBars);
        while (result.size() > wanted)
            result.pop_back();
    } else {
        if (todayBuilt) {
            result.splice(result.end(), todayBars);
            done = result.size() >= wanted;
        }
        for (int y = endYear; y >= startYear && !done; --y) {
            std::vector<QuoteBar> days;
            if (!s.history.ReadDayBars(y, days))
                break;
            for (auto it = days.rbegin(); it != days.rend(); ++it) {
                // Today's stored day is skipped only if its live bars were built; otherwise it is
                // read from the history like a past day.
                if (!InRange(it->date, w.dates) || (todayBuilt && it->date == s.today))
                    continue;
                BarList bars = pastDay(*it);
                result.splice(result.begin(), bars);
                if (result.size() >= wanted) {
                    done = true;
                    break;
                }
            }
        }
        // The wanted bars are the newest ones, so the surplus is taken from the old end.
        while (result.size() > wanted)
            result.pop_front();
    }
    reply->bars.assign(result.begin(), result.end());
    return Served(reply);
}

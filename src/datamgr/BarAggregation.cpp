/*
 * Builds the bars of a request by consuming lists of raw records from one end and adding bars to a
 * result list. Day bars are merged into longer bars under a group key, and the DayAggregation
 * passed in by the caller carries the open group and the finished count from one call to the next.
 * Minute bars come from walking aligned periods over each trading section while ticks are taken
 * off the front. Averages are held as sums until a group or period is finished, so
 * FinishParkedGroup has to follow the last AggregateDayBars call before a parked bar is read.
 */
#include "datamgr/BarAggregation.h"

#include "datamgr/BarPeriods.h"

#include <algorithm>
#include <optional>

namespace {

BarStamp StampOf(const QuoteBar& bar) { return {bar.date, bar.time}; }

// Folds one more day bar into a group. Taken oldest first, the group closes
// where the newest bar closes; taken newest first, it opens where the oldest
// bar opens.
void MergeInto(QuoteBar& group, const QuoteBar& bar, bool ascending)
{
    // The group's date is left alone here, so a week, month or quarter bar keeps the date of the
    // first bar taken: the oldest day in direction 0, the newest in direction 1.
    group.high = std::max(group.high, bar.high);
    group.low = std::min(group.low, bar.low);
    if (ascending)
        group.close = bar.close;
    else
        group.open = bar.open;
    group.average += bar.average; // a sum until the group is finished
    group.volume += bar.volume;
    group.money += bar.money;
    group.hold += bar.hold;
    group.buy_num += bar.buy_num;
    group.sell_num += bar.sell_num;
}

// The group a day bar belongs to. Months and quarters carry their year, so a
// parked January is never joined by the next year's January when a commodity
// had no bars in the months between.
int64_t GroupKey(int barType, int date)
{
    // December 2023 gives 2023 * 12 + 11 = 24287 and January 2024 gives 2024 * 12 + 0 = 24288, so
    // neighbouring months differ across the year's end. Week numbers run on from one year to the
    // next and need no year of their own.
    switch (barType) {
    case QRT_WEEK:
        return WeekNumber(date);
    case QRT_MONTH:
        return int64_t{date / 10000} * 12 + MonthIndex(date);
    default:
        return int64_t{date / 10000} * 4 + QuarterIndex(date);
    }
}

void FinishAverage(QuoteBar& group, int count)
{
    if (count > 0)
        group.average /= static_cast<float>(count);
}

// A section used for bars: real stamps, ending after it starts and at most a
// day long, so a damaged record cannot ask for years of empty bars.
bool IsUsableSection(const TradeSession& section)
{
    // MinutesBetween gives no result for a stamp that is not a real date and time, so the test of
    // `length` must come before it is read.
    const auto length = MinutesBetween({section.start_date, section.start_time}, {section.end_date, section.end_time});
    return length && *length > 0 && *length <= 24 * 60;
}

} // namespace

void TrimBarList(int date, int time, int side, BarList& bars)
{
    const BarStamp bound{date, time};
    // Both loops stop at the first bar that fails the test, which is enough because the list is in
    // ascending order.
    if (side == 0) {
        while (!bars.empty() && StampOf(bars.front()) <= bound)
            bars.pop_front();
    } else if (side == 1) {
        while (!bars.empty() && StampOf(bars.back()) > bound)
            bars.pop_back();
    }
}

AggregateResult AggregateDayBars(int barType, int direction, int limit, int startDate, int endDate, BarList& source,
                                 BarList& result, DayAggregation& state)
{
    if (source.empty())
        return AggregateResult::SourceEmpty;
    if (direction != 0 && direction != 1)
        return AggregateResult::SourceUsed;
    const bool ascending = direction == 0;
    // Returns a reference into the source list. Callers copy the bar before dropNext, which
    // destroys the element.
    const auto next = [&]() -> const QuoteBar& { return ascending ? source.front() : source.back(); };
    const auto dropNext = [&] { ascending ? source.pop_front() : source.pop_back(); };
    const auto put = [&](const QuoteBar& bar) { ascending ? result.push_back(bar) : result.push_front(bar); };
    const auto limitReached = [&] { return limit > 0 && state.produced >= limit; };
    const auto inRange = [&](const QuoteBar& bar) { return bar.date >= startDate && bar.date <= endDate; };

    switch (barType) {
    case QRT_DAY:
        while (!source.empty()) {
            const QuoteBar bar = next();
            dropNext();
            // Bars outside the range are consumed too, but they do not count towards the limit.
            if (!inRange(bar))
                continue;
            put(bar);
            ++state.produced;
            if (limitReached())
                return AggregateResult::LimitReached;
        }
        return AggregateResult::SourceUsed;

    case QRT_WEEK:
    case QRT_MONTH:
    case QRT_QUARTER: {
        std::optional<QuoteBar> group;
        int64_t groupKey = 0;
        // A positive count says that the bar at the growing end of the result is a parked group.
        // It is taken out here so that put can add it again, finished or parked once more. Its key
        // can be rebuilt from its date because merging never changes that date.
        if (!result.empty() && state.groupCount > 0) { // resume the group the last call parked
            group = ascending ? result.back() : result.front();
            ascending ? result.pop_back() : result.pop_front();
            groupKey = GroupKey(barType, group->date);
        } else {
            // With an empty result there is nothing to resume, so a leftover count must not enter
            // the next average.
            state.groupCount = 0;
        }
        while (!source.empty()) {
            const QuoteBar bar = next();
            if (!inRange(bar)) {
                dropNext();
                continue;
            }
            const int64_t key = GroupKey(barType, bar.date);
            if (group && key == groupKey) {
                MergeInto(*group, bar, ascending);
                ++state.groupCount;
                dropNext();
                continue;
            }
            // A bar with another key closes the open group. The limit is tested before this bar is
            // taken, so on LimitReached it is still in the source and no group is parked.
            if (group) {
                FinishAverage(*group, state.groupCount);
                put(*group);
                group.reset();
                state.groupCount = 0;
                ++state.produced;
                if (limitReached())
                    return AggregateResult::LimitReached; // the bar in hand stays in the source
            }
            group = bar;
            groupKey = key;
            state.groupCount = 1;
            dropNext();
        }
        if (group)
            put(*group); // parked: its average is still a sum and the count is kept
        return AggregateResult::SourceUsed;
    }

    case QRT_YEAR: {
        QuoteBar group = next(); // opens the year whatever its date
        // A year is finished within the one call and never parked, since the source holds a single
        // calendar year.
        dropNext();
        state.groupCount = 1;
        while (!source.empty()) {
            const QuoteBar bar = next();
            dropNext();
            if (bar.date < startDate)
                continue;
            MergeInto(group, bar, ascending);
            // Merging from oldest to newest moves the date forward; in direction 1 the first bar
            // taken is already the newest. Either way the year bar carries the date of its newest
            // day.
            if (ascending)
                group.date = bar.date;
            ++state.groupCount;
        }
        FinishAverage(group, state.groupCount);
        put(group);
        // Cleared so that neither a later call nor FinishParkedGroup divides this average a second
        // time.
        state.groupCount = 0;
        ++state.produced;
        return limitReached() ? AggregateResult::LimitReached : AggregateResult::SourceUsed;
    }

    default:
        return AggregateResult::SourceUsed;
    }
}

void FinishParkedGroup(int direction, BarList& result, DayAggregation& state)
{
    // The count drops to zero once the group is finished, so a second call changes nothing.
    if (state.groupCount <= 0 || result.empty() || (direction != 0 && direction != 1))
        return;
    FinishAverage(direction == 0 ? result.back() : result.front(), state.groupCount);
    state.groupCount = 0;
    ++state.produced;
}

bool AggregateMinuteBars(int minutes, const QuoteBar& templateBar, SessionList& sessions, TickList& ticks,
                         BarList& result)
{
    if (!IsMinutePeriod(minutes))
        return false;
    while (!sessions.empty()) {
        const TradeSession section = sessions.front();
        sessions.pop_front();
        if (!IsUsableSection(section))
            continue;
        const BarStamp sectionStart{section.start_date, section.start_time};
        const BarStamp sectionEnd{section.end_date, section.end_time};
        // The first period may begin before the section: with 5-minute periods a start of 21:02
        // gives the period 21:00 to 21:05.
        std::optional<BarStamp> periodStart = AlignTimeToPeriod(minutes, 0, sectionStart);
        std::optional<BarStamp> periodEnd = periodStart ? AddMinutes(minutes, *periodStart) : std::nullopt;
        // Runs while the period overlaps the section. A section from 09:00 to 10:15 with 30-minute
        // periods gives three bars, stamped 09:30, 10:00 and 10:30, the last one past the
        // section's end. The loop also ends when AddMinutes has no result.
        while (periodEnd && *periodStart < sectionEnd && *periodEnd > sectionStart) {
            QuoteBar bar;
            ClearRecord(bar);
            bar.date = periodEnd->date;
            bar.time = periodEnd->time;
            // Only the period end is compared below, so ticks stamped before the section, or in
            // the gap after the previous one, are counted in the next bar built.
            int tickCount = 0;
            // A tick stamped exactly at the period end still belongs to it.
            while (!ticks.empty() && BarStamp{ticks.front().date, ticks.front().time} <= *periodEnd) {
                const TickRecord& tick = ticks.front();
                const float money = tick.cur * tick.volume * 100;
                if (tickCount == 0) {
                    bar.max_rise = templateBar.max_rise;
                    bar.max_fall = templateBar.max_fall;
                    bar.open = bar.high = bar.low = bar.close = bar.average = tick.cur;
                    bar.volume = tick.volume;
                    bar.money = money;
                } else {
                    bar.high = std::max(bar.high, tick.cur);
                    bar.low = std::min(bar.low, tick.cur);
                    bar.close = tick.cur;
                    // A sum over the ticks until the division below: prices 10, 11 and 12 add up
                    // to 33 and give 11.
                    bar.average += tick.cur;
                    bar.volume += tick.volume;
                    bar.money += money;
                }
                bar.hold = templateBar.hold - tick.create + tick.deleted;
                ++tickCount;
                ticks.pop_front();
            }
            if (tickCount > 0) {
                bar.average /= static_cast<float>(tickCount);
            } else { // a quiet period stays at the last price
                const QuoteBar& from = result.empty() ? templateBar : result.back();
                // The result may already hold bars when the call starts; its last close then takes
                // precedence over the template's opening price.
                const float price = result.empty() ? templateBar.open : result.back().close;
                bar.max_rise = from.max_rise;
                bar.max_fall = from.max_fall;
                bar.open = bar.high = bar.low = bar.close = bar.average = price;
            }
            result.push_back(bar);
            periodStart = periodEnd;
            periodEnd = AddMinutes(minutes, *periodEnd);
        }
    }
    return true;
}

bool MakeBarFromQuote(int date, const BasePrices* base, const RealtimeQuote* quote, QuoteBar& bar)
{
    // Cleared before the checks, so a false return leaves no old values in the caller's bar.
    ClearRecord(bar);
    // Written as a negated comparison so that a NaN price is refused as well.
    if (!base || !(base->last_close > 0))
        return false;
    bar.date = date;
    bar.time = 0;
    bar.max_rise = base->max_rise;
    bar.max_fall = base->max_fall;
    // Until there is an opening price the bar stands flat at the last close.
    const float price = base->open > 0 ? base->open : base->last_close;
    bar.open = bar.high = bar.low = bar.close = bar.average = price;
    bar.hold = base->last_hold;
    if (quote) {
        // A quote field that is zero or negative leaves the value taken from the day base in
        // place. Volume, money, buy and sell are copied below whatever they are.
        const auto takePositive = [](float& field, float value) {
            if (value > 0)
                field = value;
        };
        takePositive(bar.high, quote->high);
        takePositive(bar.low, quote->low);
        takePositive(bar.close, quote->cur);
        takePositive(bar.average, quote->average);
        takePositive(bar.hold, quote->hold);
        bar.volume = quote->volume;
        bar.money = quote->money;
        bar.buy_num = quote->buy;
        bar.sell_num = quote->sell;
    }
    return true;
}

void AppendTodayBar(int date, const BasePrices* base, const RealtimeQuote* quote, BarList& bars)
{
    QuoteBar today;
    // The strict comparison keeps a list that already ends with a bar of this date from getting a
    // second one.
    if (MakeBarFromQuote(date, base, quote, today) && !bars.empty() && bars.back().date < date)
        bars.push_back(today);
}

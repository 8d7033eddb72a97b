#pragma once
// Turning raw quote data into the bars a request asks for: day bars grouped
// into week, month, quarter and year bars, minute bars built from the ticks of
// the trading sections, trimming a bar list to a bound, and today's bar made
// from the live quote. Every list is in ascending (date, time) order: its
// front is the oldest record, its back the newest.
#include "common/QuoteData.h"

#include <list>

using BarList = std::list<QuoteBar>;
using TickList = std::list<TickRecord>;
using SessionList = std::list<TradeSession>;

// Side 0 removes the bars at or before (date, time) from the front, so only
// bars strictly after the bound stay; side 1 removes the bars after it from
// the back, so bars at the bound stay. Any other side does nothing.
void TrimBarList(int date, int time, int side, BarList& bars);

enum class AggregateResult : int {
    SourceEmpty = 0,  // nothing was handed in
    LimitReached = 1, // the limit of finished bars is reached
    SourceUsed = 2,   // every source bar was used; call again with the next year
};

// What one request's calls of AggregateDayBars carry from call to call; start
// each request with a fresh one.
struct DayAggregation {
    int produced = 0;   // finished bars so far
    int groupCount = 0; // day bars in the group left open at the end of a call
};

// Groups the day bars of one calendar year (bar type 6 day, 7 week, 8 month,
// 9 quarter, 10 year) dated within [startDate, endDate] into the result.
// Direction 0 takes bars from the front of the source and appends results at
// the back; direction 1 takes them from the back and puts results in front.
// Bars taken leave the source, except the one in hand when the limit is
// reached. A week, month or quarter still open when the source runs out is
// parked unfinished in the result (its average still a sum) and resumed by the
// next call; FinishParkedGroup completes it after the last call. A limit of 0
// or less is never reached. Other bar types (11 included) and directions give
// SourceUsed with both lists untouched.
AggregateResult AggregateDayBars(int barType, int direction, int limit, int startDate, int endDate, BarList& source,
                                 BarList& result, DayAggregation& state);

// Completes the group AggregateDayBars left parked in the result after the
// last call: the average becomes the mean of its day bars and the group counts
// as produced. Nothing when no group is parked.
void FinishParkedGroup(int direction, BarList& result, DayAggregation& state);

// Builds the bars of `minutes`-long periods (a divisor of the hour) over each
// trading section, from the front, consuming the sections and the ticks up to
// each period end. The template supplies the limit prices, the opening price
// of a first bar without ticks and the base hold. Ticks after the last section
// stay in the list; a section's last bar may end after the section and is
// trimmed by the caller. A section that is not a real span of at most one day
// is dropped without bars. False (nothing touched) for an unusable period.
bool AggregateMinuteBars(int minutes, const QuoteBar& templateBar, SessionList& sessions, TickList& ticks,
                         BarList& result);

// Today's bar from the day base and the live quote; false (bar cleared) when
// there is no day base with a positive last close.
bool MakeBarFromQuote(int date, const BasePrices* base, const RealtimeQuote* quote, QuoteBar& bar);

// Appends today's bar to a non-empty day-bar list whose last bar is older.
void AppendTodayBar(int date, const BasePrices* base, const RealtimeQuote* quote, BarList& bars);

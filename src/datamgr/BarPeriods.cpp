/*
 * Does calendar and clock arithmetic on dates and times packed into integers. Dates are split into
 * year, month and day, and turned into serial day numbers where days have to be added or
 * subtracted. The alignment functions build on that, and the two range functions use them to turn
 * a request into its first and last date or time. Functions returning std::optional check their
 * input first and give no result for stamps that are not real, while Split, SerialDay and
 * WeekNumber compute with whatever they are given.
 */
#include "datamgr/BarPeriods.h"

#include "common/QuotaDataRequest.h"
#include "common/QuoteData.h"

#include <algorithm>

namespace {

// Rounds towards minus infinity, where C++ division rounds towards zero: -1 / 7 is 0, but here it
// gives -1. Days before an epoch need this to land in the right block.
int64_t FloorDiv(int64_t a, int64_t b)
{
    const int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// For a positive b the result is always 0 to b - 1, so -1 modulo 7 gives 6.
int64_t FloorMod(int64_t a, int64_t b) { return a - FloorDiv(a, b) * b; }

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

struct Ymd {
    int year;
    int month;
    int day;
};

// 20240315 becomes 2024, 3 and 15. Nothing is checked, so the parts of a bad date can be out of
// range.
Ymd Split(int date) { return {date / 10000, date / 100 % 100, date % 100}; }

int Join(const Ymd& d) { return d.year * 10000 + d.month * 100 + d.day; }

// A real day of the calendar; years are kept to four digits so a date always
// fits its yyyymmdd integer.
bool IsCalendarDate(int date)
{
    if (date <= 0)
        return false;
    const Ymd d = Split(date);
    // DaysInMonth returns 0 for a month outside 1 to 12, so no day can pass and the month needs no
    // test of its own.
    return d.year >= 1 && d.year <= 9999 && d.day >= 1 && d.day <= DaysInMonth(d.year, d.month);
}

// A real time of day; -1 (now) is not one.
bool IsTimeOfDay(int time) { return time >= 0 && IsValidTime(time); }

// Days since 1970-01-01 of a proleptic Gregorian date. Any month and day are
// accepted (and counted on), so garbage stays defined arithmetic.
int64_t SerialDay(const Ymd& d)
{
    // Years are counted from March, which puts the leap day at the very end of a year.
    const int64_t y = static_cast<int64_t>(d.year) - (d.month <= 2 ? 1 : 0);
    const int64_t era = FloorDiv(y, 400);
    const int64_t yoe = y - era * 400;
    const int64_t mp = FloorMod(d.month + 9, 12); // March is 0
    // Days since 1 March: the fraction reproduces the month lengths, giving 31 for April (mp 1)
    // and 61 for May (mp 2).
    const int64_t doy = (153 * mp + 2) / 5 + d.day - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // For 1970-01-01, y is 1969, era 4, yoe 369 and doy 306, so doe is 135080. 4 * 146097 + 135080
    // is 719468, which leaves day 0.
    return era * 146097 + doe - 719468;
}

Ymd FromSerialDay(int64_t z)
{
    z += 719468;
    const int64_t era = FloorDiv(z, 146097);
    const int64_t doe = z - era * 146097;
    // Takes the leap days out before dividing. On the last day of an era, 146096 - 100 + 4 - 1 =
    // 145999 gives year 399; without the last term it would come to 400, one year too many.
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Inverts the month formula of SerialDay: day 30 gives 152 / 153 = 0, March, and day 31 gives
    // 157 / 153 = 1, April.
    const int64_t mp = (5 * doy + 2) / 153;
    const int64_t day = doy - (153 * mp + 2) / 5 + 1;
    const int64_t month = mp < 10 ? mp + 3 : mp - 9;
    const int64_t year = yoe + era * 400 + (month <= 2 ? 1 : 0);
    return {static_cast<int>(year), static_cast<int>(month), static_cast<int>(day)};
}

// Going through the serial day lets month and year ends carry by themselves: 20231231 plus 1 is
// 20240101.
int AddDays(int date, int64_t days) { return Join(FromSerialDay(SerialDay(Split(date)) + days)); }

} // namespace

int DaysInMonth(int year, int month)
{
    static constexpr int kLengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12)
        return 0;
    return month == 2 && IsLeapYear(year) ? 29 : kLengths[month - 1];
}

int DayOfWeek(int date)
{
    const Ymd d = Split(date);
    int64_t year = d.year;
    int64_t month = d.month;
    if (month < 3) { // January and February are months 13 and 14 of the year before
        month += 12;
        --year;
    }
    const int64_t k = FloorMod(year, 100);
    const int64_t j = FloorDiv(year, 100);
    // For 20110101 the month is 13 of 2010, so the sum is 1 + 36 + 10 + 2 + 5 + 100 = 154, which
    // is 0 modulo 7. The shift below turns that into 6, Saturday.
    const int64_t h = FloorMod(d.day + 13 * (month + 1) / 5 + k + k / 4 + FloorDiv(j, 4) + 5 * j, 7);
    return static_cast<int>((h + 6) % 7); // Zeller counts from Saturday
}

int WeekNumber(int date)
{
    const int64_t days = SerialDay(Split(date)) - SerialDay(Split(kFirstHistoryDate));
    // Adding 6 makes the number step on Sundays: day 0 gives 6 / 7 = 0, day 1 gives 1, day 7 still
    // gives 1 and day 8 gives 2.
    return static_cast<int>(FloorDiv(days + 6, 7));
}

int MonthIndex(int date)
{
    const int month = Split(date).month;
    return month >= 1 && month <= 12 ? month - 1 : -1;
}

int QuarterIndex(int date)
{
    const int month = MonthIndex(date);
    return month < 0 ? -1 : month / 3;
}

bool IsValidDate(int date)
{
    if (date == -1)
        return true;
    return IsCalendarDate(date) && date / 10000 >= 1900 && date / 10000 <= 2100;
}

bool IsValidTime(int time)
{
    if (time == -1)
        return true;
    if (time < 0)
        return false;
    return time / 10000 <= 23 && time / 100 % 100 <= 59 && time % 100 <= 59;
}

// The range test comes first, so the remainder is never taken with a zero divisor.
bool IsMinutePeriod(int minutes) { return minutes >= 1 && minutes <= 60 && 60 % minutes == 0; }

int BarPeriodMinutes(int requestType, int n)
{
    switch (requestType) {
    case QRT_MIN5:
        return 5;
    case QRT_MIN15:
        return 15;
    case QRT_MIN30:
        return 30;
    case QRT_MIN60:
        return 60;
    case QRT_MIN_N:
        return IsMinutePeriod(n) ? n : 0;
    default:
        return 1;
    }
}

int BarPeriodMinutes(const IPCS_QUOTA_DATA_REQUEST& request) { return BarPeriodMinutes(request.requestType, request.N); }

int AlignDateToPeriod(int barType, int side, int date)
{
    if ((side != 0 && side != 1) || !IsCalendarDate(date))
        return date;
    Ymd d = Split(date);
    switch (barType) {
    case QRT_WEEK: {
        const int weekday = DayOfWeek(date);
        // 20240313 is a Wednesday, weekday 3, so its week runs from 20240310 to 20240316.
        return side == 0 ? AddDays(date, -weekday) : AddDays(date, 6 - weekday);
    }
    case QRT_MONTH:
        d.day = side == 0 ? 1 : DaysInMonth(d.year, d.month);
        return Join(d);
    case QRT_QUARTER:
        // August gives 7 / 3 * 3 + 1 = 7 for side 0 and 9 for side 1. The month has to be set
        // before the day, whose last value depends on it.
        d.month = (d.month - 1) / 3 * 3 + 1 + (side == 0 ? 0 : 2);
        d.day = side == 0 ? 1 : DaysInMonth(d.year, d.month);
        return Join(d);
    case QRT_YEAR:
        d.month = side == 0 ? 1 : 12;
        d.day = side == 0 ? 1 : 31;
        return Join(d);
    default:
        return date;
    }
}

std::optional<BarStamp> AlignTimeToPeriod(int minutes, int side, BarStamp at)
{
    if (!IsMinutePeriod(minutes) || !IsCalendarDate(at.date) || !IsTimeOfDay(at.time))
        return std::nullopt;
    const int sinceMidnight = at.time / 10000 * 60 + at.time / 100 % 100;
    // With 5-minute periods 10:17:42 is minute 617, which rounds down to 615, or 101500. Since the
    // period divides the hour, counting from midnight gives the same boundaries as counting within
    // the hour.
    const int start = sinceMidnight / minutes * minutes;
    const BarStamp down{at.date, start / 60 * 10000 + start % 60 * 100};
    if (side == 1)
        return AddMinutes(minutes, down);
    return down;
}

std::optional<BarStamp> AddMinutes(int minutes, BarStamp at)
{
    if (!IsMinutePeriod(minutes) || !IsCalendarDate(at.date) || !IsTimeOfDay(at.time))
        return std::nullopt;
    // The result is at most 60, so one carry into the hour is enough. At 23:55 with a period of 5
    // it is 60, which becomes 000000 on the next day.
    int minute = at.time / 100 % 100 / minutes * minutes + minutes;
    int hour = at.time / 10000;
    int date = at.date;
    if (minute > 59) {
        minute -= 60;
        ++hour;
        if (hour > 23) {
            hour = 0;
            minute = 0;
            date = AddDays(date, 1);
        }
    }
    return BarStamp{date, hour * 10000 + minute * 100};
}

std::optional<int64_t> MinutesBetween(BarStamp from, BarStamp to)
{
    if (!IsCalendarDate(from.date) || !IsTimeOfDay(from.time) || !IsCalendarDate(to.date) || !IsTimeOfDay(to.time))
        return std::nullopt;
    const auto minuteOfDay = [](int time) { return time / 10000 * 60 + time / 100 % 100; };
    const int64_t days = SerialDay(Split(to.date)) - SerialDay(Split(from.date));
    // From 20240105 210000 to 20240106 023000 this is 1440 + 150 - 1260 = 330. Seconds are
    // ignored.
    return days * 1440 + minuteOfDay(to.time) - minuteOfDay(from.time);
}

std::optional<RequestRange> GetRequestDateRange(const IPCS_QUOTA_DATA_REQUEST& request, int today)
{
    // Today replaces every -1 below, so it must be a real date itself.
    if (today == -1 || !IsValidDate(today))
        return std::nullopt;
    const int type = request.requestType;
    const auto alignedStart = [&](int date) {
        // The week of 20110101 begins on 20101226; the maximum brings the start back to the first
        // history date.
        return std::max(AlignDateToPeriod(type, 0, date == -1 ? today : date), kFirstHistoryDate);
    };
    // A period still running is cut at today: a month ending 20240331 with today 20240313 ends on
    // 20240313.
    const auto alignedEnd = [&](int date) { return std::min(AlignDateToPeriod(type, 1, date == -1 ? today : date), today); };
    switch (request.requestTimeType) {
    case QTT_RANGE:
        if (!IsValidDate(request.startDate) || !IsValidDate(request.endDate))
            return std::nullopt;
        return RequestRange{alignedStart(request.startDate), alignedEnd(request.endDate)};
    case QTT_FROM_START:
        if (!IsValidDate(request.startDate))
            return std::nullopt;
        return RequestRange{alignedStart(request.startDate), today};
    case QTT_UP_TO_END:
        if (!IsValidDate(request.endDate))
            return std::nullopt;
        return RequestRange{kFirstHistoryDate, alignedEnd(request.endDate)};
    default:
        return RequestRange{request.startDate, request.endDate};
    }
}

std::optional<RequestRange> GetRequestTimeRange(const IPCS_QUOTA_DATA_REQUEST& request, int now)
{
    // Tests the end after -1 has been replaced, so a `now` that is itself -1 gives no result. The
    // start is checked by the cases that use it.
    const auto finish = [](int start, int end) -> std::optional<RequestRange> {
        if (!IsTimeOfDay(end))
            return std::nullopt;
        return RequestRange{start, end};
    };
    const int start = request.startTime == -1 ? 0 : request.startTime;
    const int end = request.endTime == -1 ? now : request.endTime;
    switch (request.requestTimeType) {
    case QTT_RANGE:
        if (!IsValidTime(request.startTime))
            return std::nullopt;
        return finish(start, end);
    case QTT_FROM_START:
        if (!IsValidTime(request.startTime))
            return std::nullopt;
        return finish(start, now);
    case QTT_UP_TO_END:
        return finish(0, end);
    // Other time types get the request's own values back, unchecked and with any -1 still in them.
    default:
        return RequestRange{request.startTime, request.endTime};
    }
}

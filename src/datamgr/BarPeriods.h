#pragma once
// Calendar and clock arithmetic of bar requests: the date and time ranges a
// request covers, alignment to period boundaries and week numbers. Dates are
// yyyymmdd and times hhmmss integers; -1 stands for today or now where a
// request allows it.
//
// Month lengths follow the Gregorian calendar. It agrees with the simple
// "every fourth year" rule for every year from 1901 to 2099, and keeps the
// weekday (computed by the Gregorian rule) and the day count in step in 2100.
//
// Minute periods must divide the hour (1, 2, 3, 4, 5, 6, 10, 12, 15, 20, 30,
// 60): the period end carries into the hour once, and only such periods line
// up with the alignment. Any other period gives no result.
#include <compare>
#include <cstdint>
#include <optional>

class IPCS_QUOTA_DATA_REQUEST;

// The first date any request range may start at.
constexpr int kFirstHistoryDate = 20110101;

// A (date, time) point, ordered by date and then time.
struct BarStamp {
    int32_t date = 0;
    int32_t time = 0;
    friend auto operator<=>(const BarStamp&, const BarStamp&) = default;
};

// The first and last date (or time) of a request.
struct RequestRange {
    int start = 0;
    int end = 0;
    friend bool operator==(const RequestRange&, const RequestRange&) = default;
};

// Days in a month (1 to 12) of a year; 0 for any other month.
int DaysInMonth(int year, int month);

// 0 Sunday .. 6 Saturday, always in 0 to 6 (Zeller's congruence).
int DayOfWeek(int date);

// Weeks run Sunday to Saturday: 2011-01-01 (a Saturday) is in week 0 and
// 2011-01-02 starts week 1. Earlier dates get negative weeks.
int WeekNumber(int date);

// month - 1 (0 to 11) and (month - 1) / 3 (0 to 3); -1 when the month is not
// 1 to 12.
int MonthIndex(int date);
int QuarterIndex(int date);

// True for -1 and for a calendar date (the day within its month) of a year
// from 1900 to 2100.
bool IsValidDate(int date);
// True for -1 and for hh 0-23, mm 0-59, ss 0-59.
bool IsValidTime(int time);

// True for a minute period that divides the hour.
bool IsMinutePeriod(int minutes);

// Minutes of a bar type: 5, 15, 30, 60 for types 1 to 4, n for type 5 (0 when
// n does not divide the hour: the request cannot be served), 1 for type 0 and
// every other type.
int BarPeriodMinutes(int requestType, int n);
int BarPeriodMinutes(const IPCS_QUOTA_DATA_REQUEST& request);

// Side 0: the first day of the date's week, month, quarter or year (bar types
// 7 to 10); side 1: the last day. Other bar types, other sides and dates that
// are not calendar dates (also -1) come back unchanged.
int AlignDateToPeriod(int barType, int side, int date);

// Side 0 (and any side but 1): the time rounded down to the start of its
// period, seconds dropped; side 1: the end of that period (AddMinutes),
// possibly on the next day. No
// result for a period that does not divide the hour or a stamp that is not a
// real date and time of day.
std::optional<BarStamp> AlignTimeToPeriod(int minutes, int side, BarStamp at);

// The end of the period that follows `at`: the minute is aligned within the
// hour and advanced by one period, carrying into the next hour, day, month
// and year. No result for a period that does not divide the hour or a stamp
// that is not a real date and time of day.
std::optional<BarStamp> AddMinutes(int minutes, BarStamp at);

// Minutes from one stamp to another (negative when `to` is earlier); no
// result when either is not a real date and time of day.
std::optional<int64_t> MinutesBetween(BarStamp from, BarStamp to);

// The dates a request covers, from its time type and bar type; `today` is the
// server date. A start or end of -1 stands for today. No result when today or
// a date the time type needs is not valid.
std::optional<RequestRange> GetRequestDateRange(const IPCS_QUOTA_DATA_REQUEST& request, int today);

// The times a request covers; `now` is the server time of day. An end of -1
// stands for now, a start of -1 for the start of the day. No result when a
// time the time type needs is not valid.
std::optional<RequestRange> GetRequestTimeRange(const IPCS_QUOTA_DATA_REQUEST& request, int now);

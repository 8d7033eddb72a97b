/*
 * Takes yyyymmdd numbers apart by division and checks or counts them with one month table, so both
 * functions follow the same leap rule.
 */
#include "datamgr/HistoryFormat.h"

namespace {

constexpr int kMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

int MonthDays(int year, int month) { return month == 2 && year % 4 == 0 ? 29 : kMonthDays[month - 1]; }

} // namespace

bool IsCalendarDate(int date)
{
    const int year = date / 10000;
    const int month = date / 100 % 100;
    const int day = date % 100;
    if (year < 1900 || year > 2100 || month < 1 || month > 12 || day < 1)
        return false;
    return day <= MonthDays(year, month);
}

int DayOfYear(int date)
{
    if (!IsCalendarDate(date))
        return 0;
    const int year = date / 10000;
    const int month = date / 100 % 100;
    int days = date % 100;
    // Adds the full months before the date's own: 20240301 gives 1 + 31 + 29 = 61.
    for (int m = 1; m < month; ++m)
        days += MonthDays(year, m);
    return days;
}

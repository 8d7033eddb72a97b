#pragma once
// The exchange's trading calendar in local time: trading days (weekdays less
// a few holidays per year), the two daily sessions, and date arithmetic.
// Dates are yyyymmdd numbers; times are time_t of the machine's zone, the
// way the client builds and reads them.
#include <cstdint>
#include <ctime>
#include <map>
#include <vector>

namespace exsim {

// time_t of a local date and hhmmss.
time_t LocalTime(int ymd, int hhmmss);
// Local yyyymmdd of a time.
int LocalDate(time_t t);
// Days since 1970-01-01 of a calendar date (no zone involved).
int64_t DayNumber(int ymd);
int DateOfDayNumber(int64_t days);
int AddDays(int ymd, int days);
// 0 Sunday .. 6 Saturday.
int Weekday(int ymd);

struct SessionTimes {
    int start; // hhmmss
    int end;
};

class Calendar {
public:
    // Trading days from firstYear to lastYear inclusive.
    Calendar(int firstYear, int lastYear);

    bool IsTradingDay(int ymd) const;
    // The first trading day after / before ymd; 0 when outside the calendar.
    int NextTradingDay(int ymd) const;
    int PrevTradingDay(int ymd) const;
    // Trading days of a year in order (empty outside the calendar).
    const std::vector<int>& TradingDays(int year) const;

    // Morning and afternoon sessions of every trading day.
    static const std::vector<SessionTimes>& Sessions();
    static constexpr int kOpen = 93000;
    static constexpr int kClose = 150000;
    // The market day begins at this hour; before it the previous day still counts.
    static constexpr int kDayStart = 80000;

    // The trading day whose window [day 08:00, next trading day 08:00)
    // holds t; 0 outside the calendar.
    int MarketDay(time_t t) const;

    int FirstYear() const { return firstYear_; }
    int LastYear() const { return lastYear_; }

    // The top bytes a 32-bit time of the year can have; the compressed year
    // answer must land its header time on one of them (see QuoteAnswers).
    static std::vector<uint8_t> TopBytesOfYear(int year);

private:
    int firstYear_;
    int lastYear_;
    std::map<int, std::vector<int>> days_;
};

} // namespace exsim

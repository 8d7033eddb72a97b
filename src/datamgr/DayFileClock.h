#pragma once
// The process-wide clock of the history files: it tells the current year and
// stamps write dates. It runs on the computer's clock from start-up and on
// the server's time once that arrives.
#include <cstdint>

// Base seconds := now (calendar seconds of the C library).
void InitDayFileClockSeconds();
// Base tick := the current 32-bit millisecond tick count.
void InitDayFileClockTick();
// Both bases at once: at `tick` the time was `seconds`.
void SetDayFileClockBase(int32_t seconds, uint32_t tick);
// Local yyyymmdd of base seconds + (tick now - base tick) / 1000; the local
// date of the computer's clock when that moment cannot be converted.
int DayFileToday();

#include "datamgr/DayFileClock.h"

#include "platform/TickCount.h"

#include <atomic>
#include <ctime>

namespace {

// Set once at start-up, then only by the worker thread; atomics keep a
// reader on another thread from seeing a torn value.
std::atomic<int32_t> g_baseSeconds{static_cast<int32_t>(std::time(nullptr))};
std::atomic<uint32_t> g_baseTick{platform::TickCount32()};

int LocalDate(time_t t, bool* ok)
{
    std::tm tm{};
    *ok = localtime_r(&t, &tm) != nullptr;
    if (!*ok)
        return 0;
    return (tm.tm_year + 1900) * 10000 + (tm.tm_mon + 1) * 100 + tm.tm_mday;
}

} // namespace

void InitDayFileClockSeconds() { g_baseSeconds = static_cast<int32_t>(std::time(nullptr)); }

void InitDayFileClockTick() { g_baseTick = platform::TickCount32(); }

void SetDayFileClockBase(int32_t seconds, uint32_t tick)
{
    g_baseSeconds = seconds;
    g_baseTick = tick;
}

int DayFileToday()
{
    const uint32_t elapsed = platform::TickCount32() - g_baseTick.load();
    const time_t moment = static_cast<time_t>(g_baseSeconds.load()) + static_cast<time_t>(elapsed / 1000);
    bool ok = false;
    const int date = LocalDate(moment, &ok);
    if (ok)
        return date;
    return LocalDate(std::time(nullptr), &ok);
}

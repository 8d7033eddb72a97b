#pragma once
// The one clock of the quote data manager: every time-out, resend, market
// state change and year rollover reads it, so tests drive them all from a
// ManualTime instead of waiting.
//
// Three readings:
//  - Tick(): monotonic milliseconds truncated to 32 bits (wraps after about
//    49.7 days; compare only by unsigned difference);
//  - Now(): the computer's calendar seconds;
//  - ServerNow(): the quote server's seconds, from the last time
//    synchronisation (SetServer) plus the ticks elapsed since. Until the
//    first synchronisation it runs on the computer's clock.
//
// Used on the data manager's worker thread only; no lock.
#include "platform/TickCount.h"

#include <cstdint>
#include <ctime>
#include <functional>
#include <utility>

// A clock a test moves by hand: ticks and seconds advance together.
struct ManualTime {
    uint32_t tick = 0;
    time_t seconds = 0;
    uint32_t carryMs = 0; // milliseconds not yet a whole second

    void Advance(uint32_t ms)
    {
        tick += ms;
        const uint64_t total = static_cast<uint64_t>(carryMs) + ms;
        seconds += static_cast<time_t>(total / 1000);
        carryMs = static_cast<uint32_t>(total % 1000);
    }
};

class DataClock {
public:
    using TickSource = std::function<uint32_t()>;
    using TimeSource = std::function<time_t()>;

    // The machine's steady tick and calendar clock.
    DataClock() : DataClock(platform::TickCount32, [] { return std::time(nullptr); }) {}
    DataClock(TickSource tick, TimeSource time) : tick_(std::move(tick)), time_(std::move(time)) { ResetServer(); }
    // Reads the test's ManualTime, which must outlive the clock.
    explicit DataClock(const ManualTime* manual)
        : DataClock([manual] { return manual->tick; }, [manual] { return manual->seconds; })
    {
    }

    uint32_t Tick() const { return tick_(); }
    time_t Now() const { return time_(); }

    // The server's clock read `seconds` at tick `atTick`.
    void SetServer(time_t seconds, uint32_t atTick)
    {
        serverBase_ = seconds;
        serverBaseTick_ = atTick;
        synced_ = true;
    }
    // Back to the computer's clock, as before any synchronisation.
    void ResetServer()
    {
        serverBase_ = Now();
        serverBaseTick_ = Tick();
        synced_ = false;
    }
    bool ServerSynced() const { return synced_; }
    uint32_t ServerBaseTick() const { return serverBaseTick_; }
    // Base seconds plus the whole seconds elapsed since the base tick; the
    // unsigned difference stays right across the tick's wrap.
    time_t ServerNow() const { return serverBase_ + static_cast<time_t>((Tick() - serverBaseTick_) / 1000u); }

private:
    TickSource tick_;
    TimeSource time_;
    time_t serverBase_ = 0;
    uint32_t serverBaseTick_ = 0;
    bool synced_ = false;
};

#pragma once
// Window timers on a virtual clock: Advance runs every timer that falls due,
// in time order (ids in ascending order at the same instant), and the
// handler may start and stop timers as window timers allow.
#include <cstdint>
#include <functional>
#include <map>

class FakeTimers {
public:
    std::function<void(unsigned id)> onTimer;

    void Set(unsigned id, unsigned ms) { timers_[id] = {ms, nowMs_ + ms}; }
    void Kill(unsigned id) { timers_.erase(id); }
    bool Running(unsigned id) const { return timers_.count(id) != 0; }
    unsigned Period(unsigned id) const { return Running(id) ? timers_.at(id).period : 0; }
    int64_t NowMs() const { return nowMs_; }

    void Advance(int64_t ms)
    {
        const int64_t end = nowMs_ + ms;
        for (;;) {
            unsigned next = 0;
            int64_t due = INT64_MAX;
            for (const auto& [id, t] : timers_)
                if (t.due < due)
                    due = t.due, next = id;
            if (due > end)
                break;
            nowMs_ = due;
            timers_[next].due = due + (timers_[next].period == 0 ? 1 : timers_[next].period);
            if (onTimer)
                onTimer(next);
        }
        nowMs_ = end;
    }

private:
    struct Timer {
        unsigned period;
        int64_t due;
    };
    std::map<unsigned, Timer> timers_;
    int64_t nowMs_ = 0;
};

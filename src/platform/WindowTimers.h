#pragma once
// Window timers by number: SetTimer/KillTimer with the caller's own ids over
// QObject::startTimer, whose ids Qt chooses. A window keeps one table and
// asks it, in timerEvent, which of its ids fired.
#include <optional>
#include <unordered_map>

class QObject;

namespace platform {

class WindowTimers {
public:
    explicit WindowTimers(QObject* owner) : m_owner(owner) {}
    ~WindowTimers();
    WindowTimers(const WindowTimers&) = delete;
    WindowTimers& operator=(const WindowTimers&) = delete;

    // Starts timer `id` every `elapseMs`; an id already running is restarted
    // with the new interval, as SetTimer does. False when Qt refuses it.
    bool SetTimer(unsigned id, unsigned elapseMs);
    // False when `id` was not running.
    bool KillTimer(unsigned id);
    void KillAll();
    bool IsRunning(unsigned id) const { return m_byId.count(id) != 0; }
    // Our id for a Qt timer id from a QTimerEvent; empty when it is not ours.
    std::optional<unsigned> IdOf(int qtTimerId) const;

private:
    QObject* m_owner;
    std::unordered_map<unsigned, int> m_byId;
};

} // namespace platform

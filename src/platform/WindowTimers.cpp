/*
 * Gives callers timers under their own numbers by keeping a table from each number to the id Qt
 * chose, which starting, stopping and looking up share.
 */
#include "platform/WindowTimers.h"

#include <QObject>

namespace platform {

WindowTimers::~WindowTimers() { KillAll(); }

bool WindowTimers::SetTimer(unsigned id, unsigned elapseMs)
{
    // Stopping first leaves one Qt timer per id; otherwise overwriting the entry would lose the
    // old Qt id.
    KillTimer(id);
    const int qtId = m_owner->startTimer(static_cast<int>(elapseMs));
    if (qtId == 0)
        return false;
    m_byId[id] = qtId;
    return true;
}

bool WindowTimers::KillTimer(unsigned id)
{
    const auto it = m_byId.find(id);
    if (it == m_byId.end())
        return false;
    m_owner->killTimer(it->second);
    m_byId.erase(it);
    return true;
}

void WindowTimers::KillAll()
{
    for (const auto& [id, qtId] : m_byId)
        m_owner->killTimer(qtId);
    m_byId.clear();
}

std::optional<unsigned> WindowTimers::IdOf(int qtTimerId) const
{
    for (const auto& [id, qtId] : m_byId)
        if (qtId == qtTimerId)
            return id;
    return std::nullopt;
}

} // namespace platform

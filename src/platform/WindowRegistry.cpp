/*
 * Maps numeric handles to message sinks and routes posts to them from any thread. Registering
 * hands out a fresh handle, posting looks it up and calls the sink's QueueMessage, and
 * unregistering removes the entry. A second table holds cleanup functions by message number, and
 * one mutex guards both tables.
 */
#include "platform/WindowRegistry.h"

#include <mutex>
#include <unordered_map>

namespace platform {
namespace {

struct Registry {
    std::mutex mutex;
    std::unordered_map<HWND, IMessageSink*> sinks;
    HWND next = 0x10000; // handles are never reused, so a stale one stays dead
    std::unordered_map<unsigned, UndeliveredHandler> undelivered;
};

Registry& TheRegistry()
{
    static Registry registry;
    return registry;
}

} // namespace

HWND RegisterWindow(IMessageSink* sink)
{
    if (!sink)
        return 0;
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    const HWND h = r.next;
    // Handles run 0x10000, 0x10004, 0x10008 and so on; 0 is kept to mean no window.
    r.next += 4;
    r.sinks.emplace(h, sink);
    return h;
}

void UnregisterWindow(HWND hwnd)
{
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    r.sinks.erase(hwnd);
}

bool IsWindow(HWND hwnd)
{
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    return r.sinks.count(hwnd) != 0;
}

bool PostWindowMessage(HWND hwnd, unsigned msg, WPARAM wParam, LPARAM lParam)
{
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    const auto it = r.sinks.find(hwnd);
    if (it == r.sinks.end())
        return false;
    // Called with the mutex held, so UnregisterWindow cannot return while the sink is in use.
    // QueueMessage must not call back into the registry, because the mutex is not recursive.
    it->second->QueueMessage(msg, wParam, lParam);
    return true;
}

void SetUndeliveredHandler(unsigned msg, UndeliveredHandler handler)
{
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    if (handler)
        r.undelivered[msg] = handler;
    else
        r.undelivered.erase(msg);
}

void DisposeUndelivered(unsigned msg, WPARAM wParam, LPARAM lParam)
{
    UndeliveredHandler handler = nullptr;
    {
        Registry& r = TheRegistry();
        std::lock_guard lock(r.mutex);
        const auto it = r.undelivered.find(msg);
        if (it != r.undelivered.end())
            handler = it->second;
    }
    if (handler)
        handler(wParam, lParam); // outside the lock: it may post or free
}

} // namespace platform

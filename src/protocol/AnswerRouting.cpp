/*
 * Pairs answers with requests through one queue of requester ids per function, under a single
 * lock: sending adds at the back, an answer takes the front. If 5 and then 9 ask the same
 * function, the first answer goes to 5.
 */
#include "protocol/AnswerRouting.h"

#include <atomic>

void AnswerRouting::RequestSent(int function, int requester)
{
    std::lock_guard guard(lock_);
    waiting_[function].push_back(requester);
}

std::optional<int> AnswerRouting::TakeRequester(int function)
{
    std::lock_guard guard(lock_);
    const auto it = waiting_.find(function);
    if (it == waiting_.end() || it->second.empty())
        return std::nullopt;
    const int requester = it->second.front();
    it->second.pop_front();
    // Dropping the emptied queue keeps only functions with waiting requests in the map.
    if (it->second.empty())
        waiting_.erase(it);
    return requester;
}

size_t AnswerRouting::Waiting(int function) const
{
    std::lock_guard guard(lock_);
    const auto it = waiting_.find(function);
    return it == waiting_.end() ? 0 : it->second.size();
}

void AnswerRouting::Clear()
{
    std::lock_guard guard(lock_);
    waiting_.clear();
}

int AnswerRouting::NewRequesterId()
{
    static std::atomic<int> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}

bool AnswerRouting::Routes(int function)
{
    return function != 200 && function != 234;
}

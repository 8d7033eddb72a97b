#pragma once
// Which requester an answer on the trade link belongs to. The trade server
// answers each function's requests in the order they were sent, so the link
// keeps, per server function, a first-in-first-out list of the requesters of
// the requests it sent; each answer of that function goes to the oldest one.
// Two views that ask the same function (day orders and the cancel list, say)
// thus never see each other's rows, and an answer nobody waits for is dropped.
//
// Thread-safe: sends and receives run on the controller's threads.
#include <cstddef>
#include <deque>
#include <map>
#include <mutex>
#include <optional>

class AnswerRouting {
public:
    // A request of `function` from `requester` has gone out (0: a sender that
    // is no particular receiver; its answer goes to every receiver).
    void RequestSent(int function, int requester);
    // The requester the next answer of `function` belongs to, taken off the
    // list; nullopt when nobody waits (the answer is to be dropped).
    std::optional<int> TakeRequester(int function);
    // Requests of `function` still waiting for their answers.
    size_t Waiting(int function) const;
    // The link was closed: nobody waits any more.
    void Clear();

    // A fresh requester id for a receiver (never 0); process-wide.
    static int NewRequesterId();
    // Whether answers of a function are routed: the trade login (200) and
    // the agreement (234) are sent and answered by the login service itself.
    static bool Routes(int function);

private:
    mutable std::mutex lock_;
    std::map<int, std::deque<int>> waiting_; // guarded by lock_
};

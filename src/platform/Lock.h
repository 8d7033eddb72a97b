#pragma once
// The program's critical section: a plain, non-recursive mutex. Code that the
// original design entered recursively takes the lock once at its outer level.
#include <mutex>

namespace platform {

using Lock = std::mutex;
using LockGuard = std::lock_guard<std::mutex>;

} // namespace platform

#pragma once
#include <cstdint>

namespace platform {

// Milliseconds of the monotonic clock, truncated to 32 bits: wraps after
// about 49.7 days, so compare ticks only by unsigned difference.
uint32_t TickCount32();

// Unsigned elapsed time from `earlier` to `now`, correct across one wrap.
inline uint32_t TicksSince(uint32_t earlier, uint32_t now) { return now - earlier; }

} // namespace platform

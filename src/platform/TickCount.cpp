/*
 * Reads the steady clock, so changes to the system date do not move the tick.
 */
#include "platform/TickCount.h"

#include <chrono>

namespace platform {

uint32_t TickCount32()
{
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
    return static_cast<uint32_t>(static_cast<uint64_t>(ms.count()));
}

} // namespace platform

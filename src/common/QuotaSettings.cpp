/*
 * Copies the display settings messages and sets the default colours; a source that CopySource
 * turns down leaves the target unchanged.
 */
#include "common/QuotaSettings.h"

#include <cstring>

using platform::RGB;

void IPCS_QUOTA_FONT::CopyFrom(const INTER_PACK& source)
{
    if (const auto* s = CopySource(this, source))
        std::memcpy(fonts, s->fonts, sizeof fonts);
}

// The 17 values are positional: inserting one shifts all later colours. Slot 6 and slots 11 to 16
// start as 0, black.
IPCS_QUOTA_COLOR::IPCS_QUOTA_COLOR()
    : INTER_PACK_TRANSMIT(IPC_QUOTA_COLOR),
      colors{RGB(0, 0, 255), RGB(0, 255, 0), RGB(255, 255, 255), RGB(0, 0, 255), RGB(0, 255, 0),
             RGB(255, 255, 255), 0, RGB(0, 0, 255), RGB(0, 0, 255), RGB(0, 0, 255), RGB(255, 255, 0),
             0, 0, 0, 0, 0, 0}
{
}

void IPCS_QUOTA_COLOR::CopyFrom(const INTER_PACK& source)
{
    if (const auto* s = CopySource(this, source))
        std::memcpy(colors, s->colors, sizeof colors);
}

void IPCS_QUOTA_REFRESH_TIME::CopyFrom(const INTER_PACK& source)
{
    if (const auto* s = CopySource(this, source)) {
        period = s->period;
        shortPeriod = s->shortPeriod;
        count = s->count;
    }
}

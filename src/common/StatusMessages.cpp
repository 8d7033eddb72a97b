/*
 * Copies the contents of five broadcast messages from one object to another. Each CopyFrom asks
 * CopySource for the source as its own type and touches its fields only when the result is not
 * null. Plain values are assigned, char arrays are copied whole, and PackString texts go through
 * SetString.
 */
#include "common/StatusMessages.h"

#include <cstring>

void IPCS_STATUS_COMM::SetCount(unsigned n)
{
    // Without the clear, resize would keep up to n of the old texts.
    strings.clear(); // each PackString wipes its text
    strings.resize(n);
}

void IPCS_STATUS_COMM::CopyFrom(const INTER_PACK& source)
{
    if (const auto* s = CopySource(this, source)) {
        // All 8 bytes are copied because the text may have no terminator to stop a string copy.
        std::memcpy(text, s->text, sizeof text);
        value = s->value;
        SetCount(static_cast<unsigned>(s->strings.size()));
        for (size_t i = 0; i < strings.size(); ++i)
            SetString(strings[i], s->strings[i].Get());
    }
}

void IPCS_STATUS_SET::CopyFrom(const INTER_PACK& source)
{
    if (const auto* s = CopySource(this, source))
        std::memcpy(text, s->text, sizeof text);
}

void IPCS_ERROR::CopyFrom(const INTER_PACK& source)
{
    if (const auto* s = CopySource(this, source)) {
        errorCode = s->errorCode;
        SetString(text, s->text.Get());
    }
}

void IPCS_TIME_CORRE::CopyFrom(const INTER_PACK& source)
{
    if (const auto* s = CopySource(this, source)) {
        serverDate = s->serverDate;
        serverTime = s->serverTime;
        tick = s->tick;
    }
}

void IPCS_LOG_SET::CopyFrom(const INTER_PACK& source)
{
    if (const auto* s = CopySource(this, source)) {
        moduleMask = s->moduleMask;
        levelMask = s->levelMask;
    }
}

/*
 * Sizes and deep-copies a market description. CopyFrom takes the fixed fields first, then has
 * SetCount make room for the entries before copying their bytes.
 */
#include "common/QuotaMark.h"

#include <cstring>

void IPCS_QUOTA_MARK::SetCount(unsigned n)
{
    entries.clear();
    // clear alone keeps the capacity; this asks for the memory back.
    entries.shrink_to_fit();
    if (n > 0) {
        entries.resize(n);
        std::memset(static_cast<void*>(entries.data()), 0, n * sizeof(MarkCommodity));
    }
}

void IPCS_QUOTA_MARK::CopyFrom(const INTER_PACK& source)
{
    const auto* s = CopySource(this, source);
    if (!s)
        return;
    state = s->state;
    std::memcpy(mark_code, s->mark_code, sizeof mark_code);
    std::memcpy(mark_name, s->mark_name, sizeof mark_name);
    open_date = s->open_date;
    open_time = s->open_time;
    close_date = s->close_date;
    close_time = s->close_time;
    next_date = s->next_date;
    next_time = s->next_time;
    SetCount(static_cast<unsigned>(s->entries.size()));
    // Three entries copy 480 bytes; an empty vector may have a null data pointer, hence the test.
    if (!entries.empty())
        std::memcpy(static_cast<void*>(entries.data()), s->entries.data(), entries.size() * sizeof(MarkCommodity));
}

/*
 * Builds data replies and copies them whole. EmptyReplyFor yields an unserved reply holding only
 * the echoed request; a builder that has data fills the arrays or records and calls MarkServed.
 */
#include "common/QuotaDataRespond.h"

IPCS_QUOTA_DATA_RESPOND::IPCS_QUOTA_DATA_RESPOND() : INTER_PACK_TRANSMIT(IPC_QUOTA_DATA_RESPOND)
{
    // These records have no member defaults and would otherwise start with indeterminate values.
    ClearRecord(basePrices);
    ClearRecord(quote);
    ClearRecord(depth);
}

DealEntry* IPCS_QUOTA_DATA_RESPOND::GetDeal(int i)
{
    return (i >= 0 && i < DealCount()) ? &deals[static_cast<size_t>(i)] : nullptr;
}

const DealEntry* IPCS_QUOTA_DATA_RESPOND::GetDeal(int i) const
{
    return (i >= 0 && i < DealCount()) ? &deals[static_cast<size_t>(i)] : nullptr;
}

std::unique_ptr<IPCS_QUOTA_DATA_RESPOND> IPCS_QUOTA_DATA_RESPOND::EmptyReplyFor(const IPCS_QUOTA_DATA_REQUEST& request)
{
    auto reply = std::make_unique<IPCS_QUOTA_DATA_RESPOND>();
    reply->request.CopyFrom(request);
    return reply;
}

void IPCS_QUOTA_DATA_RESPOND::CopyFrom(const INTER_PACK& source)
{
    const auto* s = CopySource(this, source);
    if (!s)
        return;
    request.CopyFrom(s->request);
    // A source without a text leaves ours as it was (SetString).
    SetString(secondText, s->secondText.Get());
    SetString(f10Text, s->f10Text.Get());
    bars = s->bars;
    ticks = s->ticks;
    sessions = s->sessions;
    spares = s->spares;
    deals = s->deals;
    basePrices = s->basePrices;
    quote = s->quote;
    depth = s->depth;
    // Without this, a copy of a served reply would count as empty.
    served_ = s->served_;
}

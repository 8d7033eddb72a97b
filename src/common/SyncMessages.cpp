/*
 * Copies the fields of the broadcasts that carry a market and a commodity code, each behind a
 * CopySource check. CopyShow holds the part that IPCS_COMM_SYNC_SHOW shares with the transfer
 * message derived from it, so a field added to the base and to CopyShow reaches both.
 */
#include "common/SyncMessages.h"

#include <cstring>

void IPCS_PACK_CONSIGN::CopyFrom(const INTER_PACK& source)
{
    if (const auto* s = CopySource(this, source)) {
        action = s->action;
        std::memcpy(marketCode, s->marketCode, sizeof marketCode);
        std::memcpy(commodityCode, s->commodityCode, sizeof commodityCode);
    }
}

void IPCS_COMM_SYNC_SHOW::CopyShow(const IPCS_COMM_SYNC_SHOW& source)
{
    action = source.action;
    std::memcpy(marketCode, source.marketCode, sizeof marketCode);
    std::memcpy(commodityCode, source.commodityCode, sizeof commodityCode);
}

void IPCS_COMM_SYNC_SHOW::CopyFrom(const INTER_PACK& source)
{
    if (const auto* s = CopySource(this, source))
        CopyShow(*s);
}

void IPCS_COMM_SYNC_TRANSFER::CopyFrom(const INTER_PACK& source)
{
    if (const auto* s = CopySource(this, source)) {
        // The base fields come through CopyShow, which copies without a second CopySource check.
        CopyShow(*s);
        side = s->side;
        std::memcpy(orderNo, s->orderNo, sizeof orderNo);
        std::memcpy(account, s->account, sizeof account);
        price = s->price;
        quantity = s->quantity;
    }
}

void IPCS_COMM_CURR_SHOW::CopyFrom(const INTER_PACK& source)
{
    if (const auto* s = CopySource(this, source)) {
        std::memcpy(marketCode, s->marketCode, sizeof marketCode);
        std::memcpy(commodityCode, s->commodityCode, sizeof commodityCode);
    }
}

void IPCS_QUOTA_FIGURE_INIT::CopyFrom(const INTER_PACK& source)
{
    if (const auto* s = CopySource(this, source)) {
        viewId = s->viewId;
        // The codes are PackString objects here, not char[9] arrays, so memcpy must not be used on
        // them. The copy constructor also relies on this method, so a field left out here would be
        // lost there too.
        SetString(marketCode, s->marketCode.Get());
        SetString(commodityCode, s->commodityCode.Get());
    }
}

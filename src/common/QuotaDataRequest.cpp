/*
 * Sets up and copies a quote data request member by member, so a new member must be added to
 * CopyFrom as well or copies lose it.
 */
#include "common/QuotaDataRequest.h"

IPCS_QUOTA_DATA_REQUEST::IPCS_QUOTA_DATA_REQUEST()
    : INTER_PACK_TRANSMIT(IPC_QUOTA_DATA_REQUEST),
      marketCode(PackString::AllocatedEmpty()),
      commodityCode(PackString::AllocatedEmpty())
{
}

void IPCS_QUOTA_DATA_REQUEST::CopyFrom(const INTER_PACK& source)
{
    if (const auto* s = CopySource(this, source)) {
        startDate = s->startDate;
        startTime = s->startTime;
        endDate = s->endDate;
        endTime = s->endTime;
        requestModule = s->requestModule;
        // Only the pointer is copied: both requests name the same receiver, which must outlive its
        // use.
        requester = s->requester;
        requestId = s->requestId;
        requestNum = s->requestNum;
        N = s->N;
        requestType = s->requestType;
        requestTimeType = s->requestTimeType;
        SetString(marketCode, s->marketCode.Get());
        SetString(commodityCode, s->commodityCode.Get());
    }
}

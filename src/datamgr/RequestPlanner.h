#pragma once
// What a quote data request still needs before it can be answered in full:
// the history packs to send (not yet sent, one missing piece per call: a
// year of day bars, the sessions of one date, or the sessions and ticks of
// one trading day) and the ids of the quote store's requests whose next
// answers it waits for. Stateless: each call looks at the stores afresh, so
// data filed in between change the next plan.
//
// Every planner reports 0 when the request cannot be served (the manager
// then sends an empty reply) and 1 otherwise. CheckMatch empties its outputs
// first; the single planners only append to them.
#include "common/QuoteData.h"
#include "datamgr/BarPeriods.h"
#include "datamgr/DataSources.h"
#include "datamgr/NetRequestManage.h"

#include <vector>

class IPCS_QUOTA_DATA_REQUEST;

// By request type: 0-5 minute bars, 6-11 and 13 day-based bars, 12 ticks,
// 14 sessions, 15 quote, 16 base prices, 17 F10, 21 deals; any other 0.
// N-minute periods that do not divide the hour and N < 1 for types 5 and 11
// cannot be served.
int CheckMatch(const DataSources& stores, const IPCS_QUOTA_DATA_REQUEST& request, SendPacks* packs,
               RequestIds* awaitedIds, RequestIds* todayIds);

int PlanMinuteBars(const DataSources& stores, const IPCS_QUOTA_DATA_REQUEST& request, SendPacks* packs,
                   RequestIds* awaitedIds, RequestIds* todayIds);
int PlanDayBars(const DataSources& stores, const IPCS_QUOTA_DATA_REQUEST& request, SendPacks* packs,
                RequestIds* awaitedIds, RequestIds* todayIds);
int PlanTicks(const DataSources& stores, const IPCS_QUOTA_DATA_REQUEST& request, SendPacks* packs,
              RequestIds* awaitedIds, RequestIds* todayIds);
int PlanSessions(const DataSources& stores, const IPCS_QUOTA_DATA_REQUEST& request, SendPacks* packs,
                 RequestIds* awaitedIds, RequestIds* todayIds);
int PlanQuote(const DataSources& stores, const IPCS_QUOTA_DATA_REQUEST& request, SendPacks* packs,
              RequestIds* awaitedIds, RequestIds* todayIds);
int PlanBasePrices(const DataSources& stores, const IPCS_QUOTA_DATA_REQUEST& request, SendPacks* packs,
                   RequestIds* awaitedIds, RequestIds* todayIds);
int PlanF10(const DataSources& stores, const IPCS_QUOTA_DATA_REQUEST& request, SendPacks* packs,
            RequestIds* awaitedIds, RequestIds* todayIds);
int PlanDeals(const DataSources& stores, const IPCS_QUOTA_DATA_REQUEST& request, SendPacks* packs,
              RequestIds* awaitedIds, RequestIds* todayIds);

// Whether dayCount day records give request num bars of the request's type:
// 6 one per day, 7 one per 7, 8 per 31, 9 per 122, 11 per N; types 10 and
// 13 count none, so for them only a request num of 0 or less is enough.
bool EnoughBars(const IPCS_QUOTA_DATA_REQUEST& request, int dayCount);

// Adds to *count the `minutes` bars of the trading sections that fall in the
// window [start, end]: a bar (p, p + minutes] counts when its end is at or
// after the start and its beginning at or before the end.
void CountSessionBars(int minutes, BarStamp start, BarStamp end, const std::vector<TradeSession>& sessions,
                      int* count);

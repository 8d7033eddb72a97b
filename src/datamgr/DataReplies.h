#pragma once
// Filling a data reply from what the stores hold right now; nothing is
// asked of the server here. Each builder sets only its own part of the
// reply (the manager adds the request echo) and reports 1 when the request
// is served, then marking the reply served, or 0 when it cannot be (the
// manager then sends an empty reply). A served reply may hold no data.
#include "datamgr/DataSources.h"

class IPCS_QUOTA_DATA_REQUEST;
class IPCS_QUOTA_DATA_RESPOND;

// By request type: 0-5 minute bars, 6-11 day-based bars, 12 ticks, 14
// sessions, 15 quote, 16 base prices, 17 F10, 21 deals; 13, 18-20 and any
// other type 0.
int BuildReply(const DataSources& stores, const IPCS_QUOTA_DATA_REQUEST& request, IPCS_QUOTA_DATA_RESPOND* reply);

int BuildQuoteReply(const DataSources& stores, const IPCS_QUOTA_DATA_REQUEST& request, IPCS_QUOTA_DATA_RESPOND* reply);
int BuildBasePricesReply(const DataSources& stores, const IPCS_QUOTA_DATA_REQUEST& request,
                         IPCS_QUOTA_DATA_RESPOND* reply);
int BuildF10Reply(const DataSources& stores, const IPCS_QUOTA_DATA_REQUEST& request, IPCS_QUOTA_DATA_RESPOND* reply);
// Today's cached ticks / deals from the request's start (date, time) on.
int BuildTicksReply(const DataSources& stores, const IPCS_QUOTA_DATA_REQUEST& request, IPCS_QUOTA_DATA_RESPOND* reply);
int BuildDealsReply(const DataSources& stores, const IPCS_QUOTA_DATA_REQUEST& request, IPCS_QUOTA_DATA_RESPOND* reply);
// Sessions of the stored trading days (and today's cached ones while the
// market trades), request num days, in time order.
int BuildSessionsReply(const DataSources& stores, const IPCS_QUOTA_DATA_REQUEST& request,
                       IPCS_QUOTA_DATA_RESPOND* reply);
// Day, week, month, quarter, year and N-day bars over the stored years,
// with today's bar from the live quote while the market trades.
int BuildDayBarsReply(const DataSources& stores, const IPCS_QUOTA_DATA_REQUEST& request,
                      IPCS_QUOTA_DATA_RESPOND* reply);
// Minute bars built from each trading day's sessions and ticks.
int BuildMinuteBarsReply(const DataSources& stores, const IPCS_QUOTA_DATA_REQUEST& request,
                         IPCS_QUOTA_DATA_RESPOND* reply);

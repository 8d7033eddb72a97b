#pragma once
// A view's request for quote data (bars, ticks, sessions, quote, day base,
// F10 text, deals), answered by the data manager with IPCS_QUOTA_DATA_RESPOND.
#include "common/InterPack.h"
#include "common/QuoteData.h"

class IPackRegist;

class IPCS_QUOTA_DATA_REQUEST : public INTER_PACK_TRANSMIT {
public:
    IPCS_QUOTA_DATA_REQUEST();
    INTER_PACK* Clone() const override { return ClonePack(*this); }
    void CopyFrom(const INTER_PACK& source) override;
    int NeedsUIThread() const override { return 0; }

    int startDate = 0;     // yyyymmdd or -1
    int startTime = 0;     // hhmmss or -1
    int endDate = 0;       // yyyymmdd, -1 for today
    int endTime = 0;       // hhmmss, -1 for now
    int requestModule = 0; // 6 quotation board, 4 transfer board; echoed only
    IPackRegist* requester = nullptr; // the receiver the reply is for; not owned
    int requestId = -1;    // the requester's own number
    int requestNum = 0;    // bars or trading days wanted
    int N = 0;             // period length: minutes for type 5, days for type 11
    int requestType = QRT_DAY;           // QuoteRequestType
    int requestTimeType = QTT_UP_TO_END; // QuoteTimeType
    PackString marketCode;    // an allocated empty string at first
    PackString commodityCode; // likewise
};

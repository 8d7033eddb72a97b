#pragma once
// The data manager's reply to an IPCS_QUOTA_DATA_REQUEST: the echoed request
// and the data of the request's type.
//
// Whether a reply carries data is said explicitly: a reply is "empty" (the
// request could not be served) until its builder calls MarkServed(). Counting
// arrays cannot tell the two apart: a quote or day-base reply holds no array
// and no text, and a served tick request may legitimately have no ticks yet.
#include "common/InterPack.h"
#include "common/QuotaDataRequest.h"
#include "common/QuoteData.h"

#include <memory>
#include <vector>

class IPCS_QUOTA_DATA_RESPOND : public INTER_PACK_TRANSMIT {
public:
    IPCS_QUOTA_DATA_RESPOND();
    INTER_PACK* Clone() const override { return ClonePack(*this); }
    void CopyFrom(const INTER_PACK& source) override;
    int NeedsUIThread() const override { return 0; }

    // Each frees its array; for n > 0 it then holds n cleared records.
    void SetBarCount(int n) { Resize(bars, n); }
    void SetTickCount(int n) { Resize(ticks, n); }
    void SetDealCount(int n) { Resize(deals, n); }
    void SetSessionCount(int n) { Resize(sessions, n); }
    void SetSpareCount(int n) { Resize(spares, n); }
    int BarCount() const { return static_cast<int>(bars.size()); }
    int TickCount() const { return static_cast<int>(ticks.size()); }
    int DealCount() const { return static_cast<int>(deals.size()); }
    int SessionCount() const { return static_cast<int>(sessions.size()); }
    int SpareCount() const { return static_cast<int>(spares.size()); }
    // Deal i, or null outside 0 .. count - 1.
    DealEntry* GetDeal(int i);
    const DealEntry* GetDeal(int i) const;

    // The reply answers its request with data (possibly none of some kind).
    void MarkServed() { served_ = true; }
    // True for the reply sent when a request cannot be served.
    bool IsEmptyReply() const { return !served_; }
    // An empty reply to `request`: the echo set, every array empty, no text.
    static std::unique_ptr<IPCS_QUOTA_DATA_RESPOND> EmptyReplyFor(const IPCS_QUOTA_DATA_REQUEST& request);

    IPCS_QUOTA_DATA_REQUEST request; // the echo by which views find their replies
    BasePrices basePrices;           // type 16
    RealtimeQuote quote;             // type 15
    DepthBook depth;                 // always zero
    PackString f10Text;              // type 17
    PackString secondText;           // set by nothing; copied with the reply
    std::vector<QuoteBar> bars;      // types 0 to 11
    std::vector<TickRecord> ticks;   // type 12
    std::vector<DealEntry> deals;    // type 21
    std::vector<TradeSession> sessions; // type 14
    std::vector<SpareRecord> spares; // never filled

private:
    template <class T>
    static void Resize(std::vector<T>& array, int n)
    {
        std::vector<T>().swap(array);
        if (n > 0) {
            array.resize(static_cast<size_t>(n));
            for (T& record : array)
                ClearRecord(record);
        }
    }

    bool served_ = false;
};

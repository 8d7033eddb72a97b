#pragma once
// One pending request of the quote store with its resend policy. The request
// keeps its pack after sending (the sender queues a clone), so it can send
// the same bytes, with the same id, again.
//
// Flags:
//  - kResend (1): resend after the response time-out; a request whose
//    counted or periodic sends are used up, or that has neither, drops every
//    flag on its next send (a request of flags 1 goes out once and idles);
//  - kCounted (2): counted sends, at most countedCap;
//  - kPeriodic (4): sends every periodic interval, at most periodicCap.
#include "common/NetMessages.h"
#include "datamgr/QuoteRequests.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>

class NetRequest {
public:
    using Sender = std::function<void(const INTER_PACK*)>;

    enum Flags : int { kResend = 1, kCounted = 2, kPeriodic = 4 };

    NetRequest() = default;
    explicit NetRequest(int requestFlags) : flags(requestFlags) {}
    virtual ~NetRequest() = default;
    NetRequest(const NetRequest&) = delete;
    NetRequest& operator=(const NetRequest&) = delete;

    // The first send: builds the pack and hands it to the sender. 0 when a
    // pack is already held, the body is empty, there is no sender, or the
    // flags are 0 (the pack then stays attached, unsent).
    int Send(const Sender& sender, uint32_t nowTick, int command, uint8_t tag, RequestId id, std::string_view body);
    // Sends the held pack again; 0 without sender, pack or flags.
    int Resend(const Sender& sender, uint32_t nowTick);

    // The held pack's command, 0 without one.
    int Command() const;
    std::string_view Body() const;
    bool HasPack() const { return pack != nullptr; }

    // True when the held pack is of that command and its market code (and,
    // for the ticks, its commodity code) equal the given ones.
    bool MatchesBasePrices(std::string_view market) const { return MatchesMarket(QC_BASE_PRICES, market); }
    bool MatchesQuote(std::string_view market) const { return MatchesMarket(QC_QUOTES, market); }
    bool MatchesSessions(std::string_view market) const { return MatchesMarket(QC_SESSIONS, market); }
    bool MatchesTicks(std::string_view market, std::string_view commodity) const
    {
        return MatchesCommodity(QC_TICKS_FROM, market, commodity);
    }
    bool MatchesDeals(std::string_view market, std::string_view commodity) const
    {
        return MatchesCommodity(QC_DEALS_FROM, market, commodity);
    }
    bool MatchesMarket(int command, std::string_view market) const;
    bool MatchesCommodity(int command, std::string_view market, std::string_view commodity) const;
    // A 289, 291 or 321 list that names the commodity.
    bool ListsCommodity(std::string_view commodity) const;
    // The codes of a list request, for finding it by commodity.
    const std::unordered_set<std::string>& ListedCodes() const { return listed_; }

    std::unique_ptr<INTER_PACK_NET_SEND> pack; // none until sent
    int flags = 0;
    RequestId requestId = 0;
    uint32_t lastSendTick = 0;
    int countedCap = 3;
    int periodicCap = 5;
    int countedSends = 0;
    int periodicSends = 0;

private:
    // Counts one send by the flags' rule.
    void CountSend();

    std::unordered_set<std::string> listed_; // filled at the first send of a list form
};

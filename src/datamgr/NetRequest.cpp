#include "datamgr/NetRequest.h"

#include "common/QuoteData.h"

#include <algorithm>

void NetRequest::CountSend()
{
    if (flags & kCounted) {
        if (countedSends < countedCap)
            ++countedSends;
        else if (flags & kResend)
            flags = 0;
    } else if ((flags & kPeriodic) && periodicSends < periodicCap) {
        ++periodicSends;
    } else if (flags & kResend) {
        flags = 0;
    }
}

int NetRequest::Send(const Sender& sender, uint32_t nowTick, int command, uint8_t tag, RequestId id,
                     std::string_view body)
{
    if (pack || body.empty() || !sender)
        return 0;
    pack = MakeQuoteRequestPack(command, body, tag);
    if (flags == 0)
        return 0;
    CountSend();
    requestId = id;
    lastSendTick = nowTick;
    sender(pack.get());
    return 1;
}

int NetRequest::Resend(const Sender& sender, uint32_t nowTick)
{
    if (!sender || !pack || flags == 0)
        return 0;
    CountSend();
    lastSendTick = nowTick;
    sender(pack.get());
    return 1;
}

int NetRequest::Command() const { return pack && pack->pack ? pack->pack->command : 0; }

std::string_view NetRequest::Body() const { return pack ? PackBody(*pack) : std::string_view{}; }

bool NetRequest::MatchesMarket(int command, std::string_view market) const
{
    return pack && Command() == command && BodyMarket(Body()) == market.substr(0, kQuoteCodeChars);
}

bool NetRequest::MatchesCommodity(int command, std::string_view market, std::string_view commodity) const
{
    return MatchesMarket(command, market) && BodyCommodity(Body()) == commodity.substr(0, kQuoteCodeChars);
}

bool NetRequest::ListsCommodity(std::string_view commodity) const
{
    const auto codes = BodyCodes(Command(), Body());
    const std::string_view key = commodity.substr(0, kQuoteCodeChars);
    return std::find(codes.begin(), codes.end(), key) != codes.end();
}

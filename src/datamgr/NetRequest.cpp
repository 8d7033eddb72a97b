/*
 * Holds one request's pack and hands that same pack to the sender at each send. Send builds it
 * once and notes the codes it lists; Resend reuses it. Both run CountSend before the sender, so
 * the send that clears the flags still goes out, and the next Resend returns 0.
 */
#include "datamgr/NetRequest.h"

#include "common/QuoteData.h"

#include <algorithm>

namespace {

// The 8-byte code field at `at` holds `code` (cut to 8): without building strings,
// as the list is searched for every poll.
bool CodeFieldIs(std::string_view body, size_t at, std::string_view code)
{
    if (body.size() < at + kQuoteCodeChars)
        return false;
    code = code.substr(0, kQuoteCodeChars);
    const std::string_view field = body.substr(at, kQuoteCodeChars);
    if (field.substr(0, code.size()) != code)
        return false;
    // The rest of the field must be zeros, otherwise AB would match a stored ABC.
    return field.find_first_not_of('\0', code.size()) == std::string_view::npos;
}

} // namespace

void NetRequest::CountSend()
{
    // With kResend and countedCap 3, sends one to three raise countedSends to 3 and the fourth
    // clears the flags, so an unanswered request goes out four times.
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
    for (auto& code : BodyCodes(command, body))
        listed_.insert(std::move(code));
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
    // The market code takes the 8 bytes from 5, which puts the commodity code at 13.
    return pack && Command() == command && CodeFieldIs(Body(), 5, market);
}

bool NetRequest::MatchesCommodity(int command, std::string_view market, std::string_view commodity) const
{
    return MatchesMarket(command, market) && CodeFieldIs(Body(), 13, commodity);
}

bool NetRequest::ListsCommodity(std::string_view commodity) const
{
    return listed_.count(std::string(commodity.substr(0, kQuoteCodeChars))) != 0;
}

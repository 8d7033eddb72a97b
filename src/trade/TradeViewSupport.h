#pragma once
// What every trading list view does with the controller: its requests go out
// through its receiver's post callback tagged with the view's requester id,
// and it takes only answers delivered to it (or to everyone).
#include "protocol/TradeRequest.h"

class INTER_PACK;
class IPkRgTransView;

namespace trade {

// The kept login values of the view's receiver (no copies: they point into
// the receiver, which wipes them).
TradeAccount AccountOf(const IPkRgTransView& receiver);

// Builds the request's send message, tags it with the requester and hands it
// to the receiver's post callback (the controller keeps a clone; ours is
// freed here). False, with nothing built, when no callback is set.
bool PostTradeRequest(const IPkRgTransView& receiver, const TradeRequest& request, int requester);

// True when message is an answer list holding a record of one of the
// commands and delivered to this requester or to every receiver.
bool IsAnswerFor(const INTER_PACK* message, const int* commands, int n, int requester);

} // namespace trade

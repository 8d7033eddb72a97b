/*
 * Connects a trading view to its receiver: reads the login values, posts tagged requests and
 * recognises the answers meant for the view.
 */
#include "trade/TradeViewSupport.h"

#include "common/NetMessages.h"
#include "common/PkRgTransView.h"
#include "common/RecvList.h"

namespace trade {

TradeAccount AccountOf(const IPkRgTransView& receiver)
{
    return TradeAccount{receiver.FundAccount(), receiver.Password(), receiver.AccountContent()};
}

bool PostTradeRequest(const IPkRgTransView& receiver, const TradeRequest& request, int requester)
{
    if (!receiver.HasPostCallback())
        return false;
    const auto message = request.BuildSend();
    // The tag must be set before posting, since answers are matched against it.
    message->requester = requester;
    return receiver.PostPack(message.get());
}

bool IsAnswerFor(const INTER_PACK* message, const int* commands, int n, int requester)
{
    if (!message || message->Code() != IPC_RECV_LIST)
        return false;
    const auto* list = dynamic_cast<const IPCS_RECV_LIST*>(message);
    // Requester 0 marks an answer for everyone; with requester 5, tags 0 and 5 pass and 7 does
    // not.
    if (!list || (list->requester != 0 && list->requester != requester))
        return false;
    return list->ContainsCommand(commands, n);
}

} // namespace trade

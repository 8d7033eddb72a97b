#pragma once
// Answers the quote requests of the client from the market.
#include "Market.h"
#include "SimPacket.h"

#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <string_view>

namespace exsim {

class QuoteService {
public:
    QuoteService(Market& market, std::function<time_t()> clock);

    // Builds the answer to one quote request (kind 5). False when the command
    // is not a quote request or the body is too short to read: nothing is sent.
    // *requestId receives the request id (0 when unread), *note a short
    // summary for the log.
    bool Answer(uint16_t command, std::string_view body, Packet* answer, uint32_t* requestId,
                std::string* note);

    static bool IsQuoteRequest(uint16_t command);

private:
    Market& market_;
    std::function<time_t()> clock_;
    bool outsideNoted_ = false; // Answer runs on the server thread only
};

} // namespace exsim

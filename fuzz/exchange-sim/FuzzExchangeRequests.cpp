// The test exchange reads whatever a client sends: quote request bodies and
// trading texts of any command, on a small market.
#include "QuoteService.h"
#include "TradeService.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {

// A constant time, so the outcome of an input does not depend on when it is replayed.
time_t Clock() { return exsim::LocalTime(20261221, 103000); }

exsim::Market& TheMarket()
{
    static exsim::Market market(exsim::MarketOptions{1, 5, "KBQ", "M", 2011}, Clock());
    return market;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Both services are built on the first call and kept, so any state they hold carries over from
    // one input to the next.
    static exsim::QuoteService quote(TheMarket(), Clock);
    static exsim::TradeService trade(exsim::DemoAccounts(), Clock, [](int, int function) { return function < 1000; },
                                     "KBQ", "M");
    if (size < 3)
        return 0;
    // Low byte first: a header of 90 01 03 gives command 400, and its third byte has bit 0 set for
    // the trading text path and bit 1 for the transfer kind.
    const uint16_t command = static_cast<uint16_t>(data[0] | data[1] << 8);
    const bool text = data[2] & 1;
    const std::string_view body(reinterpret_cast<const char*>(data + 3), size - 3);
    std::string note;
    if (text) {
        const exsim::Packet answer = trade.Answer(command, data[2] & 2 ? exsim::kKindTransfer : exsim::kKindTrade, body, &note);
        // A trading text of any command must get some answer body; the quote path has no such
        // check.
        if (answer.body.empty())
            __builtin_trap();
    } else {
        exsim::Packet answer;
        uint32_t id = 0;
        quote.Answer(command, body, &answer, &id, &note);
    }
    return 0;
}

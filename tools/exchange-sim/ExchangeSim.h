#pragma once
// The test exchange: a quote server and a trade server on 127.0.0.1 that
// speak the client's frames. Tests embed it: start it with a seed and
// options, read the ports, steer the fault controls, look at what arrived,
// stop it. The program exchange-sim wraps the same class.
#include "Accounts.h"
#include "Market.h"
#include "SimPacket.h"
#include "TradeService.h"

#include "net/FrameKey.h"

#include <chrono>
#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace exsim {

struct SimOptions {
    uint16_t quotePort = 0; // 0: an ephemeral port
    uint16_t tradePort = 0;
    MarketOptions market;   // seed, commodity count, ...
    // Quote moves per second over the whole market; negative: 3 per commodity; 0 freezes the quotes.
    double quoteMovesPerSecond = -1;
    std::vector<Account> accounts = DemoAccounts();
    std::optional<FrameKey> frameKey; // default: the client's current frame key
    std::function<time_t()> clock;    // default: the system clock
    // Quotes also move outside the day's sessions (a lively demo at night).
    // Those moves never become deals of the day. Default: quotes rest while closed.
    bool alwaysOpen = false;
    // Received() keeps the latest this many packets; 0 keeps every one.
    size_t maxReceived = 10'000;
    // Milliseconds with which heartbeats are stamped; default: the steady
    // clock. Tests that step the client's clock give the same one here.
    std::function<int64_t()> heartbeatClock;
    // A connection whose unsent answers would pass this many bytes is a peer
    // that does not read: it is closed and its queue freed.
    size_t maxQueuedBytes = 64u * 1024 * 1024;
    // A connection that sends no hello within this time is closed.
    std::chrono::milliseconds helloTimeout{10'000};
    // One line per request and answer; null: silent. Called from the server
    // thread with no lock of the exchange held: it may call back into it.
    std::function<void(const std::string&)> log;
    // The user certificates whose signatures signed orders and cancels must
    // carry (PEM); none: every signature is refused.
    std::vector<std::string> signerCertFiles;
};

// A packet that arrived; Received() lists them in arrival order.
struct ReceivedPacket {
    Service service = Service::Quote;
    int connection = 0; // numbered from 1 in accept order, over both services
    uint8_t flag = 0;
    uint8_t objectId = 0;
    uint8_t kind = 0;
    uint16_t command = 0;
    std::string body;
};

// Sees each answer before it is sent (the request it answers, the answer) and
// returns what to send instead: nothing drops it, two copies duplicate it, a
// changed copy truncates its body, changes its object id or replaces it.
// Runs on the server thread with no lock of the exchange held.
using AnswerFilter = std::function<std::vector<Packet>(const ReceivedPacket& request, const Packet& answer)>;

// A heartbeat that arrived, stamped by SimOptions::heartbeatClock.
struct HeartbeatStamp {
    Service service = Service::Quote;
    int connection = 0;
    int64_t ms = 0;
};

enum class HelloMode {
    Accept,      // result 1, bourse 18
    RefuseZero,  // result 0
    RefuseError, // error_no and error_info as set
    WrongBourse, // result 1, bourse 5
    Silent,      // no reply at all
};

class ExchangeSim {
public:
    ExchangeSim();
    ~ExchangeSim(); // stops
    ExchangeSim(const ExchangeSim&) = delete;
    ExchangeSim& operator=(const ExchangeSim&) = delete;

    // Binds both ports on 127.0.0.1 and starts serving; false with *error when it cannot.
    bool Start(const SimOptions& options, std::string* error);
    // Closes every connection and both listeners; waits for the server thread.
    void Stop();

    uint16_t QuotePort() const { return quotePort_; }
    uint16_t TradePort() const { return tradePort_; }
    const Market& GetMarket() const { return *market_; }
    // The transfer service's intent orders (function 300).
    IntentBook& Intents() { return *intents_; }
    // The order functions and their fault controls (after Start).
    OrderDesk& Orders();

    // Fault controls; each applies to the service's connections from now on.
    void CloseConnections(Service s);                      // closes them at once
    void Stall(Service s, bool on);                        // neither reads nor writes while on
    void SetAnswerDelay(Service s, std::chrono::milliseconds delay); // answers leave this much later
    void DropAnswers(Service s, int n);                    // the next n answers are not sent
    void CorruptTrailers(Service s, int n);                // the next n answers end in a bad trailer
                                                           // (unsolicited packets and notices not counted)
    void SplitWrites(Service s, int bytesPerWrite);        // writes of at most this many bytes (0: whole)
    void SetMaxFragmentBody(Service s, int bytes);         // bodies above it go as fragment sets
    void SetHelloMode(Service s, HelloMode mode, int errorNo = 1, const std::string& infoGbk = {});
    void RefuseLogins(int errorNo, const std::string& infoGbk); // errorNo 0 lifts it
    // Accounts back to the options' list: a signed agreement keeps its right
    // for the rest of the run otherwise, as on a real server.
    void ResetAccounts();
    void SetAnswerFilter(Service s, AnswerFilter filter);   // null removes it
    void SendUnsolicited(Service s, const Packet& packet);  // to every connection of the service
    // A session notice (0x06, 0x07, 0x21, 0x22, 0x24, 0x25) with object id 5.
    void SendNotice(Service s, uint16_t command, const std::string& body = {});
    // The packets back to back, written in as few writes as the socket takes.
    void SendBurst(Service s, const std::vector<Packet>& packets);
    // Every heartbeat received so far, in arrival order.
    std::vector<HeartbeatStamp> Heartbeats() const;
    // Waits until at least n heartbeats of the service have arrived.
    bool WaitForHeartbeats(Service s, size_t n, std::chrono::milliseconds timeout) const;

    // The latest SimOptions::maxReceived packets.
    std::vector<ReceivedPacket> Received() const;
    // Waits until a received packet matches; false after the timeout.
    bool WaitFor(const std::function<bool(const ReceivedPacket&)>& match, std::chrono::milliseconds timeout) const;
    int ConnectionCount(Service s) const;

private:
    struct Impl;
    template <typename F>
    void WithFaults(Service s, F f);
    std::unique_ptr<Impl> impl_;
    std::unique_ptr<Market> market_;
    std::unique_ptr<IntentBook> intents_;
    uint16_t quotePort_ = 0;
    uint16_t tradePort_ = 0;
};

} // namespace exsim

/*
 * Gives each test its own running exchange and the bytes to ask it with. The binary builders nest:
 * a version byte and request id, then the market code, then what the single request adds. SetUp
 * fills the options, lets a derived fixture change them and only then starts the server, so a
 * change made later would not take part in the start. The log is shared with the server's callback
 * and is guarded by logMutex.
 */
#pragma once
// Starts the exchange on ephemeral 127.0.0.1 ports with frozen quotes and
// builds the client's request bodies.
#include "ByteWriter.h"
#include "ExchangeSim.h"
#include "SimClient.h"

#include <gtest/gtest.h>
#include <mutex>

namespace simtest {

inline std::string Head(uint32_t id)
{
    exsim::ByteWriter w;
    w.U8(1);
    w.U32(id);
    return w.Take();
}
inline std::string MarketRequest(uint32_t id, const std::string& market)
{
    // Pads the code with zero bytes to 8, so "KBQ" gets five. A code longer than 8 would make the
    // subtraction wrap around and append throw.
    return Head(id) + std::string(market).append(8 - market.size(), '\0');
}
// A time, when given, goes between the market and the count. The count is written in 16 bits and
// each code as 8 bytes.
inline std::string CodesRequest(uint32_t id, const std::string& market, const std::vector<std::string>& codes,
                                std::optional<uint32_t> time = std::nullopt)
{
    exsim::ByteWriter w;
    w.Bytes(MarketRequest(id, market));
    if (time)
        w.U32(*time);
    w.U16(static_cast<uint16_t>(codes.size()));
    for (const auto& c : codes)
        w.Text(c, 8);
    return w.Take();
}
inline std::string HistoryRequest(uint32_t id, const std::string& market, const std::string& comm, uint32_t time)
{
    exsim::ByteWriter w;
    w.Bytes(MarketRequest(id, market));
    w.Text(comm, 8);
    w.U32(time);
    return w.Take();
}
// Each pair, the leading func included, ends with two BEL characters: function 200 with version 1
// gives func=200, BEL BEL, version=1, BEL BEL.
inline std::string TextBody(int function, const std::vector<std::pair<std::string, std::string>>& pairs)
{
    std::string s = "func=" + std::to_string(function) + "\a\a";
    for (const auto& [k, v] : pairs)
        s += k + "=" + v + "\a\a";
    return s;
}
inline std::string LoginBody(const std::string& account, const std::string& password)
{
    return TextBody(200, {{"version", "1"}, {"password", password}, {"account_content", account},
                          {"identity_type", ""}, {"op_branch_no", "1"}, {"op_entrust_way", "7"},
                          {"op_station", ""}, {"branch_no", "1"}, {"functiion_id", ""},
                          {"input_content", "1"}, {"content_type", "0"}});
}

class SimFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Set before Customise, so a derived fixture can still override it. With no moves, a quote
        // read from the market can be compared with one answered earlier.
        options.quoteMovesPerSecond = 0;
        options.log = [this](const std::string& line) {
            std::lock_guard lock(logMutex);
            log.push_back(line);
        };
        Customise(options);
        std::string error;
        ASSERT_TRUE(sim.Start(options, &error)) << error;
        ASSERT_NE(sim.QuotePort(), 0);
        ASSERT_NE(sim.TradePort(), 0);
    }
    virtual void Customise(exsim::SimOptions&) {}

    // A connection that has had its hello accepted.
    std::unique_ptr<SimClient> Connect(exsim::Service s)
    {
        auto c = std::make_unique<SimClient>();
        EXPECT_TRUE(c->Connect(s == exsim::Service::Quote ? sim.QuotePort() : sim.TradePort()));
        EXPECT_TRUE(c->SendHello(s == exsim::Service::Quote ? 5 : 6));
        const auto reply = c->Next();
        // These are EXPECTs because ASSERT cannot be used in a function that returns a value. The
        // client is returned even when the hello failed.
        EXPECT_TRUE(reply && reply->command == 1 && reply->body.size() == 40 && reply->body[1] == 1);
        return c;
    }
    // Returns a copy taken under the lock, so a test can walk it while the server goes on logging.
    std::vector<std::string> Log()
    {
        std::lock_guard lock(logMutex);
        return log;
    }

    std::mutex logMutex; // before sim: the server logs until it has stopped
    std::vector<std::string> log;
    exsim::SimOptions options;
    exsim::ExchangeSim sim;
};

} // namespace simtest

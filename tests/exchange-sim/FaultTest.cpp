// The fault controls do to the client what they promise.
#include "ClientCodec.h"
#include "QuoteAnswers.h"
#include "SimFixture.h"
#include "TestBytes.h"
#include "TradeText.h"

#include <thread>

namespace {

using namespace exsim;
using namespace simtest;
using std::chrono::milliseconds;

// Sets one fault on the simulated exchange, provokes it from a test client over a real connection,
// and checks what reaches the client. Most faults are armed through calls on sim after the
// connection is up, while hello modes are set before connecting. Silence is proved by a read that
// times out, so an answer left over from an earlier step would upset the next check. Reentrant
// goes the other way: its log and filter callbacks call back into the exchange while it is
// working.
class Faults : public SimFixture {};

TEST_F(Faults, HelloRefusals)
{
    // Expected hello reply: body[1] is the result, body[2] the bourse and body[7] the error
    // number, with the error text from offset 8.
    struct Case {
        HelloMode mode;
        int result, bourse, errorNo;
    };
    const Case cases[] = {
        {HelloMode::RefuseZero, 0, 18, 0},
        {HelloMode::RefuseError, 0, 18, 2},
        {HelloMode::WrongBourse, 1, 5, 0},
    };
    for (const auto& k : cases) {
        // Error 2 and "busy" are passed for each mode, yet only RefuseError may put them in its
        // reply; the other two rows expect error number 0.
        sim.SetHelloMode(Service::Trade, k.mode, 2, "busy");
        SimClient c;
        ASSERT_TRUE(c.Connect(sim.TradePort()));
        ASSERT_TRUE(c.SendHello(6));
        const auto reply = c.Next();
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->body[1], k.result);
        EXPECT_EQ(reply->body[2], k.bourse);
        EXPECT_EQ(reply->body[7], k.errorNo);
        if (k.errorNo) {
            EXPECT_EQ(Text(reply->body, 8, 32), "busy");
        }
        // A refused connection is not served.
        ASSERT_TRUE(c.Send(1, kKindTrade, 200, LoginBody("10000001", kDemoPassword)));
        // WrongBourse is held to this as well: its result byte is 1, but the login after it must
        // still go unanswered.
        EXPECT_FALSE(c.Next(milliseconds(200)));
    }
    // Unlike the refusals above, Silent sends no reply at all, so the hello itself has to time
    // out.
    sim.SetHelloMode(Service::Trade, HelloMode::Silent);
    SimClient c;
    ASSERT_TRUE(c.Connect(sim.TradePort()));
    ASSERT_TRUE(c.SendHello(6));
    EXPECT_FALSE(c.Next(milliseconds(300)));
}

TEST_F(Faults, DropDelayAndStallHoldBackAnswersInOrder)
{
    auto c = Connect(Service::Quote);
    // The count is used up by the first answer: request 1 gets nothing, and the next packet to
    // arrive carries id 2, read back from offset 1 of the body.
    sim.DropAnswers(Service::Quote, 1);
    ASSERT_TRUE(c->Send(2, kKindBinary, 5, Head(1)));
    ASSERT_TRUE(c->Send(2, kKindBinary, 5, Head(2)));
    auto a = c->Next();
    ASSERT_TRUE(a);
    EXPECT_EQ(U32(a->body, 1), 2u);

    sim.SetAnswerDelay(Service::Quote, milliseconds(300));
    // Taken before the requests go out, so the measured time covers the whole delay and cannot
    // come out short.
    const auto sent = std::chrono::steady_clock::now();
    ASSERT_TRUE(c->Send(2, kKindBinary, 5, Head(3)));
    // Sent right behind request 3 with a different command, so the two delayed answers can be told
    // apart and their order checked.
    ASSERT_TRUE(c->Send(2, kKindBinary, 257, Head(4)));
    a = c->Next();
    ASSERT_TRUE(a);
    EXPECT_GE(std::chrono::steady_clock::now() - sent, milliseconds(300));
    EXPECT_EQ(U32(a->body, 1), 3u);
    a = c->Next();
    ASSERT_TRUE(a);
    EXPECT_EQ(a->command, 257);
    // Without this reset, the 300 ms of silence in the stall step could come from the delay
    // instead of the stall.
    sim.SetAnswerDelay(Service::Quote, milliseconds(0));

    sim.Stall(Service::Quote, true);
    ASSERT_TRUE(c->Send(2, kKindBinary, 5, Head(5)));
    EXPECT_FALSE(c->Next(milliseconds(300)));
    sim.Stall(Service::Quote, false);
    // A stall withholds the answer but does not lose it: id 5 arrives after the release without
    // being asked for again.
    a = c->Next();
    ASSERT_TRUE(a);
    EXPECT_EQ(U32(a->body, 1), 5u);
}

TEST_F(Faults, SpoiledTrailerSplitWritesAndSmallFragments)
{
    auto c = Connect(Service::Quote);
    sim.CorruptTrailers(Service::Quote, 1);
    ASSERT_TRUE(c->Send(2, kKindBinary, 5, Head(1)));
    EXPECT_FALSE(c->Next(milliseconds(300)));
    EXPECT_EQ(c->FrameErrors(), 1);

    // The connection outlives the bad frame. This unfragmented answer is also the reference for
    // the comparison below.
    ASSERT_TRUE(c->Send(2, kKindBinary, 263, MarketRequest(2, "KBQ")));
    const auto whole = c->Next();
    ASSERT_TRUE(whole);

    sim.SplitWrites(Service::Quote, 700);
    sim.SetMaxFragmentBody(Service::Quote, 1000);
    // Same id and same market as before, so the joined body must equal the reference byte for
    // byte.
    ASSERT_TRUE(c->Send(2, kKindBinary, 263, MarketRequest(2, "KBQ")));
    const auto pieces = c->Next();
    ASSERT_TRUE(pieces);
    EXPECT_EQ(pieces->command, 263);
    EXPECT_EQ(pieces->body, whole->body);
    const auto lines = Log();
    // The client sees only the joined packet, so the log is what proves the split: 6815 bytes at
    // 1000 per fragment make six full frames and one of 815, seven in all.
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                            [](const std::string& l) { return l.find("cmd=263 obj=5 len=6815 frames=7") != std::string::npos; }));
}

TEST_F(Faults, AnswerFilterDuplicatesRewritesAndWithholds)
{
    // A login answer without error_no on object id 18, twice; time answers withheld.
    sim.SetAnswerFilter(Service::Trade, [](const ReceivedPacket& request, const Packet& answer) {
        // An empty vector withholds the answer; what the filter returns is sent in place of the
        // original, so two elements mean two packets.
        if (request.command == 5)
            return std::vector<Packet>{};
        if (request.command != 200)
            return std::vector<Packet>{answer};
        // Copying the answer keeps its command and object id, so only the body differs from a
        // regular login answer.
        Packet bare = answer;
        bare.body = "fund_account=1\a\ahavelast=1\a\a";
        return std::vector<Packet>{bare, bare};
    });
    auto c = Connect(Service::Trade);
    ASSERT_TRUE(c->Send(1, kKindTrade, 200, LoginBody("10000001", kDemoPassword)));
    for (int k = 0; k < 2; ++k) {
        const auto a = c->Next();
        ASSERT_TRUE(a);
        EXPECT_EQ(a->objectId, kObjectTrade);
        EXPECT_EQ(a->body, "fund_account=1\a\ahavelast=1\a\a");
    }
    ASSERT_TRUE(c->Send(3, kKindBinary, 5, Head(9)));
    // Covers two things at once: the time answer is withheld, and no third copy of the login
    // answer was waiting.
    EXPECT_FALSE(c->Next(milliseconds(300)));
}

TEST_F(Faults, CloseRefusedLoginAndUnsolicitedNotices)
{
    auto trade = Connect(Service::Trade);
    sim.RefuseLogins(kErrLoginRefused, "no");
    ASSERT_TRUE(trade->Send(1, kKindTrade, 200, LoginBody("10000001", kDemoPassword)));
    // A refused login still comes back as an ordinary 200 answer; the refusal is told by its
    // error_no and error_info fields.
    auto a = trade->NextOf(200);
    ASSERT_TRUE(a);
    TextFields f;
    ASSERT_TRUE(ParseTradeText(a->body, &f));
    EXPECT_EQ(*FindField(f, "error_no"), std::to_string(kErrLoginRefused));
    EXPECT_EQ(*FindField(f, "error_info"), "no");

    sim.SendNotice(Service::Trade, 0x06);
    sim.SendNotice(Service::Trade, 0x07, EncodeDescription("down soon"));
    // No request was sent for these, and plain reads in sequence check that the two notices arrive
    // in the order they were sent.
    a = trade->Next();
    ASSERT_TRUE(a);
    EXPECT_EQ(a->command, 0x06);
    EXPECT_EQ(a->objectId, kObjectSession);
    a = trade->Next();
    ASSERT_TRUE(a);
    EXPECT_EQ(a->command, 0x07);
    EXPECT_EQ(Text(a->body, 0, a->body.size()), "down soon");

    // The other session packets, as the client's codecs read them.
    sim.SendNotice(Service::Trade, 0x21);
    sim.SendNotice(Service::Trade, 0x22, EncodeServerAddress(1, -1, "127.0.0.1", 9100, 6));
    sim.SendNotice(Service::Trade, 0x24, EncodePort(9200));
    sim.SendNotice(Service::Trade, 0x25);
    // Types are the decimal form of the codes sent above, 0x21 being 33 and 0x24 being 36, and the
    // rows must keep the sending order. A null key means that only the command is checked.
    const struct {
        int type;
        const char* key;
        const char* value;
    } notices[] = {{33, nullptr, nullptr}, {34, "server_port", "9100"}, {36, "port", "9200"}, {37, nullptr, nullptr}};
    for (const auto& n : notices) {
        a = trade->Next();
        ASSERT_TRUE(a);
        const auto r = DecodeAnswer(*a);
        ASSERT_EQ(r.size(), 1u);
        EXPECT_EQ(r[0].command, n.type);
        if (n.key) {
            EXPECT_EQ(r[0][n.key], n.value);
        }
        if (n.type == 34) {
            EXPECT_EQ(r[0]["server_addr"], "127.0.0.1");
            EXPECT_EQ(r[0]["login_id"], "-1");
            EXPECT_EQ(r[0]["bourse_id"], "18");
        }
    }

    auto quote = Connect(Service::Quote);
    EXPECT_EQ(sim.ConnectionCount(Service::Quote), 1);
    sim.CloseConnections(Service::Quote);
    EXPECT_FALSE(quote->Next(milliseconds(1000)));
    // An empty read alone could be a timeout; this tells a closed connection from a quiet one.
    EXPECT_TRUE(quote->Closed());
    // The trade connection from the start of the test is still open, so closing is limited to the
    // named service.
    EXPECT_EQ(sim.ConnectionCount(Service::Trade), 1);
}

// A log and a filter that call back into the exchange must not hang it.
class Reentrant : public SimFixture {
    void Customise(SimOptions& o) override
    {
        // Small enough for the test's seven packets to overflow the record.
        o.maxReceived = 3;
        o.log = [this](const std::string& line) {
            (void)sim.ConnectionCount(Service::Quote);
            (void)sim.Received();
            sim.Stall(Service::Trade, false);
            // Taken only after the calls into the exchange, so this callback never holds the log
            // lock while it waits on the exchange.
            std::lock_guard lock(logMutex);
            log.push_back(line);
        };
    }
};

TEST_F(Reentrant, CallbacksMayCallTheExchangeAndTheRecordKeepsTheLatest)
{
    // Passes the answer on unchanged; the filter is here only to make its calls from inside the
    // answering path.
    sim.SetAnswerFilter(Service::Quote, [this](const ReceivedPacket&, const Packet& answer) {
        sim.Stall(Service::Quote, false);
        (void)sim.Received();
        return std::vector<Packet>{answer};
    });
    auto c = Connect(Service::Quote);
    // Waiting for each answer before sending the next request ties a hang to the id at which it
    // happened.
    for (uint32_t id = 1; id <= 5; ++id) {
        ASSERT_TRUE(c->Send(2, kKindBinary, 5, Head(id)));
        const auto a = c->NextOf(5);
        ASSERT_TRUE(a);
        EXPECT_EQ(U32(a->body, 1), id);
    }
    // A dropped answer is logged too.
    sim.DropAnswers(Service::Quote, 1);
    // Dropping affects the answer only: request 6 is still recorded as received, which is why ids
    // 4, 5 and 6 are expected below, oldest first.
    ASSERT_TRUE(c->Send(2, kKindBinary, 5, Head(6)));
    EXPECT_FALSE(c->Next(milliseconds(300)));
    // Hello and six requests arrived: the last three are kept.
    const auto record = sim.Received();
    ASSERT_EQ(record.size(), 3u);
    for (size_t k = 0; k < 3; ++k)
        EXPECT_EQ(U32(record[k].body, 1), 4 + k);
    const auto lines = Log();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                            [](const std::string& l) { return l.find("dropped (fault)") != std::string::npos; }));
}

TEST_F(Faults, SpoiledTrailersCountAnswersOnly)
{
    auto c = Connect(Service::Quote);
    sim.CorruptTrailers(Service::Quote, 1);
    // Sent while the fault is armed: if a notice used up the count, this one would be lost and the
    // answer below would arrive intact.
    sim.SendNotice(Service::Quote, 0x06);
    const auto notice = c->Next();
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->command, 0x06);
    ASSERT_TRUE(c->Send(2, kKindBinary, 5, Head(1)));
    EXPECT_FALSE(c->Next(milliseconds(300)));
    EXPECT_EQ(c->FrameErrors(), 1);
}

} // namespace

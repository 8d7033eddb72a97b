// The receive routine fed through a fake socket: each entry of `reads` is one
// readable event (one call of Receive); the log records every event, with
// "|" between calls.
#include "FrameTestSupport.h"

#include "common/NetPack.h"

#include <gtest/gtest.h>

#include <numeric>

using namespace nettest;

namespace {

// Drives NetData::Receive through a fake socket and compares a text log of its events with exact
// expected strings. LogSink writes one entry per event, Feed encrypts a plain stream and hands it
// over in chosen read sizes, and WithoutRaw strips the raw-data entries so that runs with and
// without a listener can be compared. The table test covers framing, fragments and problem events.
// The tests after it keep one NetData across several reads to check what survives a bad trailer,
// an overflow, a failed read, a partial Consume, the per-call share or a reset from inside an
// event.
class LogSink : public NetReceiveSink {
public:
    void OnReceiveEvent(int event, intptr_t a, intptr_t b) override
    {
        if (!log.empty())
            log += ' ';
        switch (event) {
        case NetEvent::RawData: {
            const auto* p = reinterpret_cast<const unsigned char*>(a);
            raw.insert(raw.end(), p, p + b);
            log += "raw:" + std::to_string(b);
            break;
        }
        case NetEvent::Packet: {
            const auto* pack = reinterpret_cast<const NET_PACK*>(a);
            // Data() may be null for an empty body, and a std::string must not be built from a
            // null pointer, so an empty literal stands in.
            const std::string body(pack->Data() ? reinterpret_cast<const char*>(pack->Data()) : "", pack->Length());
            log += "pack:c" + std::to_string(pack->command) + ",o" + std::to_string(pack->objectId) + ",k" +
                   std::to_string(pack->serviceKind) + ",f" + std::to_string(pack->flag) + ",";
            if (body.size() <= 32) {
                log += "'" + body + "'";
            } else {
                // Long bodies are logged as length and checksum to keep failures readable. The sum
                // is s * 31 + byte in wrapping unsigned arithmetic, so "AB" gives 65 * 31 + 66 =
                // 2081. The cast matters where char is signed; SumText must use the same formula.
                const unsigned sum = std::accumulate(body.begin(), body.end(), 0u,
                                                     [](unsigned s, char c) { return s * 31 + static_cast<unsigned char>(c); });
                log += "len=" + std::to_string(body.size()) + ",sum=" + std::to_string(sum);
            }
            break;
        }
        default:
            log += "ev" + std::to_string(event) + ":" + std::to_string(a) + "," + std::to_string(b);
        }
    }
    bool WantsRawData() const override { return wantsRaw; }
    std::string log;
    Bytes raw;
    bool wantsRaw = true;
};

// The log's events without the raw-data ones, single-spaced.
std::string WithoutRaw(const std::string& log)
{
    std::string out;
    size_t at = 0;
    while (at < log.size()) {
        // Skipping runs of spaces makes both sides comparable: a log that starts with " |" loses
        // its leading space, and a removed raw entry leaves no gap. A body with a space is split
        // and joined again unchanged, but one with two spaces in a row would not survive.
        const size_t start = log.find_first_not_of(' ', at);
        if (start == std::string::npos)
            break;
        // For the last token find returns npos, and min turns that into the end of the log.
        const size_t end = std::min(log.find(' ', start), log.size());
        const std::string token = log.substr(start, end - start);
        if (token.rfind("raw:", 0) != 0)
            out += (out.empty() ? "" : " ") + token;
        at = end;
    }
    return out;
}

Bytes Filled(size_t n)
{
    Bytes b(n);
    // The pattern repeats every 26 bytes, not every 16, so a 16-byte piece that is lost or swapped
    // with its neighbour changes the content.
    for (size_t i = 0; i < n; ++i)
        b[i] = static_cast<unsigned char>('a' + i % 26);
    return b;
}

// Gives the same text as LogSink does for bodies over 32 bytes; shorter ones are logged literally,
// so callers must pick the form by size.
std::string SumText(const Bytes& body)
{
    unsigned sum = 0;
    for (unsigned char c : body)
        sum = sum * 31 + c;
    return "len=" + std::to_string(body.size()) + ",sum=" + std::to_string(sum);
}

Bytes WithBadTrailer(Bytes frame)
{
    frame[frame.size() - 1] = 0xFE;
    return frame;
}

struct Case {
    const char* name;
    Bytes plain;               // the plaintext byte stream
    // The sizes must add up to the whole encrypted stream; Feed checks this at the end.
    std::vector<size_t> reads; // sizes of successive reads; empty: one read of everything
    std::string expected;
};

// Makes one Receive call per read and expects that call to empty the queue, so a read must fit
// into a single call's share. The returned log includes whatever the sink already held, so a
// caller that feeds twice clears it in between.
std::string Feed(const Case& c, NetData& data, LogSink& sink)
{
    FakeSource source;
    const Bytes wire = Encrypt(c.plain);
    std::vector<size_t> reads = c.reads.empty() ? std::vector<size_t>{wire.size()} : c.reads;
    size_t at = 0;
    for (size_t i = 0; i < reads.size(); ++i) {
        if (i > 0)
            sink.log += " |";
        source.Queue(Bytes(wire.begin() + static_cast<long>(at), wire.begin() + static_cast<long>(at + reads[i])));
        at += reads[i];
        data.Receive(source, sink);
        EXPECT_TRUE(source.Empty());
    }
    EXPECT_EQ(at, wire.size());
    return sink.log;
}

} // namespace

TEST(NetReceive, EdgeCases)
{
    // The table shows a frame taking 11 bytes on top of the body, rounded up to a multiple of 16:
    // 5 bytes give 16, 6 give 32, 65509 give 65520 and 65510 give 65536.
    const Bytes big = Filled(65509);
    // In ev6 the first number is the fragment count times 65536 plus the index, so 196610 is count
    // 3, index 2. The second is 1 for a repeated or empty fragment and 2 for an index that is 0 or
    // too large. In ev7 the second number is the bytes dropped, from the bad frame to the end of
    // the buffer. A repeated fragment also spoils its set: fragment 3 follows, yet no packet comes
    // out. Object id and service kind are signed bytes, so 0x90 reads as 144 - 256 = -112.
    const Case cases[] = {
        {"empty body", Plain(7, {}), {}, "raw:16 pack:c7,o2,k3,f1,''"},
        {"5-byte body", Plain(7, Text("12345")), {}, "raw:16 pack:c7,o2,k3,f1,'12345'"},
        {"6-byte body", Plain(7, Text("123456")), {}, "raw:32 pack:c7,o2,k3,f1,'123456'"},
        {"largest body", Plain(0x183, big), {}, "raw:65520 pack:c387,o2,k3,f1," + SumText(big)},
        {"65510-byte body read as one frame", Plain(1, Filled(65510)), {},
         "raw:65536 pack:c1,o2,k3,f1," + SumText(Filled(65510))},
        {"two frames in one read", Concat({Plain(1, Text("first")), Plain(2, Text("second frame"))}), {},
         "raw:48 pack:c1,o2,k3,f1,'first' pack:c2,o2,k3,f1,'second frame'"},
        {"one frame in reads of 7, 20, 5", Plain(3, Text("split-body")), {7, 20, 5},
         " | raw:16 | raw:16 pack:c3,o2,k3,f1,'split-body'"},
        {"bad trailer drops all three buffered frames",
         Concat({WithBadTrailer(Plain(1, Text("a"))), Plain(2, Text("b")), Plain(3, Text("c"))}), {},
         "raw:48 ev7:0,48"},
        {"good frame, then bad trailer: the good one is delivered",
         Concat({Plain(1, Text("ok")), WithBadTrailer(Plain(2, Text("b"))), Plain(3, Text("c"))}), {},
         "raw:48 pack:c1,o2,k3,f1,'ok' ev7:0,32"},
        {"three fragments in order",
         Concat({Plain(0x101, Text("one-"), 3, 1, 5, 6, 9), Plain(0x999, Text("two-"), 3, 2, 0, 0, 0),
                 Plain(0x999, Text("three"), 3, 3, 0, 0, 0)}),
         {}, "raw:48 pack:c257,o5,k6,f9,'one-two-three'"},
        {"fragments over separate reads", Concat({Plain(5, Text("AB"), 2, 1), Plain(5, Text("CD"), 2, 2)}), {16, 16},
         "raw:16 | raw:16 pack:c5,o2,k3,f1,'ABCD'"},
        {"repeated fragment 2", Concat({Plain(5, Text("A"), 3, 1), Plain(5, Text("B"), 3, 2), Plain(5, Text("B"), 3, 2),
                                        Plain(5, Text("C"), 3, 3)}),
         {}, "raw:64 ev6:196610,1"},
        {"index past the count", Concat({Plain(5, Text("A"), 2, 1), Plain(5, Text("B"), 2, 3)}), {},
         "raw:32 ev6:131075,2"},
        {"index past the open set's size", Concat({Plain(5, Text("A"), 2, 1), Plain(5, Text("B"), 3, 3)}), {},
         "raw:32 ev6:196611,2"},
        {"index 0", Plain(5, Text("A"), 2, 0), {}, "raw:16 ev6:131072,2"},
        {"fragment with empty body", Plain(5, {}, 2, 1), {}, "raw:16 ev6:131073,1"},
        {"index 1 restarts the set",
         Concat({Plain(5, Text("old1"), 3, 1), Plain(5, Text("old2"), 3, 2), Plain(6, Text("N1"), 3, 1),
                 Plain(6, Text("N2"), 3, 2), Plain(6, Text("N3"), 3, 3)}),
         {}, "raw:80 pack:c6,o2,k3,f1,'N1N2N3'"},
        {"fragment count 0 dropped", Concat({Plain(5, Text("gone"), 0, 1), Plain(6, Text("kept"))}), {},
         "raw:32 pack:c6,o2,k3,f1,'kept'"},
        {"object id byte 0x90", Plain(5, Text("x"), 1, 1, 0x90, 0x85), {}, "raw:16 pack:c5,o-112,k-123,f1,'x'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NetData data(kKey);
        LogSink sink;
        EXPECT_EQ(Feed(c, data, sink), c.expected);
        EXPECT_EQ(sink.raw, c.plain); // every byte decrypted exactly once, in order
        EXPECT_EQ(data.ReceiveLength(), 0);
        EXPECT_EQ(data.DecryptedCount(), 0);

        // Without a raw-data listener bodies are decrypted straight into
        // their packs: the same packets and problems, no raw-data events.
        NetData direct(kKey);
        LogSink quiet;
        quiet.wantsRaw = false;
        // The "|" marks stay in both logs, so this also checks that each packet arrives in the
        // same call as with a listener.
        EXPECT_EQ(WithoutRaw(Feed(c, direct, quiet)), WithoutRaw(c.expected));
        EXPECT_TRUE(quiet.raw.empty());
        EXPECT_EQ(direct.ReceiveLength(), 0);
        EXPECT_EQ(direct.DecryptedCount(), 0);
    }
}

TEST(NetReceive, ListenerComingAndGoingMidStream)
{
    // Frames cut at odd places while the raw-data listener switches on and
    // off between reads: each packet arrives once and whole.
    Bytes plain;
    std::string expected;
    for (int i = 0; i < 12; ++i) {
        // Sizes run from 3 to 410 bytes in steps of 37, so frame lengths vary. Every fourth item
        // is a two-fragment set, which can be left open while the listener changes.
        const Bytes body = Filled(static_cast<size_t>(37 * i + 3));
        const Bytes frame = i % 4 == 3 ? Concat({Plain(9, Text("frag-A"), 2, 1), Plain(9, body, 2, 2)})
                                       : Plain(100 + i, body);
        plain.insert(plain.end(), frame.begin(), frame.end());
        Bytes delivered = body;
        if (i % 4 == 3)
            delivered = Concat({Text("frag-A"), body});
        expected += std::string(expected.empty() ? "" : " ") + "pack:c" + std::to_string(i % 4 == 3 ? 9 : 100 + i) +
                    ",o2,k3,f1," +
                    (delivered.size() <= 32 ? "'" + std::string(delivered.begin(), delivered.end()) + "'"
                                            : SumText(delivered));
    }
    for (int startListening : {0, 1}) {
        SCOPED_TRACE(startListening);
        const Bytes wire = Encrypt(plain);
        NetData data(kKey);
        LogSink sink;
        FakeSource source;
        size_t at = 0;
        for (int call = 0; at < wire.size(); ++call) {
            // The remainder is taken before 5 is added, so reads are 5, 28, 51, 74, 97, 23 and so
            // on, between 5 and 101 bytes, and most end inside a 16-byte block.
            const size_t n = std::min(wire.size() - at, static_cast<size_t>(5 + call * 23 % 97));
            source.Queue(Bytes(wire.begin() + static_cast<long>(at), wire.begin() + static_cast<long>(at + n)));
            at += n;
            // The two passes use opposite patterns over the same cuts, so each read is handled
            // once with the listener and once without.
            sink.wantsRaw = (call + startListening) % 2 == 1;
            data.Receive(source, sink);
        }
        EXPECT_EQ(WithoutRaw(sink.log), expected);
        EXPECT_EQ(data.ReceiveLength(), 0);
    }
}

TEST(NetReceive, ResynchronisesAfterBadTrailerAndForgetsOpenSet)
{
    NetData data(kKey);
    LogSink sink;
    Feed({"", Concat({Plain(5, Text("A"), 2, 1), WithBadTrailer(Plain(1, Text("x")))}), {}, ""}, data, sink);
    // Unlike an overflow, a bad trailer also throws away the fragments collected so far.
    EXPECT_EQ(data.OpenFragmentSlots(), 0);
    sink.log.clear();
    // Fragment 2 alone now opens a new set instead of completing the old one.
    Feed({"", Concat({Plain(5, Text("B"), 2, 2), Plain(7, Text("next"))}), {}, ""}, data, sink);
    EXPECT_EQ(sink.log, "raw:32 pack:c7,o2,k3,f1,'next'");
}

TEST(NetReceive, OverflowDropsBufferButKeepsOpenSet)
{
    NetData data(kKey);
    data.SetReceiveLimit(64);
    LogSink sink;
    FakeSource source;
    // The frames take 16 and 224 bytes. The first read of 96 completes the small one and leaves 80
    // bytes of the large one, which is over the limit of 64 but not yet reported.
    const Bytes wire = Encrypt(Concat({Plain(5, Text("A"), 2, 1), Plain(6, Filled(200))}));
    source.Queue(Bytes(wire.begin(), wire.begin() + 96));
    data.Receive(source, sink);
    EXPECT_EQ(sink.log, "raw:96");
    EXPECT_EQ(data.ReceiveLength(), 80);
    // The limit is looked at before the next read: 80 buffered bytes are dropped.
    source.Queue(Bytes(wire.begin() + 96, wire.end()));
    data.Receive(source, sink);
    EXPECT_EQ(sink.log, "raw:96 ev5:0,80");
    EXPECT_EQ(data.ReceiveLength(), 0);
    EXPECT_EQ(data.DecryptedCount(), 0);
    // Two is the size of the open set, not the number of fragments received, which is one.
    EXPECT_EQ(data.OpenFragmentSlots(), 2);
    EXPECT_GE(data.ReceiveCapacity(), 96);
}

TEST(NetReceive, ReadFailureKeepsBufferedState)
{
    NetData data(kKey);
    LogSink sink;
    FakeSource source;
    const Bytes wire = Encrypt(Plain(1, Text("0123456789")));
    // The frame is 32 bytes long. Of these 20, the first 16 are decrypted and 4 wait for the rest
    // of their block.
    source.Queue(Bytes(wire.begin(), wire.begin() + 20));
    data.Receive(source, sink);
    // A read result of 0 or -1 is passed on as the second number of ev9, and the buffer stays as
    // it was.
    source.QueueFailure(0);
    data.Receive(source, sink);
    source.QueueFailure(-1);
    data.Receive(source, sink);
    EXPECT_EQ(sink.log, "raw:16 ev9:0,0 ev9:0,-1");
    EXPECT_EQ(data.ReceiveLength(), 20);
    source.Queue(Bytes(wire.begin() + 20, wire.end()));
    data.Receive(source, sink);
    // The 4 kept bytes and the last 12 make up the second block. A single raw:16 here shows that
    // the first block was not decrypted again.
    EXPECT_EQ(sink.log, "raw:16 ev9:0,0 ev9:0,-1 raw:16 pack:c1,o2,k3,f1,'0123456789'");
}

TEST(NetReceive, ConsumeStopsAtZero)
{
    NetData data(kKey);
    LogSink sink;
    FakeSource source;
    const Bytes wire = Encrypt(Plain(1, Filled(30)));
    // The frame needs 48 bytes, so 40 leave it incomplete and nothing is cut from the buffer: 32
    // bytes are decrypted and 8 are not.
    source.Queue(Bytes(wire.begin(), wire.begin() + 40));
    data.Receive(source, sink);
    ASSERT_EQ(data.ReceiveLength(), 40);
    ASSERT_EQ(data.DecryptedCount(), 32);
    // Takes away the 32 decrypted bytes and 4 encrypted ones. The decrypted count would be 32 - 36
    // = -4 and must stop at 0, while the last 4 wire bytes move to the front still encrypted.
    data.Consume(36);
    EXPECT_EQ(data.ReceiveLength(), 4);
    EXPECT_EQ(data.DecryptedCount(), 0);
    EXPECT_EQ(Bytes(data.ReceiveBuffer(), data.ReceiveBuffer() + 4), Bytes(wire.begin() + 36, wire.begin() + 40));
    data.Consume(100);
    EXPECT_EQ(data.ReceiveLength(), 0);
}

TEST(NetReceive, OneCallReadsAtMostItsShareAndTheRestFollowsIntact)
{
    // A peer that keeps the socket full must not keep one call going: each
    // call stops after its share and the next readable event goes on.
    NetData data(kKey);
    LogSink sink;
    FakeSource source;
    const Bytes body = Filled(32000);
    Bytes plain;
    for (int i = 0; i < 20; ++i) {
        const Bytes frame = Plain(100 + i, body);
        plain.insert(plain.end(), frame.begin(), frame.end());
        source.Queue(Encrypt(frame)); // one read each
    }
    // With more than two shares queued, at least three calls are needed, which the check on calls
    // relies on.
    ASSERT_GT(plain.size(), 2u * kReceiveBytesPerCall);
    data.Receive(source, sink);
    EXPECT_FALSE(source.Empty());
    EXPECT_LE(sink.raw.size(), static_cast<size_t>(kReceiveBytesPerCall));
    EXPECT_GT(sink.raw.size(), 0u);
    int calls = 1;
    // The cap of 100 turns a Receive that makes no progress into a failed check instead of an
    // endless loop.
    while (!source.Empty() && calls < 100) {
        data.Receive(source, sink);
        ++calls;
    }
    EXPECT_GE(calls, 3);
    EXPECT_EQ(sink.raw, plain);
    std::string expected;
    for (int i = 0; i < 20; ++i)
        expected += " pack:c" + std::to_string(100 + i) + ",o2,k3,f1," + SumText(body);
    std::string packs;
    // Long bodies are logged as sums without spaces, so an entry ends at the next space. For the
    // last one find returns npos, and substr clips the oversized length.
    for (size_t at = sink.log.find("pack:"); at != std::string::npos; at = sink.log.find("pack:", at + 1))
        packs += " " + sink.log.substr(at, sink.log.find(' ', at) - at);
    EXPECT_EQ(packs, expected);
    EXPECT_EQ(data.ReceiveLength(), 0);
}

TEST(NetReceive, ReceiverResettingTheStreamMidReadDropsTheRestOfIt)
{
    // A receiver on the socket thread may start a new stream from inside a
    // packet event: nothing of the old read may be cut after that. The
    // first frame is small or larger than one cipher call takes at once.
    const Bytes big = Filled(5000);
    for (const Bytes& first : {Text("first"), big}) {
        for (bool wantsRaw : {true, false}) {
            SCOPED_TRACE(std::to_string(first.size()) + (wantsRaw ? " raw" : " direct"));
            NetData data(kKey);
            struct ResettingSink : LogSink {
                NetData* data = nullptr;
                void OnReceiveEvent(int event, intptr_t a, intptr_t b) override
                {
                    LogSink::OnReceiveEvent(event, a, b);
                    // The base class logs the packet first, so "reset" follows it in the text.
                    // Searching for that word limits the reset to the first packet; otherwise the
                    // packet of the new stream would trigger another.
                    if (event == NetEvent::Packet && log.find("reset") == std::string::npos) {
                        data->ResetReceive();
                        log += " reset";
                    }
                }
            } sink;
            sink.data = &data;
            sink.wantsRaw = wantsRaw;
            FakeSource source;
            // All three frames arrive in one read, so "stale" and "old" are already taken from the
            // socket when the reset happens and must still never appear.
            source.Queue(Encrypt(Concat({Plain(1, first), Plain(2, Text("stale")), Plain(3, Text("old"))})));
            data.Receive(source, sink);
            EXPECT_EQ(data.ReceiveLength(), 0);
            EXPECT_EQ(data.DecryptedCount(), 0);
            source.Queue(Encrypt(Plain(4, Text("new stream"))));
            data.Receive(source, sink);
            const std::string firstText = first.size() <= 32 ? "'first'" : SumText(first);
            EXPECT_EQ(WithoutRaw(sink.log), "pack:c1,o2,k3,f1," + firstText + " reset pack:c4,o2,k3,f1,'new stream'");
        }
    }
}

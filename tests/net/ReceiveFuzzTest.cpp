// Random frame streams cut into random reads, with and without the raw-data
// listener, against the packets they were built from.
#include "FrameTestSupport.h"

#include "common/NetPack.h"

#include <gtest/gtest.h>

#include <random>

using namespace nettest;

namespace {

// Checks NetData's receive path against random streams: frames are built in plain form, encrypted,
// cut into random reads, queued on a fake socket and pushed through Receive until the queue is
// empty. The sinks record a command and body per packet, so the first two tests can compare the
// result with the list kept while building. Raw-data listening is off, on, or switched at random
// between reads, and the packets must not depend on it. The last test damages one frame, replays
// the same reads in all three modes and compares the logs with each other.
struct Packet {
    int command;
    Bytes body;
    bool operator==(const Packet&) const = default;
};

struct Sink : NetReceiveSink {
    // For a packet event the first argument is a pointer to the pack. The body is copied out at
    // once, so the later comparison does not depend on how long the pack lives. Raw-data events
    // are ignored; anything else counts as an error.
    void OnReceiveEvent(int event, intptr_t a, intptr_t) override
    {
        if (event == NetEvent::Packet) {
            const auto* p = reinterpret_cast<const NET_PACK*>(a);
            got.push_back({p->command, Bytes(p->Data(), p->Data() + p->Length())});
            // got grows by one per packet, so the equality holds once and the reset fires once.
            // Packets delivered after it are still recorded, which is how the test would notice
            // them.
            if (resetAt >= 0 && static_cast<int>(got.size()) == resetAt) {
                data->ResetReceive();
                resetDone = true;
            }
        } else if (event != NetEvent::RawData) {
            ++errors;
        }
    }
    bool WantsRawData() const override { return raw; }
    std::vector<Packet> got;
    int errors = 0;
    bool raw = false;
    // -1 switches the reset off; 1 means during delivery of the first packet.
    int resetAt = -1;
    bool resetDone = false;
    NetData* data = nullptr;
};

} // namespace

TEST(NetReceiveFuzz, RandomStreamsAndReads)
{
    std::mt19937 rng(777);
    // The standard fixes the output of mt19937 but not that of its distributions, so taking a
    // remainder keeps a failing round repeatable with other standard libraries. n must be above
    // zero.
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    for (int round = 0; round < 3000; ++round) {
        Bytes plain;
        std::vector<Packet> expected;
        const int items = 1 + pick(8);
        for (int i = 0; i < items; ++i) {
            const int kind = pick(10);
            const int cmd = 100 + i;
            auto body = [&]() {
                const int r = pick(10);
                // Half the bodies are under 60 bytes, three in ten have 200 to 5199, and the rest
                // go up to 65999, so small frames can share a read while large ones span several.
                const int len = r < 5 ? pick(60) : r < 8 ? 200 + pick(5000) : pick(66000);
                Bytes b(static_cast<size_t>(len));
                for (auto& c : b)
                    c = static_cast<unsigned char>(rng());
                return b;
            };
            if (kind < 7) {
                Bytes b = body();
                if (b.size() > 65535)
                    b.resize(65535);
                const Bytes f = Plain(cmd, b);
                plain.insert(plain.end(), f.begin(), f.end());
                expected.push_back({cmd, b});
            } else if (kind < 9) {
                const int count = 2 + pick(3);
                Bytes all;
                // Only fragment 1 carries cmd, the others carry 9. The expected packet has cmd, so
                // the command must come from the first fragment.
                for (int k = 1; k <= count; ++k) {
                    Bytes b = body();
                    // An empty fragment is reported as a problem event, which would fail the error
                    // count, so it gets one byte.
                    if (b.empty())
                        b.push_back(1);
                    if (b.size() > 65509)
                        b.resize(65509);
                    const Bytes f = Plain(k == 1 ? cmd : 9, b, count, k);
                    plain.insert(plain.end(), f.begin(), f.end());
                    all.insert(all.end(), b.begin(), b.end());
                }
                expected.push_back({cmd, all});
            } else {
                // A frame with fragment count 0 must vanish silently: nothing is added to
                // expected, and a problem event for it would raise errors.
                const Bytes f = Plain(cmd, Text("dropped"), 0, 1);
                plain.insert(plain.end(), f.begin(), f.end());
            }
        }
        const Bytes wire = Encrypt(plain);
        const int mode = round % 3; // 0 direct, 1 raw, 2 mixed
        NetData data(kKey);
        Sink sink;
        sink.data = &data;
        FakeSource source;
        size_t at = 0;
        for (int call = 0; at < wire.size(); ++call) {
            const int r = pick(4);
            // The four choices give 1 to 40 bytes, 1 to 5000, multiples of 16 up to 4800, and 1 to
            // 70000, so reads can end on a frame boundary or inside a frame.
            size_t n = r == 0 ? 1 + pick(40) : r == 1 ? 1 + pick(5000) : r == 2 ? 16 * (1 + pick(300)) : 1 + pick(70000);
            n = std::min(n, wire.size() - at);
            source.Queue(Bytes(wire.begin() + static_cast<long>(at), wire.begin() + static_cast<long>(at + n)));
            at += n;
            sink.raw = mode == 1 || (mode == 2 && pick(2) == 0);
            while (!source.Empty())
                data.Receive(source, sink);
        }
        ASSERT_EQ(sink.errors, 0) << round;
        ASSERT_EQ(sink.got.size(), expected.size()) << round;
        for (size_t i = 0; i < expected.size(); ++i)
            ASSERT_TRUE(sink.got[i] == expected[i]) << round << " packet " << i;
        ASSERT_EQ(data.ReceiveLength(), 0) << round;
        ASSERT_EQ(data.DecryptedCount(), 0) << round;
    }
}

TEST(NetReceiveFuzz, ResetFromInsideAPacketDropsTheRestOfThatRead)
{
    std::mt19937 rng(4242);
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    for (int round = 0; round < 3000; ++round) {
        auto stream = [&](int first, std::vector<Packet>* packets) {
            Bytes plain;
            // The limit is drawn again on each pass. It is at least 1, so the first frame is
            // always built, and at most 6, so there are never more than six. The choice of resetAt
            // relies on the list not being empty.
            for (int i = 0; i < 1 + pick(6); ++i) {
                Bytes b(static_cast<size_t>(pick(3) == 0 ? pick(6000) : pick(80)));
                for (auto& c : b)
                    c = static_cast<unsigned char>(rng());
                const Bytes f = Plain(first + i, b);
                plain.insert(plain.end(), f.begin(), f.end());
                packets->push_back({first + i, b});
            }
            return Encrypt(plain);
        };
        std::vector<Packet> oldPackets, newPackets;
        const Bytes oldWire = stream(100, &oldPackets);
        const Bytes newWire = stream(500, &newPackets);
        NetData data(kKey);
        Sink sink;
        sink.data = &data;
        // Lies between 1 and the number of old packets, so the reset is due by the last old frame
        // at the latest.
        sink.resetAt = 1 + pick(static_cast<int>(oldPackets.size()));
        const int mode = round % 3;
        FakeSource source;
        size_t at = 0;
        size_t deliveredBeforeReset = 0;
        // Feeding stops with the read that triggered the reset; whatever is left of oldWire is
        // never queued, so the new stream starts at its own first byte.
        while (at < oldWire.size() && !sink.resetDone) {
            const size_t n = std::min(oldWire.size() - at, static_cast<size_t>(pick(2) ? 1 + pick(9000) : 16 * (1 + pick(40))));
            source.Queue(Bytes(oldWire.begin() + static_cast<long>(at), oldWire.begin() + static_cast<long>(at + n)));
            at += n;
            sink.raw = mode == 1 || (mode == 2 && pick(2) == 0);
            while (!source.Empty())
                data.Receive(source, sink);
        }
        ASSERT_TRUE(sink.resetDone) << round;
        deliveredBeforeReset = sink.got.size();
        ASSERT_EQ(deliveredBeforeReset, static_cast<size_t>(sink.resetAt)) << round << ": packets cut after the reset";
        ASSERT_EQ(data.ReceiveLength(), 0) << round;
        ASSERT_EQ(data.DecryptedCount(), 0) << round;
        at = 0;
        while (at < newWire.size()) {
            const size_t n = std::min(newWire.size() - at, static_cast<size_t>(1 + pick(9000)));
            source.Queue(Bytes(newWire.begin() + static_cast<long>(at), newWire.begin() + static_cast<long>(at + n)));
            at += n;
            sink.raw = mode == 1 || (mode == 2 && pick(2) == 0);
            while (!source.Empty())
                data.Receive(source, sink);
        }
        ASSERT_EQ(sink.errors, 0) << round;
        ASSERT_EQ(sink.got.size(), deliveredBeforeReset + newPackets.size()) << round;
        for (size_t i = 0; i < deliveredBeforeReset; ++i)
            ASSERT_TRUE(sink.got[i] == oldPackets[i]) << round;
        for (size_t i = 0; i < newPackets.size(); ++i)
            ASSERT_TRUE(sink.got[deliveredBeforeReset + i] == newPackets[i]) << round << " new " << i;
    }
}

TEST(NetReceiveFuzz, BadTrailerGivesTheSameEventsWithAndWithoutListener)
{
    struct EventLog : NetReceiveSink {
        void OnReceiveEvent(int event, intptr_t a, intptr_t b) override
        {
            // Raw-data events depend on the mode, so they must stay out of logs that are compared
            // across modes.
            if (event == NetEvent::RawData)
                return;
            if (event == NetEvent::Packet) {
                const auto* p = reinterpret_cast<const NET_PACK*>(a);
                log.push_back({p->command, Bytes(p->Data(), p->Data() + p->Length())});
            } else {
                // A problem is stored as a packet with a negated event number, which cannot clash
                // with the commands from 100 up. Its body is the low three bytes of b, so 48
                // becomes 48, 0, 0.
                log.push_back({-event, Bytes{static_cast<unsigned char>(b), static_cast<unsigned char>(b >> 8),
                                             static_cast<unsigned char>(b >> 16)}});
            }
        }
        bool WantsRawData() const override { return raw; }
        std::vector<Packet> log;
        bool raw = false;
    };
    std::mt19937 rng(99);
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    for (int round = 0; round < 2000; ++round) {
        Bytes plain;
        const int n = 1 + pick(6);
        const int bad = pick(n);
        for (int i = 0; i < n; ++i) {
            Bytes b(static_cast<size_t>(pick(3) == 0 ? pick(6000) : pick(60)));
            for (auto& c : b)
                c = static_cast<unsigned char>(rng());
            const int count = pick(5) == 0 ? 2 : 1;
            // With count 2, even i gives fragment 1 and odd i gives fragment 2, so two neighbours
            // form a set only if both drew 2. An empty fragment is avoided because it would raise
            // a problem of its own.
            Bytes f = Plain(100 + i, b.empty() && count == 2 ? Bytes{1} : b, count, 1 + (i % count));
            // Flipping a bit in one of the last two bytes always changes the trailer, whatever
            // value it held.
            if (i == bad)
                f[f.size() - 1 - static_cast<size_t>(pick(2))] ^= 0x10;
            plain.insert(plain.end(), f.begin(), f.end());
        }
        const Bytes wire = Encrypt(plain);
        // The cuts are drawn once and shared by the three modes, because the byte count in a
        // problem event depends on how much was buffered when it was found.
        std::vector<size_t> cuts;
        for (size_t at = 0; at < wire.size();) {
            const size_t k = std::min(wire.size() - at, static_cast<size_t>(pick(2) ? 1 + pick(7000) : 16 * (1 + pick(20))));
            cuts.push_back(k);
            at += k;
        }
        std::vector<Packet> logs[3];
        for (int mode = 0; mode < 3; ++mode) {
            NetData data(kKey);
            EventLog sink;
            FakeSource source;
            size_t at = 0;
            std::mt19937 modeRng(static_cast<unsigned>(round));
            for (size_t k : cuts) {
                source.Queue(Bytes(wire.begin() + static_cast<long>(at), wire.begin() + static_cast<long>(at + k)));
                at += k;
                sink.raw = mode == 1 || (mode == 2 && modeRng() % 2 == 0);
                while (!source.Empty())
                    data.Receive(source, sink);
            }
            logs[mode] = sink.log;
        }
        // No fixed result is expected after the damage, only agreement; the run that always
        // listens is the reference for the other two.
        ASSERT_TRUE(logs[0] == logs[1]) << round;
        ASSERT_TRUE(logs[2] == logs[1]) << round;
    }
}

// Answers travel as one frame or as a fragment set that the client's own
// receive routine joins back into the packet.
#include "FrameWriter.h"

#include "common/NetPack.h"
#include "net/AesContext.h"
#include "net/NetData.h"

#include <gtest/gtest.h>

namespace {

using namespace exsim;

// Encodes packets into encrypted frames, checks the frame headers after decrypting them, and feeds
// the same bytes to the client's NetData to see whether the original packet comes out. The sender,
// the receiver and Headers share this one key, without which neither check could read the frames.
// OneRead supplies the bytes and Collect records what the receiver reports. The second test covers
// the two ways this can go wrong: too many fragments and a spoiled trailer.
const FrameKey kKey = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

// Hands the whole byte string out in one read.
class OneRead : public NetByteSource {
public:
    explicit OneRead(std::vector<unsigned char> b) : bytes_(std::move(b)) {}
    int GetPendingBytes() override { return static_cast<int>(bytes_.size() - pos_); }
    int ReadBytes(unsigned char* out, int len) override
    {
        // Clamped to what is left, so a read at the end returns 0 instead of running past the
        // buffer.
        const size_t n = std::min(bytes_.size() - pos_, static_cast<size_t>(len));
        std::copy(bytes_.begin() + static_cast<long>(pos_), bytes_.begin() + static_cast<long>(pos_ + n), out);
        pos_ += n;
        return static_cast<int>(n);
    }

private:
    std::vector<unsigned char> bytes_;
    size_t pos_ = 0;
};

// Sorts receiver events into packets and problems. For a Packet event the first argument is a
// NET_PACK pointer carried as an integer; its body is copied, so the results do not depend on the
// pack after the callback. RawData is ignored, and any other event counts as a problem. packs and
// objectIds grow together and share an index.
struct Collect : NetReceiveSink {
    void OnReceiveEvent(int event, intptr_t a, intptr_t) override
    {
        if (event == NetEvent::Packet) {
            const auto& p = *reinterpret_cast<const NET_PACK*>(a);
            packs.emplace_back(p.command, std::string(reinterpret_cast<const char*>(p.Data()), p.Length()));
            objectIds.push_back(p.objectId);
        } else if (event != NetEvent::RawData) {
            problems.push_back(event);
        }
    }
    std::vector<std::pair<int, std::string>> packs;
    std::vector<int> objectIds;
    std::vector<int> problems;
};

// Plaintext headers of the frames: (body length, count, index, command).
std::vector<std::array<int, 4>> Headers(std::vector<unsigned char> bytes)
{
    // The vector came in by value, so decrypting in place leaves the caller's encrypted bytes
    // intact for the receiver.
    AesContext aes;
    aes.SetKey(AesContext::Decrypt, kKey.data());
    aes.Crypt(bytes.data(), bytes.data(), bytes.size());
    std::vector<std::array<int, 4>> out;
    for (size_t at = 0; at + 16 <= bytes.size();) {
        // Two-byte fields have the low byte first: a length of 65509 is stored as E5 FF, and
        // command 263 as 07 01.
        const int len = bytes[at + 3] | bytes[at + 4] << 8;
        out.push_back({len, bytes[at + 5], bytes[at + 6], bytes[at + 7] | bytes[at + 8] << 8});
        const size_t size = static_cast<size_t>(FrameSize(len));
        EXPECT_EQ(bytes[at + size - 2], 0xFF);
        EXPECT_EQ(bytes[at + size - 1], 0xFF);
        at += size;
    }
    return out;
}

// Test body whose bytes do not simply repeat every 256: byte 0 is 0, while byte 256 is 1792 + 1,
// which is 1 after the cast. Fragments joined in the wrong order therefore change the result.
std::string Body(size_t n)
{
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i)
        s[i] = static_cast<char>(i * 7 + i / 251);
    return s;
}

TEST(FrameWriter, SplitsAboveTheLimitAndTheClientJoinsTheSet)
{
    struct Case {
        size_t body;
        int limit;
        std::vector<int> lengths;
    };
    // Edges of the split: an empty body still takes one frame, one byte over the limit adds a
    // frame of length 1, an exact multiple adds no empty frame, and 255 fragments is the most
    // allowed.
    const Case cases[] = {
        {0, 65509, {0}},
        {65509, 65509, {65509}},
        {65510, 65509, {65509, 1}},
        {3 * 65509 + 7, 65509, {65509, 65509, 65509, 7}},
        {1000, 100, {100, 100, 100, 100, 100, 100, 100, 100, 100, 100}},
        {255 * 10, 10, std::vector<int>(255, 10)},
    };
    NetData sender(kKey);
    std::vector<unsigned char> reused; // as a connection reuses its last answer's storage
    // The order of the cases matters: the 196534-byte body comes before the 1000-byte one, so the
    // reused buffer has to shrink.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        Packet p;
        p.objectId = kObjectSession;
        p.command = 263;
        p.body = Body(c.body);
        int frames = 0;
        const auto bytes = EncodeAnswerFrames(sender, p, c.limit, {}, &frames);
        ASSERT_EQ(frames, static_cast<int>(c.lengths.size()));
        // Comparing the two results relies on one sender encoding the same packet to the same
        // bytes each time.
        EXPECT_EQ(EncodeAnswerFramesInto(sender, p, c.limit, {}, &reused), frames);
        EXPECT_EQ(reused, bytes); // nothing left over from a larger answer before
        const auto headers = Headers(bytes);
        ASSERT_EQ(headers.size(), c.lengths.size());
        for (size_t k = 0; k < headers.size(); ++k) {
            EXPECT_EQ(headers[k][0], c.lengths[k]);
            EXPECT_EQ(headers[k][1], frames);
            // Fragment indexes count from 1, so the last one equals the frame count.
            EXPECT_EQ(headers[k][2], static_cast<int>(k + 1));
            EXPECT_EQ(headers[k][3], 263);
        }
        // A new receiver for each case, so no half-joined set carries over.
        NetData receiver(kKey);
        OneRead source(bytes);
        Collect sink;
        receiver.Receive(source, sink);
        ASSERT_EQ(sink.packs.size(), 1u);
        EXPECT_EQ(sink.packs[0].first, 263);
        EXPECT_EQ(sink.packs[0].second, p.body);
        EXPECT_EQ(sink.objectIds[0], kObjectSession);
        EXPECT_TRUE(sink.problems.empty());
    }
}

TEST(FrameWriter, RefusesMoreThan255FragmentsAndCanSpoilTheTrailer)
{
    NetData sender(kKey);
    Packet p;
    // At 10 bytes a fragment this needs 257 frames, over the limit of 255.
    p.body = Body(2561);
    // Starts at -1 to show that a refusal really writes 0.
    int frames = -1;
    EXPECT_TRUE(EncodeAnswerFrames(sender, p, 10, {}, &frames).empty());
    EXPECT_EQ(frames, 0);
    // Filled beforehand to show that a refusal also clears the caller's buffer.
    std::vector<unsigned char> reused(100, 1);
    EXPECT_EQ(EncodeAnswerFramesInto(sender, p, 10, {}, &reused), 0);
    EXPECT_TRUE(reused.empty());

    // A spoiled trailer makes the client drop the frame and everything
    // buffered behind it: of good, spoiled, good only the first arrives.
    p.body = Body(40);
    const auto good = EncodeAnswerFrames(sender, p, 65509, {}, &frames);
    FrameFaults bad;
    bad.corruptTrailer = true;
    const auto spoiled = EncodeAnswerFrames(sender, p, 65509, bad, &frames);
    auto all = good;
    all.insert(all.end(), spoiled.begin(), spoiled.end());
    all.insert(all.end(), good.begin(), good.end());
    NetData receiver(kKey);
    OneRead source(all);
    Collect sink;
    receiver.Receive(source, sink);
    EXPECT_EQ(sink.packs.size(), 1u);
    // One error for the whole loss: the good frame discarded behind the spoiled one is not
    // reported separately.
    EXPECT_EQ(sink.problems, std::vector<int>{NetEvent::FrameError});
}

} // namespace

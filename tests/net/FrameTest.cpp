/*
 * Pins the byte layout of enciphered frames, and how a long body is cut into fragments. Packs come
 * from MakeRaw and go through NetData or EncodeFragmentSet; most results are then deciphered with
 * a separate AesContext under the same key, so the plaintext can be compared byte by byte without
 * the receive routine. One fixed ciphertext checks the encoder without relying on deciphering at
 * all.
 */
#include "FrameTestSupport.h"

#include "common/NetPack.h"
#include "net/FragmentSet.h"

#include <gtest/gtest.h>

using namespace nettest;

namespace {

Bytes Hex(const std::string& hex)
{
    Bytes out;
    // Takes two digits per byte; an odd last digit is dropped.
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(static_cast<unsigned char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return out;
}

const FrameKey kCountingKey = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};

std::unique_ptr<NET_PACK> MakeRaw(int command, const Bytes& body, int objectId = 2, int serviceKind = 5,
                                  uint8_t flag = 0)
{
    auto p = std::make_unique<NET_PACK>();
    p->command = command;
    p->objectId = objectId;
    p->serviceKind = serviceKind;
    p->flag = flag;
    p->SetData(body.data(), static_cast<unsigned>(body.size()));
    return p;
}

} // namespace

TEST(AesContext, KnownAnswerBothWaysInPlaceAndPartialBlockUntouched)
{
    AesContext enc;
    AesContext dec;
    ASSERT_EQ(enc.SetKey(0, kCountingKey.data()), 1);
    ASSERT_EQ(dec.SetKey(7, kCountingKey.data()), 1); // any non-zero mode decrypts
    // One whole block and three bytes more: only whole blocks are enciphered, so the tail must
    // come back as it was.
    Bytes block = Hex("00112233445566778899aabbccddeeff" "a1a2a3");
    ASSERT_TRUE(enc.Crypt(block.data(), block.data(), block.size()));
    EXPECT_EQ(block, Hex("69c4e0d86a7b0430d8cdb78070b4c55a" "a1a2a3"));
    // Filled with 0xEE so that bytes Crypt does not write can be told from copied ones.
    Bytes out(block.size(), 0xEE);
    ASSERT_TRUE(dec.Crypt(block.data(), out.data(), block.size()));
    EXPECT_EQ(out, Hex("00112233445566778899aabbccddeeff" "eeeeee"));

    // Fewer than 16 bytes: nothing happens.
    Bytes shortInput = Hex("0011223344");
    // Too little input still counts as success; only the missing key below gives false.
    ASSERT_TRUE(enc.Crypt(shortInput.data(), shortInput.data(), shortInput.size()));
    EXPECT_EQ(shortInput, Hex("0011223344"));

    AesContext unkeyed;
    EXPECT_FALSE(unkeyed.Crypt(block.data(), block.data(), 16));
}

TEST(NetData, EncodedFrameMatchesHandWrittenCiphertext)
{
    // flag 2, object id 3, service kind 5, L = 7, count 1, index 1, command 0x0104,
    // "ABCDEFG", fourteen zero bytes, trailer: enciphered under key 00..0f.
    NetData data(kCountingKey);
    const auto pack = MakeRaw(0x0104, Text("ABCDEFG"), 3, 5, 2);
    const Bytes frame = data.EncodeFrame(pack.get());
    EXPECT_EQ(frame, Hex("3d5776a167b99c9f5c4b4e905c620684"
                         "6a36aad978af5e3163cc18e891fd8ed4"));
}

TEST(NetData, FrameSizesLayoutAndRefusals)
{
    NetData data(kKey);
    AesContext dec;
    dec.SetKey(1, kKey.data());
    struct Case {
        int bodyLength;
        size_t frameSize; // 0: refused
    } cases[] = {{0, 16}, {5, 16}, {6, 32}, {21, 32}, {22, 48}, {65509, 65520}, {65510, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bodyLength);
        Bytes body(static_cast<size_t>(c.bodyLength));
        for (size_t i = 0; i < body.size(); ++i)
            body[i] = static_cast<unsigned char>(i * 7 + 1);
        // Values chosen to show narrowing to one byte: -112 is stored as 0x90, and 0x105 keeps
        // only 0x05.
        const auto pack = MakeRaw(0xBEEF, body, -112, 0x105, 0x80);
        Bytes frame = data.EncodeFrame(pack.get());
        ASSERT_EQ(frame.size(), c.frameSize);
        if (c.frameSize == 0)
            continue;
        dec.Crypt(frame.data(), frame.data(), frame.size());
        // Length and command go low byte first: 65509 is 0xFFE5, stored as E5 FF.
        const Bytes header = {0x80, 0x90, 0x05, static_cast<unsigned char>(c.bodyLength & 0xFF),
                              static_cast<unsigned char>(c.bodyLength >> 8), 1, 1, 0xEF, 0xBE};
        EXPECT_EQ(Bytes(frame.begin(), frame.begin() + 9), header);
        EXPECT_EQ(Bytes(frame.begin() + 9, frame.begin() + 9 + c.bodyLength), body);
        // The gap between body and trailer must be zero. It is 5 bytes for an empty body and none
        // for a body of 5.
        for (size_t i = 9 + body.size(); i < frame.size() - 2; ++i)
            ASSERT_EQ(frame[i], 0) << i;
        EXPECT_EQ(frame[frame.size() - 2], 0xFF);
        EXPECT_EQ(frame[frame.size() - 1], 0xFF);
    }
    EXPECT_TRUE(data.EncodeFrame(nullptr).empty());
    // A pack built from named fields is refused with an empty result, just as a null pack is.
    NET_PACK_PARSE named;
    named.AddField("a", "1");
    EXPECT_TRUE(data.EncodeFrame(&named).empty());
}

TEST(NetData, MakePackReadsSignedIdsAndBody)
{
    // The last three arguments are object id, service kind and flag. The two ids are read back as
    // signed bytes, so 0x90 becomes -112 and 0xFF becomes -1, while the flag stays unsigned.
    const Bytes plain = Plain(0x1234, Text("xyz"), 1, 1, 0x90, 0xFF, 0xAB);
    auto pack = NetData::MakePack(plain.data(), 3);
    EXPECT_EQ(pack->objectId, -112);
    EXPECT_EQ(pack->serviceKind, -1);
    EXPECT_EQ(pack->flag, 0xAB);
    EXPECT_EQ(pack->command, 0x1234);
    EXPECT_EQ(Bytes(pack->Data(), pack->Data() + pack->Length()), Text("xyz"));
    EXPECT_EQ(NetData::MakePack(plain.data(), 0)->Length(), 0u);
    // A negative length is taken as an empty body.
    EXPECT_EQ(NetData::MakePack(plain.data(), -4)->Length(), 0u);
}

TEST(FragmentSet, CutsIntoNumberedFragmentsAndRefusesMoreThan255)
{
    NetData data(kKey);
    AesContext dec;
    dec.SetKey(1, kKey.data());
    const auto pack = MakeRaw(0x183, Text("0123456789abcdefghij"), 2, 5, 0);

    // 20 bytes in pieces of at most 8 give 8, 8 and 4. Byte 5 of each frame holds the count and
    // byte 6 the index, which starts at 1; the command is repeated in every fragment.
    auto frames = EncodeFragmentSet(data, *pack, 8);
    ASSERT_EQ(frames.size(), 3u);
    Bytes joined;
    for (size_t i = 0; i < frames.size(); ++i) {
        Bytes f = frames[i];
        dec.Crypt(f.data(), f.data(), f.size());
        const int length = f[3] | (f[4] << 8);
        EXPECT_EQ(length, i < 2 ? 8 : 4);
        EXPECT_EQ(f[5], 3);
        EXPECT_EQ(f[6], i + 1);
        EXPECT_EQ(f[7] | (f[8] << 8), 0x183);
        joined.insert(joined.end(), f.begin() + 9, f.begin() + 9 + length);
    }
    EXPECT_EQ(joined, Text("0123456789abcdefghij"));

    // Fits one piece: an ordinary frame, the same as the client's.
    auto single = EncodeFragmentSet(data, *pack, 20);
    ASSERT_EQ(single.size(), 1u);
    EXPECT_EQ(single[0], data.EncodeFrame(pack.get()));

    // Count and index have one byte each, so 256 one-byte pieces cannot be numbered and the whole
    // set is refused, not cut short. 255 pieces still fit.
    const auto big = MakeRaw(1, Bytes(256));
    EXPECT_EQ(EncodeFragmentSet(data, *big, 1).size(), 0u);
    EXPECT_EQ(EncodeFragmentSet(data, *MakeRaw(1, Bytes(255)), 1).size(), 255u);
}

/*
 * Checks the packets that open and accompany a session, in both directions. Replies are built as
 * raw bytes, decoded and compared field by field; the client's hello is encoded and compared with
 * fixed bytes. The server address answer starts with the same 40 bytes as the hello reply, yet
 * shows its login id as signed, so the two field lists cannot be swapped. Empty bodies are covered
 * as well, since several commands still give a record for them.
 */
#include "WireFixture.h"

#include "protocol/SessionParsers.h"
#include "protocol/WireLayouts.h"

#include <gtest/gtest.h>

namespace layout = protocol::layout;

namespace {

// Lays out 40 bytes: version, result, bourse id, login id, error number and a 32-byte text. The
// info may fill the field completely, leaving no terminator.
wire::Body HelloReply(uint32_t loginId, const std::string& info)
{
    wire::Body b;
    b.u8(2).u8(1).u8(18).u32(loginId).u8(0).text(info, 32);
    return b;
}

} // namespace

TEST(SessionPackets, HelloReplyAndServerAddress)
{
    wire::ProtocolOwner protocol;
    const std::string full32(32, 'E');
    // All bits set in the login id separates the two readings: this answer prints 4294967295, the
    // server address below prints -1.
    wire::Body hello = HelloReply(0xFFFFFFFF, full32);
    ASSERT_EQ(hello.size(), layout::kHelloReplySize);
    auto r = wire::Decode(*protocol, *wire::Pack(0x01, hello.data, 2, 5, 1));
    ASSERT_EQ(r.count, 1);
    EXPECT_EQ(r.records[0].command, 1);
    EXPECT_EQ(r.records[0].objectId, 2);
    EXPECT_EQ(r.records[0].serviceKind, 5);
    EXPECT_EQ(r.records[0].flag, 1);
    EXPECT_EQ(r.records[0].fields, (wire::Fields{{"version", "2"},
                                                 {"result", "1"},
                                                 {"bourse_id", "18"},
                                                 {"login_id", "4294967295"},
                                                 {"error_no", "0"},
                                                 {"error_info", full32}}));

    wire::Body address = HelloReply(0xFFFFFFFF, "ok");
    // Adds another 40 bytes (32 + 2 + 4 x 1 + 2) behind the hello reply, which makes 80.
    address.text("127.0.0.1", 32).u16(8001).u8(6).u8(3).u8(1).u8(4).u16(1234);
    ASSERT_EQ(address.size(), layout::kServerAddressSize);
    r = wire::Decode(*protocol, *wire::Pack(0x22, address.data));
    ASSERT_EQ(r.count, 1);
    EXPECT_EQ(r.records[0].command, 34);
    EXPECT_EQ(r.records[0].fields, (wire::Fields{{"version", "2"},
                                                 {"result", "1"},
                                                 {"bourse_id", "18"},
                                                 {"login_id", "-1"},
                                                 {"error_no", "0"},
                                                 {"error_info", "ok"},
                                                 {"server_addr", "127.0.0.1"},
                                                 {"server_port", "8001"},
                                                 {"login_type", "6"},
                                                 {"major", "3"},
                                                 {"minor", "1"},
                                                 {"revision", "4"},
                                                 {"build", "1234"}}));
}

TEST(SessionPackets, ServerTimeNoticesAndPort)
{
    wire::ProtocolOwner protocol;
    wire::Body time;
    // Time 0 is a valid time and reads as 08:00:00 on 1970-01-01 in UTC+8. Just the value with all
    // bits set, used below, counts as refused.
    time.u8(1).i32(-7).i32(0);
    auto r = wire::Decode(*protocol, *wire::Pack(0x05, time.data));
    ASSERT_EQ(r.count, 1);
    EXPECT_EQ(r.records[0].fields,
              (wire::Fields{{"version", "1"}, {"session_id", "-7"}, {"date", "19700101"}, {"time", "80000"}}));

    // A refused server time takes the client's clock instead: never "0".
    wire::Body refused;
    refused.u8(1).i32(3).u32(0xFFFFFFFF);
    r = wire::Decode(*protocol, *wire::Pack(0x05, refused.data));
    ASSERT_EQ(r.count, 1);
    // The clock's value cannot be known in advance, so the date gets a lower bound and the time is
    // merely required to be present. A date text without digits would make stoul throw and fail
    // the test.
    EXPECT_GT(std::stoul(r.records[0]["date"]), 20200101u);
    EXPECT_NE(r.records[0]["time"], "<missing>");

    // For these commands the body is ignored: 100 stray bytes and no bytes at all both give one
    // record without fields.
    for (int command : {0x06, 0x21, 0x25}) {
        r = wire::Decode(*protocol, *wire::Pack(command, std::string(100, 'x')));
        ASSERT_EQ(r.count, 1) << command;
        EXPECT_EQ(r.records[0].command, command);
        EXPECT_TRUE(r.records[0].fields.empty());
        EXPECT_EQ(wire::Decode(*protocol, *wire::Pack(command, "")).count, 1) << command;
    }

    r = wire::Decode(*protocol, *wire::Pack(0x07, ""));
    ASSERT_EQ(r.count, 1);
    // Unlike the notices above, an empty 0x07 body still gives its description pair, with an empty
    // value.
    EXPECT_EQ(r.records[0].fields, (wire::Fields{{"description", ""}}));

    wire::Body port;
    // A negative number shows that the four bytes are read as signed.
    port.i32(-2);
    r = wire::Decode(*protocol, *wire::Pack(0x24, port.data));
    ASSERT_EQ(r.count, 1);
    EXPECT_EQ(r.records[0].command, 36);
    EXPECT_EQ(r.records[0].fields, (wire::Fields{{"port", "-2"}}));
    // Empty bodies of 0x22 and 0x24: the record without fields.
    for (int command : {0x22, 0x24}) {
        r = wire::Decode(*protocol, *wire::Pack(command, ""));
        ASSERT_EQ(r.count, 1) << command;
        EXPECT_TRUE(r.records[0].fields.empty());
    }
}

// The hello the client sends, byte for byte: the build and the login id are
// little-endian, and the pack carries the session header servers expect.
TEST(SessionPackets, HelloRequestGolden)
{
    struct Case {
        protocol::LoginRequestBody hello;
        std::string bytes;
    };
    // The explicit length 12 is needed because the bytes contain zeros, at which a plain literal
    // would end.
    const Case cases[] = {
        {{2, 1, 5, 3, 8, 18, 5, 0}, std::string("\x02\x01\x05\x03\x08\x00\x12\x05\x00\x00\x00\x00", 12)},
        {{2, 1, 5, 3, 8, 18, 6, 0}, std::string("\x02\x01\x05\x03\x08\x00\x12\x06\x00\x00\x00\x00", 12)},
        {{2, 255, 0, 9, 0xA1B2, 18, 6, 0x01020304u},
         std::string("\x02\xFF\x00\x09\xB2\xA1\x12\x06\x04\x03\x02\x01", 12)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(protocol::EncodeHello(c.hello), c.bytes);
        NET_PACK pack;
        protocol::MakeHelloPack(c.hello, &pack);
        EXPECT_EQ(pack.objectId, 1);
        EXPECT_EQ(pack.serviceKind, 5);
        EXPECT_EQ(pack.command, 0x01);
        EXPECT_EQ(pack.flag, 1);
        char body[32] = {};
        // Passes in the room available, 32 bytes, and afterwards holds the length copied, which
        // the comparison below uses.
        unsigned len = sizeof body;
        ASSERT_EQ(pack.GetData(body, &len), layout::kHelloRequestSize);
        EXPECT_EQ(std::string(body, len), c.bytes);
    }
}

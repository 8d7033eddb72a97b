/*
 * Turns a session packet into a single record and builds the hello request. Fixed layouts go
 * through DecodeFixed, which checks the body length before it fills fields from a rule table;
 * DecodeBare is the same path with no rules. ParserSys007 goes its own way because its body is
 * free text. In the other direction MakeHelloPack wraps the bytes laid out by EncodeHello.
 */
#include "protocol/SessionParsers.h"

#include "protocol/FieldRule.h"
#include "protocol/WireLayouts.h"

namespace {

using protocol::FieldKind;
using protocol::FieldRule;
namespace layout = protocol::layout;

const FieldRule kHelloReply[] = {
    {"version", 0, FieldKind::U8},
    {"result", 1, FieldKind::U8},
    {"bourse_id", 2, FieldKind::U8},
    {"login_id", 3, FieldKind::U32},
    {"error_no", 7, FieldKind::U8},
    {"error_info", 8, FieldKind::Text, 32},
};

const FieldRule kServerTime[] = {
    {"version", 0, FieldKind::U8},
    {"session_id", 1, FieldKind::I32},
    {"date", 5, FieldKind::DateTimeOrNow, 0, "time"},
};

// The first 40 bytes match kHelloReply except that login_id is signed here, so a value with the
// top bit set reads as negative in this record and as a large number in the other.
const FieldRule kServerAddress[] = {
    {"version", 0, FieldKind::U8},
    {"result", 1, FieldKind::U8},
    {"bourse_id", 2, FieldKind::U8},
    {"login_id", 3, FieldKind::I32},
    {"error_no", 7, FieldKind::U8},
    {"error_info", 8, FieldKind::Text, 32},
    {"server_addr", 40, FieldKind::Text, 32},
    {"server_port", 72, FieldKind::U16},
    {"login_type", 74, FieldKind::U8},
    {"major", 75, FieldKind::U8},
    {"minor", 76, FieldKind::U8},
    {"revision", 77, FieldKind::U8},
    {"build", 78, FieldKind::U16},
};

const FieldRule kPort[] = {
    {"port", 0, FieldKind::I32},
};

// One record of a fixed layout. An empty body gives the bare record when
// `emptyIsBare`, otherwise nothing; a body shorter than `size` gives nothing.
NET_PACK_PARSE* DecodeFixed(const NET_PACK* pack, int* count, size_t size, std::span<const FieldRule> rules,
                            bool emptyIsBare)
{
    // Cleared before the first return, so a refused packet cannot leave an old count with the
    // caller.
    if (count)
        *count = 0;
    if (!pack)
        return nullptr;
    const protocol::ByteReader in = protocol::BodyOf(*pack);
    const bool bare = in.Size() == 0;
    // An empty body is settled by emptyIsBare alone and never reaches the size check. A body
    // longer than the layout passes, and the bytes beyond the rules are not read.
    if ((bare && !emptyIsBare) || (!bare && !in.Has(0, size)))
        return nullptr;
    auto records = protocol::MakeRecords(1, *pack, protocol::RecordContent::MayHoldSecrets);
    records[0].command = pack->command;
    if (!bare) {
        protocol::ReserveFields(records[0], rules);
        protocol::FillFields(records[0], in, 0, rules);
    }
    return protocol::Deliver(std::move(records), 1, count);
}

// With size 0 and no rules, an empty and a filled body both end in a record without fields;
// whatever the body holds is ignored.
NET_PACK_PARSE* DecodeBare(const NET_PACK* pack, int* count)
{
    return DecodeFixed(pack, count, 0, {}, true);
}

} // namespace

NET_PACK_PARSE* ParserSys001::Decode(const NET_PACK* pack, int* count) const
{
    return DecodeFixed(pack, count, layout::kHelloReplySize, kHelloReply, false);
}

NET_PACK_PARSE* ParserSys005::Decode(const NET_PACK* pack, int* count) const
{
    return DecodeFixed(pack, count, layout::kServerTimeSize, kServerTime, false);
}

NET_PACK_PARSE* ParserSys006::Decode(const NET_PACK* pack, int* count) const { return DecodeBare(pack, count); }

NET_PACK_PARSE* ParserSys007::Decode(const NET_PACK* pack, int* count) const
{
    if (count)
        *count = 0;
    if (!pack)
        return nullptr;
    const protocol::ByteReader in = protocol::BodyOf(*pack);
    // There is no length check on this path: an empty body still gives a record, with an empty
    // description, instead of one without fields.
    auto records = protocol::MakeRecords(1, *pack, protocol::RecordContent::MayHoldSecrets);
    records[0].command = pack->command;
    records[0].AddField(std::string("description"), in.Text(0, in.Size()));
    return protocol::Deliver(std::move(records), 1, count);
}

NET_PACK_PARSE* ParserSys021::Decode(const NET_PACK* pack, int* count) const { return DecodeBare(pack, count); }

NET_PACK_PARSE* ParserSys022::Decode(const NET_PACK* pack, int* count) const
{
    return DecodeFixed(pack, count, layout::kServerAddressSize, kServerAddress, true);
}

NET_PACK_PARSE* ParserSys024::Decode(const NET_PACK* pack, int* count) const
{
    return DecodeFixed(pack, count, layout::kPortPacketSize, kPort, true);
}

NET_PACK_PARSE* ParserSys025::Decode(const NET_PACK* pack, int* count) const { return DecodeBare(pack, count); }

namespace protocol {

// Places every value at its fixed index, so the layout size must be at least 12. Multi-byte values
// are split by shifts, which makes the result independent of the host's byte order: build 0x0102
// puts 02 at index 4 and 01 at 5, and loginId 0x01020304 fills 8 to 11 with 04 03 02 01.
std::string EncodeHello(const LoginRequestBody& hello)
{
    std::string body(layout::kHelloRequestSize, '\0');
    body[0] = static_cast<char>(hello.version);
    body[1] = static_cast<char>(hello.major);
    body[2] = static_cast<char>(hello.minor);
    body[3] = static_cast<char>(hello.revision);
    body[4] = static_cast<char>(hello.build & 0xFF);
    body[5] = static_cast<char>(hello.build >> 8);
    body[6] = static_cast<char>(hello.bourseId);
    body[7] = static_cast<char>(hello.loginType);
    for (int i = 0; i < 4; ++i)
        body[8 + i] = static_cast<char>((hello.loginId >> (8 * i)) & 0xFF);
    return body;
}

void MakeHelloPack(const LoginRequestBody& hello, NET_PACK* pack)
{
    pack->objectId = 1;
    pack->serviceKind = 5;
    pack->command = 0x01;
    pack->flag = 1;
    const std::string body = EncodeHello(hello);
    // The length comes from the string object because the body may contain zero bytes, which would
    // cut short a text measured up to its terminator.
    pack->SetData(body.data(), static_cast<unsigned>(body.size()));
}

} // namespace protocol

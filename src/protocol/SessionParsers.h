#pragma once
// Session packets: the hello the client sends (0x01) and its reply, server time (0x05), notices (0x06,
// 0x07, 0x21, 0x25), server address (0x22) and port (0x24). One record each,
// typed with the command. Fixed layouts: protocol/WireLayouts.h.
//
// A body shorter than its layout gives no record (count 0). 0x22 and 0x24
// with an empty body give the record without fields; 0x06, 0x21 and 0x25
// never have fields; 0x07 holds the body text up to its first zero byte.
#include "protocol/ParserBase.h"

#include <cstdint>
#include <string>

VELMORA_DECLARE_SYS_PARSER(ParserSys001, 0x01);
VELMORA_DECLARE_SYS_PARSER(ParserSys005, 0x05);
VELMORA_DECLARE_SYS_PARSER(ParserSys006, 0x06);
VELMORA_DECLARE_SYS_PARSER(ParserSys007, 0x07);
VELMORA_DECLARE_SYS_PARSER(ParserSys021, 0x21);
VELMORA_DECLARE_SYS_PARSER(ParserSys022, 0x22);
VELMORA_DECLARE_SYS_PARSER(ParserSys024, 0x24);
VELMORA_DECLARE_SYS_PARSER(ParserSys025, 0x25);

namespace protocol {

// The hello request (0x01), the one session packet the client sends.
struct LoginRequestBody {
    uint8_t version = 2; // of the hello layout
    uint8_t major = 0;
    uint8_t minor = 0;
    uint8_t revision = 0;
    uint16_t build = 0;
    uint8_t bourseId = 0;
    uint8_t loginType = 0;
    uint32_t loginId = 0;
};

// Its 12-byte body, little-endian like every fixed layout.
std::string EncodeHello(const LoginRequestBody& hello);
// The whole pack: object id 1, service kind 5, command 0x01, flag 1.
void MakeHelloPack(const LoginRequestBody& hello, NET_PACK* pack);

} // namespace protocol

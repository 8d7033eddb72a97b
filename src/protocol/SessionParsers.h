#pragma once
// Session packets: hello reply (0x01), server time (0x05), notices (0x06,
// 0x07, 0x21, 0x25), server address (0x22) and port (0x24). One record each,
// typed with the command. Fixed layouts: protocol/WireLayouts.h.
//
// A body shorter than its layout gives no record (count 0). 0x22 and 0x24
// with an empty body give the record without fields; 0x06, 0x21 and 0x25
// never have fields; 0x07 holds the body text up to its first zero byte.
#include "protocol/ParserBase.h"

VELMORA_DECLARE_SYS_PARSER(ParserSys001, 0x01);
VELMORA_DECLARE_SYS_PARSER(ParserSys005, 0x05);
VELMORA_DECLARE_SYS_PARSER(ParserSys006, 0x06);
VELMORA_DECLARE_SYS_PARSER(ParserSys007, 0x07);
VELMORA_DECLARE_SYS_PARSER(ParserSys021, 0x21);
VELMORA_DECLARE_SYS_PARSER(ParserSys022, 0x22);
VELMORA_DECLARE_SYS_PARSER(ParserSys024, 0x24);
VELMORA_DECLARE_SYS_PARSER(ParserSys025, 0x25);

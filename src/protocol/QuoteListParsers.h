#pragma once
// Quote answers for markets, commodities, base prices, real-time quotes and
// the ten-level depth: a header record (typed with the command) and one record
// per item (typed command + 1). Layouts: protocol/WireLayouts.h and the field
// tables in QuoteListParsers.cpp.
#include "protocol/ParserBase.h"

VELMORA_DECLARE_SYS_PARSER(ParserSys101, 0x101);
VELMORA_DECLARE_SYS_PARSER(ParserSys103, 0x103);
VELMORA_DECLARE_SYS_PARSER(ParserSys105, 0x105);
VELMORA_DECLARE_SYS_PARSER(ParserSys107, 0x107);
VELMORA_DECLARE_SYS_PARSER(ParserSys121, 0x121);
VELMORA_DECLARE_SYS_PARSER(ParserSys123, 0x123);
VELMORA_DECLARE_SYS_PARSER(ParserSys12D, 0x12D);

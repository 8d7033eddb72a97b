#pragma once
// Quote answers for day bars (0x125 compressed, 0x127), ticks (0x129
// compressed, 0x12B, 0x131), deal details (0x173), trading sections (0x141),
// information texts (0x143), announcements (0x145), commodity groups (0x147,
// taken by ParserSys146) and the text document (0x183). Layouts:
// protocol/WireLayouts.h and the field tables in HistoryParsers.cpp.
//
// An answer shorter than its header and items gives no records at all. A
// compressed answer whose block fails to inflate to exactly its stated size
// (or states a size past the limits) gives no records either; a stated size
// of 0 gives the header record alone. 0x143 keeps the complete pairs before a
// cut; a 0x183 text length past the body takes the bytes present.
#include "protocol/ParserBase.h"

VELMORA_DECLARE_SYS_PARSER(ParserSys125, 0x125);
VELMORA_DECLARE_SYS_PARSER(ParserSys127, 0x127);
VELMORA_DECLARE_SYS_PARSER(ParserSys129, 0x129);
VELMORA_DECLARE_SYS_PARSER(ParserSys12B, 0x12B);
VELMORA_DECLARE_SYS_PARSER(ParserSys131, 0x131);
VELMORA_DECLARE_SYS_PARSER(ParserSys141, 0x141);
VELMORA_DECLARE_SYS_PARSER(ParserSys143, 0x143);
// Commodity groups arrive as 0x147; no parser takes 0x146.
VELMORA_DECLARE_SYS_PARSER(ParserSys146, 0x147);
VELMORA_DECLARE_SYS_PARSER(ParserSys145, 0x145);
VELMORA_DECLARE_SYS_PARSER(ParserSys173, 0x173);
VELMORA_DECLARE_SYS_PARSER(ParserSys183, 0x183);

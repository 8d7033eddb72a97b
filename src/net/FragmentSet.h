#pragma once
// The sending side of fragmented packets, used where a server answers with a
// body too long for one frame (the client itself always sends one frame).
#include "net/NetData.h"

#include <vector>

// The encrypted frames of the pack: the body is cut into pieces of at most
// maxFragmentBody bytes (1..65509), sent as fragments 1..count, each header
// carrying the pack's flag, object id, service kind and command. A body that
// fits one piece gives one ordinary frame (count 1). Empty when the pack is of
// the named-field form or would need more than 255 fragments.
std::vector<std::vector<unsigned char>> EncodeFragmentSet(const NetData& cipher, const NET_PACK& pack,
                                                          int maxFragmentBody = kMaxFrameBody);

#pragma once
// Turns an answer into the encrypted frames that carry it: one frame for a
// body of up to maxFragmentBody bytes, otherwise a fragment set (indexes
// 1..count, at most 255 fragments, none empty) whose first fragment names
// the packet.
#include "SimPacket.h"

#include <vector>

class NetData;

namespace exsim {

struct FrameFaults {
    bool corruptTrailer = false; // the last frame's trailer bytes are spoiled
};

// Concatenated frames in send order; empty when the body would need more
// than 255 fragments.
std::vector<unsigned char> EncodeAnswerFrames(const NetData& cipher, const Packet& packet, int maxFragmentBody,
                                              const FrameFaults& faults, int* frameCount);
// The same into *out, whose storage is reused: large answers would otherwise
// have megabytes mapped and unmapped for each one. Returns the frame count,
// 0 (and *out empty) when the body needs more than 255 fragments.
int EncodeAnswerFramesInto(const NetData& cipher, const Packet& packet, int maxFragmentBody, const FrameFaults& faults,
                           std::vector<unsigned char>* out);

} // namespace exsim

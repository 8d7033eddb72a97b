#include "FrameWriter.h"

#include "net/NetData.h"

#include <algorithm>

namespace exsim {

std::vector<unsigned char> EncodeAnswerFrames(const NetData& cipher, const Packet& packet, int maxFragmentBody,
                                              const FrameFaults& faults, int* frameCount)
{
    const int limit = std::clamp(maxFragmentBody, 1, kMaxFrameBody);
    const size_t total = packet.body.size();
    const size_t count = total <= static_cast<size_t>(limit) ? 1 : (total + limit - 1) / limit;
    *frameCount = 0;
    if (count > 255)
        return {};

    std::vector<unsigned char> out;
    const auto* body = reinterpret_cast<const unsigned char*>(packet.body.data());
    for (size_t k = 0; k < count; ++k) {
        const size_t offset = k * static_cast<size_t>(limit);
        const int length = static_cast<int>(std::min(total - offset, static_cast<size_t>(limit)));
        FrameFields f;
        f.flag = packet.flag;
        f.objectId = packet.objectId;
        f.serviceKind = packet.kind;
        f.command = packet.command;
        f.count = static_cast<int>(count);
        f.index = static_cast<int>(k + 1);
        const size_t at = out.size();
        out.resize(at + static_cast<size_t>(FrameSize(length)));
        WritePlainFrame(out.data() + at, f, body + offset, length);
        if (faults.corruptTrailer && k + 1 == count)
            out[out.size() - 1] = 0x00;
    }
    cipher.EncryptFrameBytes(out.data(), out.size());
    *frameCount = static_cast<int>(count);
    return out;
}

} // namespace exsim

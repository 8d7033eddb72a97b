/*
 * Splits a packet's body into frames of bounded size, writes them plain and back to back into one
 * buffer, and encrypts that buffer in place as the last step.
 */
#include "FrameWriter.h"

#include "net/NetData.h"

#include <algorithm>

namespace exsim {

std::vector<unsigned char> EncodeAnswerFrames(const NetData& cipher, const Packet& packet, int maxFragmentBody,
                                              const FrameFaults& faults, int* frameCount)
{
    std::vector<unsigned char> out;
    *frameCount = EncodeAnswerFramesInto(cipher, packet, maxFragmentBody, faults, &out);
    return out;
}

int EncodeAnswerFramesInto(const NetData& cipher, const Packet& packet, int maxFragmentBody, const FrameFaults& faults,
                           std::vector<unsigned char>* out)
{
    const int limit = std::clamp(maxFragmentBody, 1, kMaxFrameBody);
    const size_t total = packet.body.size();
    // Rounds up: 2500 bytes at a limit of 1000 give 3 frames of 1000, 1000 and 500. An empty body
    // still gets one frame, with length 0.
    const size_t count = total <= static_cast<size_t>(limit) ? 1 : (total + limit - 1) / limit;
    // Cleared before the size check, so a refused body leaves no frames of the previous answer
    // behind.
    out->clear();
    if (count > 255)
        return 0;

    // Every frame's size is known up front: one resize, no growing.
    size_t bytes = 0;
    for (size_t k = 0; k < count; ++k)
        bytes += static_cast<size_t>(FrameSize(static_cast<int>(std::min(total - k * limit, static_cast<size_t>(limit)))));
    out->resize(bytes);
    const auto* body = reinterpret_cast<const unsigned char*>(packet.body.data());
    size_t at = 0;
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
        WritePlainFrame(out->data() + at, f, body + offset, length);
        at += static_cast<size_t>(FrameSize(length));
        // at already points past this frame, so at - 1 is its last byte. It is spoiled before
        // encryption, so the receiver meets it after decrypting.
        if (faults.corruptTrailer && k + 1 == count)
            (*out)[at - 1] = 0x00;
    }
    cipher.EncryptFrameBytes(out->data(), out->size());
    return static_cast<int>(count);
}

} // namespace exsim

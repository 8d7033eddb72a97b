/*
 * Cuts a raw pack's body into pieces and makes one encrypted frame of each. The header fields are
 * set once and shared, with only the index changing per frame. The result is the whole set or
 * nothing.
 */
#include "net/FragmentSet.h"

#include "common/NetPack.h"

#include <algorithm>

std::vector<std::vector<unsigned char>> EncodeFragmentSet(const NetData& cipher, const NET_PACK& pack,
                                                          int maxFragmentBody)
{
    if (pack.Form() != NET_PACK_FORM_RAW)
        return {};
    const int piece = std::clamp(maxFragmentBody, 1, kMaxFrameBody);
    const long long total = pack.Length();
    // Rounds up: 10 bytes in pieces of 4 give (10 + 3) / 4 = 3 frames, of 4, 4 and 2 bytes. An
    // empty body still gives one frame, hence the minimum of 1.
    const long long count = std::max<long long>(1, (total + piece - 1) / piece);
    if (count > 255)
        return {};

    FrameFields fields;
    fields.flag = pack.flag;
    fields.objectId = pack.objectId;
    fields.serviceKind = pack.serviceKind;
    fields.command = pack.command;
    fields.count = static_cast<int>(count);

    std::vector<std::vector<unsigned char>> frames;
    frames.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        const long long offset = static_cast<long long>(i) * piece;
        const int length = static_cast<int>(std::min<long long>(piece, total - offset));
        fields.index = i + 1;
        std::vector<unsigned char> frame(static_cast<size_t>(FrameSize(length)));
        WritePlainFrame(frame.data(), fields, pack.Data() ? pack.Data() + offset : nullptr, length);
        // One failed encryption discards the frames made so far, so no caller sends an incomplete
        // set.
        if (!cipher.EncryptFrameBytes(frame.data(), frame.size()))
            return {};
        frames.push_back(std::move(frame));
    }
    return frames;
}

/*
 * Unpacks a zlib block whose unpacked size is announced beforehand, and gives back either exactly
 * that many bytes or nothing.
 */
#include "protocol/ZlibBlock.h"

#include "protocol/WireLayouts.h"

#include <zlib.h>

namespace protocol {

std::optional<std::vector<unsigned char>> InflateBlock(const unsigned char* compressed, size_t compressedSize,
                                                       uint32_t expectedSize)
{
    if (expectedSize == 0)
        return std::vector<unsigned char>();
    // The size comes from the server: bound it before allocating.
    if (expectedSize > layout::kMaxInflatedSize ||
        static_cast<uint64_t>(expectedSize) > static_cast<uint64_t>(compressedSize) * layout::kMaxInflateRatio)
        return std::nullopt;
    std::vector<unsigned char> out(expectedSize);
    uLongf outLen = expectedSize;
    // outLen goes in as the room available and comes back as the bytes written. A longer stream
    // fails in zlib itself; a shorter one returns Z_OK and is caught by the length comparison.
    if (uncompress(out.data(), &outLen, compressed, static_cast<uLong>(compressedSize)) != Z_OK ||
        outLen != expectedSize)
        return std::nullopt;
    return out;
}

} // namespace protocol

#pragma once
// The zlib item block of the compressed history answers.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace protocol {

// Inflates `compressed` into exactly `expectedSize` bytes. Nothing when the
// size passes the limits of WireLayouts.h, when zlib fails, or when the
// stream gives another length.
std::optional<std::vector<unsigned char>> InflateBlock(const unsigned char* compressed, size_t compressedSize,
                                                       uint32_t expectedSize);

} // namespace protocol

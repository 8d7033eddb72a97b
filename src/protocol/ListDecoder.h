#pragma once
// The common shape of the binary list answers: a header record followed by
// one record per fixed-size item. An answer shorter than its header and its n
// items gives no records at all, so that receivers, which take a list as
// complete, never see part of one.
#include "protocol/FieldRule.h"

namespace protocol {

struct ListLayout {
    int headerType;
    int itemType;
    size_t headerSize;
    size_t countOffset;
    size_t countWidth; // 2 or 4 bytes
    size_t itemSize;
    std::span<const FieldRule> header;
    std::span<const FieldRule> item;
};

// Reads the header, its item count and the items that follow it.
NET_PACK_PARSE* DecodeList(const NET_PACK* pack, int* count, const ListLayout& layout);

// Header record from `in`, then `n` items of layout.itemSize from `items`.
NET_PACK_PARSE* BuildList(const NET_PACK& pack, int* count, const ListLayout& layout, const ByteReader& in,
                          const ByteReader& items, size_t itemBase, size_t n);

} // namespace protocol

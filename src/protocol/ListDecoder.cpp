/*
 * Turns a binary list answer into one header record and one record per item, driven by the offsets
 * and field tables of a ListLayout. DecodeList checks the body length against the stated count,
 * then BuildList fills the array. BuildList makes no length check itself and relies on its caller
 * for a fitting n.
 */
#include "protocol/ListDecoder.h"

namespace protocol {

NET_PACK_PARSE* BuildList(const NET_PACK& pack, int* count, const ListLayout& layout, const ByteReader& in,
                          const ByteReader& items, size_t itemBase, size_t n)
{
    auto records = MakeRecords(n + 1, pack, RecordContent::PublicMarketData); // quote lists and history only
    records[0].command = layout.headerType;
    ReserveFields(records[0], layout.header);
    FillFields(records[0], in, 0, layout.header);
    const unsigned itemKeys = KeyCount(layout.item);
    const size_t itemBytes = TextBytes(layout.item);
    for (size_t i = 0; i < n; ++i) {
        NET_PACK_PARSE& r = records[i + 1];
        r.command = layout.itemType;
        r.Reserve(itemKeys, itemBytes);
        FillFields(r, items, itemBase + i * layout.itemSize, layout.item);
    }
    return Deliver(std::move(records), n + 1, count);
}

NET_PACK_PARSE* DecodeList(const NET_PACK* pack, int* count, const ListLayout& layout)
{
    if (count)
        *count = 0;
    if (!pack)
        return nullptr;
    const ByteReader in = BodyOf(*pack);
    if (in.Size() == 0 || !in.Has(0, layout.headerSize))
        return nullptr;
    const size_t n = layout.countWidth == 4 ? in.U32(layout.countOffset) : in.U16(layout.countOffset);
    // 64-bit product: a 32-bit count times the item size cannot wrap.
    const uint64_t bytes = static_cast<uint64_t>(n) * layout.itemSize;
    // The header check above keeps the subtraction from wrapping. With a header of 8 bytes and 3
    // items of 20, a body of 67 bytes is refused, while 68 gives four records.
    if (bytes > in.Size() - layout.headerSize)
        return nullptr;
    return BuildList(*pack, count, layout, in, in, layout.headerSize, n);
}

} // namespace protocol

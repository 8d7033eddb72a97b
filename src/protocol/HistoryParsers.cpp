/*
 * Decodes binary history and quote answers into arrays of text records, mostly a header record
 * followed by one record per item. Items of fixed size are described by rule tables and go through
 * DecodeList, or through DecodeCompressed when they arrive as a compressed block. Items with a
 * counted run of entries share DecodeCountedList, and texts of varying length are walked in their
 * own Decode. The decoding written out here sets the count to 0 first and returns null when the
 * pack is null or the body is shorter than its header.
 */
#include "protocol/HistoryParsers.h"

#include "protocol/CalendarTime.h"
#include "protocol/ListDecoder.h"
#include "protocol/ValueText.h"
#include "protocol/WireLayouts.h"
#include "protocol/ZlibBlock.h"

#include <optional>
#include <span>
#include <string>
#include <vector>

namespace {

using protocol::ByteReader;
using protocol::FieldKind;
using protocol::FieldRule;
using protocol::ListLayout;
namespace layout = protocol::layout;

// The four history headers share bytes 0 to 20 and differ in how they show the time value at 21:
// as a year, as a date under one of two keys, or as a date and a time. Fields are packed without
// padding: session_id takes bytes 1 to 4, so mark_code begins at 5.
const FieldRule kYearHeader[] = {
    {"version", 0, FieldKind::U8},
    {"session_id", 1, FieldKind::I32},
    {"mark_code", 5, FieldKind::Text, 8},
    {"comm_code", 13, FieldKind::Text, 8},
    {"year", 21, FieldKind::Year},
};

const FieldRule kDateHeader[] = {
    {"version", 0, FieldKind::U8},
    {"session_id", 1, FieldKind::I32},
    {"mark_code", 5, FieldKind::Text, 8},
    {"comm_code", 13, FieldKind::Text, 8},
    {"date", 21, FieldKind::Date},
};

const FieldRule kStartDateHeader[] = {
    {"version", 0, FieldKind::U8},
    {"session_id", 1, FieldKind::I32},
    {"mark_code", 5, FieldKind::Text, 8},
    {"comm_code", 13, FieldKind::Text, 8},
    {"start_date", 21, FieldKind::Date},
};

const FieldRule kStartHeader[] = {
    {"version", 0, FieldKind::U8},
    {"session_id", 1, FieldKind::I32},
    {"mark_code", 5, FieldKind::Text, 8},
    {"comm_code", 13, FieldKind::Text, 8},
    {"start_date", 21, FieldKind::DateTime, 0, "start_time"},
};

// Rows stand in output order, not byte order: average comes before the two values it is made from,
// the money at 32 and the volume at 28. Money 5000 and volume 20 give an average of 250.
const FieldRule kBar[] = {
    {"date", 0, FieldKind::Date},
    {"max_rise", 4, FieldKind::Price},
    {"max_fall", 8, FieldKind::Price},
    {"open", 12, FieldKind::Price},
    {"high", 16, FieldKind::Price},
    {"low", 20, FieldKind::Price},
    {"close", 24, FieldKind::Price},
    {"average", 32, FieldKind::Average, 0, nullptr, 28},
    {"volume", 28, FieldKind::Price},
    {"money", 32, FieldKind::Price},
    {"hold", 36, FieldKind::Price},
    {"buy_num", 40, FieldKind::Price},
    {"sell_num", 44, FieldKind::Price},
};

// The date row adds two keys, so these six rows make seven fields.
const FieldRule kTick[] = {
    {"date", 0, FieldKind::DateTime, 0, "time"},
    {"cur", 4, FieldKind::Price},
    {"volume", 8, FieldKind::Price},
    {"create", 12, FieldKind::Price},
    {"delete", 16, FieldKind::Price},
    {"direction", 20, FieldKind::U16Price},
};

// The first six rows repeat kTick, so a reader of plain ticks finds the same keys; the two added
// texts take bytes 22 to 37.
const FieldRule kIndexedTick[] = {
    {"date", 0, FieldKind::DateTime, 0, "time"},
    {"cur", 4, FieldKind::Price},
    {"volume", 8, FieldKind::Price},
    {"create", 12, FieldKind::Price},
    {"delete", 16, FieldKind::Price},
    {"direction", 20, FieldKind::U16Price},
    {"put_index", 22, FieldKind::Text, 8},
    {"catch_index", 30, FieldKind::Text, 8},
};

// Buyer and seller lie before direction here, which moves it from byte 20 in the tick tables to
// byte 36.
const FieldRule kDeal[] = {
    {"date", 0, FieldKind::DateTime, 0, "time"},
    {"cur", 4, FieldKind::Price},
    {"volume", 8, FieldKind::Price},
    {"create", 12, FieldKind::Price},
    {"delete", 16, FieldKind::Price},
    {"buyer", 20, FieldKind::Text, 8},
    {"seller", 28, FieldKind::Text, 8},
    {"direction", 36, FieldKind::U16Price},
};

// Shared by the decoders of announcements, groups and the document. The count or length that
// follows these fields in the body is read separately and does not become a field.
const FieldRule kQuoteHeader[] = {
    {"version", 0, FieldKind::U8},
    {"session_id", 1, FieldKind::I32},
    {"mark_code", 5, FieldKind::Text, 8},
};

const FieldRule kSectionHeader[] = {
    {"version", 0, FieldKind::U8},
    {"session_id", 1, FieldKind::I32},
    {"mark_code", 5, FieldKind::Text, 8},
    {"close_date", 13, FieldKind::DateTime, 0, "close_time"},
};

const FieldRule kInfoHead[] = {
    {"version", 0, FieldKind::U8},
    {"session_id", 1, FieldKind::I32},
    {"mark_code", 5, FieldKind::Text, 8},
    {"comm_code", 13, FieldKind::Text, 8},
};

// Item records are typed one above their header. The spans point at the static tables above, so
// the layout stays valid after this returns.
ListLayout HistoryList(int headerType, size_t itemSize, std::span<const FieldRule> header,
                       std::span<const FieldRule> item)
{
    return {headerType, headerType + 1, layout::kHistoryHeaderSize, layout::kHistoryCountOffset, 4, itemSize, header,
            item};
}

// Reads the header from the body itself and the items from the inflated block. The number of items
// comes from the block's size, not from a count in the header: with items of 48 bytes, a block of
// 500 gives 10 items and the last 20 bytes are ignored.
NET_PACK_PARSE* DecodeCompressed(const NET_PACK* pack, int* count, const ListLayout& list)
{
    if (count)
        *count = 0;
    if (!pack)
        return nullptr;
    const ByteReader in = protocol::BodyOf(*pack);
    if (!in.Has(0, layout::kCompressedDataOffset))
        return nullptr;
    // The Has check above keeps the size subtraction from wrapping below zero.
    const auto block = protocol::InflateBlock(in.Data() + layout::kCompressedDataOffset,
                                              in.Size() - layout::kCompressedDataOffset,
                                              in.U32(layout::kCompressedSizeOffset));
    if (!block)
        return nullptr;
    // Only a view of block, which must stay alive until BuildList has read the items.
    const ByteReader items(block->data(), block->size());
    return protocol::BuildList(*pack, count, list, in, items, 0, block->size() / list.itemSize);
}

// Variable items: the offsets of n items, each `head` bytes followed by a
// 16-bit-counted run of `unit`-byte entries whose count sits at `countAt`;
// nothing when any item passes the end of the body.
std::optional<std::vector<size_t>> WalkCountedItems(const ByteReader& in, size_t start, size_t n, size_t head,
                                                     size_t countAt, size_t unit)
{
    std::vector<size_t> offsets;
    offsets.reserve(n);
    size_t off = start;
    for (size_t i = 0; i < n; ++i) {
        if (!in.Has(off, head))
            return std::nullopt;
        const size_t k = in.U16(off + countAt);
        if (!in.Has(off + head, k * unit))
            return std::nullopt;
        offsets.push_back(off);
        // With a head of 10 and entries of 8 bytes, an item at 15 that counts 3 entries covers 10
        // + 24 bytes, so the next one starts at 49.
        off += head + k * unit;
    }
    return offsets;
}

// Callers pass numbers from 1, giving keys such as start_date1 and start_date2.
std::string Numbered(const char* stem, size_t i) { return stem + std::to_string(i); }

// The shape of the session and group answers: a fixed header record, then one
// record per counted item. fillItem(in, record, offset, k) appends the fields
// of the item at offset whose run holds k entries; itemFields(k) says how many.
struct CountedList {
    // Command of the header record; the item records get the next number.
    int code;
    size_t headerSize;
    size_t countOffset;
    std::span<const FieldRule> header;
    // Fixed bytes at the start of an item; its run of entries begins right after them.
    size_t itemHead;
    // Counted from the item's start, while countOffset is counted from the start of the body.
    size_t countAt;
    size_t entrySize;
};

template <typename FieldCount, typename FillItem>
NET_PACK_PARSE* DecodeCountedList(const NET_PACK* pack, int* count, const CountedList& list, FieldCount itemFields,
                                  FillItem fillItem)
{
    if (count)
        *count = 0;
    if (!pack)
        return nullptr;
    const ByteReader in = protocol::BodyOf(*pack);
    if (!in.Has(0, list.headerSize))
        return nullptr;
    // All items are measured before a record is made, so a body that cuts one short is refused as
    // a whole. The count is 16 bits wide, which limits the offsets to 65535.
    const auto items = WalkCountedItems(in, list.headerSize, in.U16(list.countOffset), list.itemHead, list.countAt,
                                        list.entrySize);
    if (!items)
        return nullptr;
    const size_t n = items->size();
    // One more than the items, for the header; an answer without items still delivers one record.
    auto records = protocol::MakeRecords(n + 1, *pack, protocol::RecordContent::PublicMarketData);
    records[0].command = list.code;
    protocol::ReserveFields(records[0], list.header);
    protocol::FillFields(records[0], in, 0, list.header);
    for (size_t i = 0; i < n; ++i) {
        const size_t off = (*items)[i];
        const size_t k = in.U16(off + list.countAt);
        NET_PACK_PARSE& r = records[i + 1];
        r.command = list.code + 1;
        // itemFields has to agree with what fillItem appends for the same k.
        r.Reserve(static_cast<unsigned>(itemFields(k)));
        fillItem(in, r, off, k);
    }
    return protocol::Deliver(std::move(records), n + 1, count);
}

} // namespace

// The bar items are those of ParserSys127, but they come compressed and under a year instead of a
// date.
NET_PACK_PARSE* ParserSys125::Decode(const NET_PACK* pack, int* count) const
{
    return DecodeCompressed(pack, count, HistoryList(kCode, layout::kBarItemSize, kYearHeader, kBar));
}

NET_PACK_PARSE* ParserSys127::Decode(const NET_PACK* pack, int* count) const
{
    return protocol::DecodeList(pack, count, HistoryList(kCode, layout::kBarItemSize, kDateHeader, kBar));
}

// Compressed ticks whose header shows only the start date; ParserSys12B uses the same tick rows
// and shows the start time as well.
NET_PACK_PARSE* ParserSys129::Decode(const NET_PACK* pack, int* count) const
{
    return DecodeCompressed(pack, count, HistoryList(kCode, layout::kTickItemSize, kStartDateHeader, kTick));
}

NET_PACK_PARSE* ParserSys12B::Decode(const NET_PACK* pack, int* count) const
{
    return protocol::DecodeList(pack, count, HistoryList(kCode, layout::kTickItemSize, kStartHeader, kTick));
}

NET_PACK_PARSE* ParserSys131::Decode(const NET_PACK* pack, int* count) const
{
    // Typed as 0x12B answers, so every reader of ticks gets these too.
    return protocol::DecodeList(pack, count,
                                HistoryList(ParserSys12B::kCode, layout::kIndexedTickItemSize, kStartHeader, kIndexedTick));
}

NET_PACK_PARSE* ParserSys173::Decode(const NET_PACK* pack, int* count) const
{
    return protocol::DecodeList(pack, count, HistoryList(kCode, layout::kDealItemSize, kStartHeader, kDeal));
}

NET_PACK_PARSE* ParserSys141::Decode(const NET_PACK* pack, int* count) const
{
    const CountedList list{kCode, layout::kSectionHeaderSize, layout::kSectionCountOffset, kSectionHeader,
                           layout::kSectionItemHead, layout::kCodeSize, layout::kSectionSize};
    // Two fields for the item and four for each section: a code with 2 sections takes 2 + 4 * 2 =
    // 10.
    return DecodeCountedList(
        pack, count, list, [](size_t k) { return 2 + 4 * k; },
        [](const ByteReader& in, NET_PACK_PARSE& r, size_t off, size_t k) {
            protocol::PutField(r, "comm_code", in.Text(off, layout::kCodeSize));
            protocol::PutField(r, "time_num", protocol::UnsignedText(static_cast<uint32_t>(k)));
            for (size_t s = 0; s < k; ++s) {
                const size_t at = off + layout::kSectionItemHead + s * layout::kSectionSize;
                // A section holds two 32-bit time values, the start at its byte 0 and the end at
                // its byte 4.
                const auto start = protocol::LocalDateTimeText(in.I32(at));
                const auto end = protocol::LocalDateTimeText(in.I32(at + 4));
                protocol::PutField(r, Numbered("start_date", s + 1), start.date);
                protocol::PutField(r, Numbered("start_time", s + 1), start.time);
                protocol::PutField(r, Numbered("end_date", s + 1), end.date);
                protocol::PutField(r, Numbered("end_time", s + 1), end.time);
            }
        });
}

// Delivers a single record holding the header fields, num, and then title1, text1, title2 and so
// on. No count is read from the body: pairs are taken until one does not fit, and the complete
// ones are kept. The walk comes before the filling because num and the reservation need the number
// of pairs first.
NET_PACK_PARSE* ParserSys143::Decode(const NET_PACK* pack, int* count) const
{
    if (count)
        *count = 0;
    if (!pack)
        return nullptr;
    const ByteReader in = protocol::BodyOf(*pack);
    if (!in.Has(0, layout::kInfoTextHeadSize))
        return nullptr;
    // Complete (title, text) pairs; a cut pair at the end is dropped.
    struct Span {
        // A place in the body rather than a copy, so no string is made until the record is filled.
        size_t at, len;
    };
    std::vector<std::pair<Span, Span>> pairs;
    size_t off = layout::kInfoTextHeadSize;
    // With off at 21, a title of 5 bytes and a text of 10, the title lies at 23, the text's length
    // at 28, the text at 30 and the next pair at 40. Even an empty pair moves off by 4, so the
    // loop ends.
    while (true) {
        if (!in.Has(off, 2))
            break;
        const Span title{off + 2, in.U16(off)};
        if (!in.Has(title.at, title.len))
            break;
        off = title.at + title.len;
        if (!in.Has(off, 2))
            break;
        const Span text{off + 2, in.U16(off)};
        if (!in.Has(text.at, text.len))
            break;
        off = text.at + text.len;
        pairs.emplace_back(title, text);
    }
    auto records = protocol::MakeRecords(1, *pack, protocol::RecordContent::PublicMarketData);
    NET_PACK_PARSE& r = records[0];
    r.command = kCode;
    // Three pairs give 4 header keys, 1 for num and 6 for the pairs, 11 in all.
    r.Reserve(static_cast<unsigned>(protocol::KeyCount(kInfoHead) + 1 + 2 * pairs.size()));
    protocol::FillFields(r, in, 0, kInfoHead);
    protocol::PutField(r, "num", protocol::UnsignedText(static_cast<uint32_t>(pairs.size())));
    for (size_t i = 0; i < pairs.size(); ++i) {
        protocol::PutField(r, Numbered("title", i + 1), in.Text(pairs[i].first.at, pairs[i].first.len));
        protocol::PutField(r, Numbered("text", i + 1), in.Text(pairs[i].second.at, pairs[i].second.len));
    }
    return protocol::Deliver(std::move(records), 1, count);
}

// An item has two parts of varying length, which WalkCountedItems cannot measure: a fixed head, a
// 16-bit title length, the title, a 16-bit content length and the content. The first loop only
// checks and notes positions, the second fills the records. Unlike in ParserSys143 the number of
// items is given, and one item that does not fit refuses the whole answer.
NET_PACK_PARSE* ParserSys145::Decode(const NET_PACK* pack, int* count) const
{
    if (count)
        *count = 0;
    if (!pack)
        return nullptr;
    const ByteReader in = protocol::BodyOf(*pack);
    if (!in.Has(0, layout::kQuoteHeaderSize))
        return nullptr;
    struct Item {
        // contentAt is kept because it depends on the title's length; the title's own place
        // follows from at.
        size_t at, titleLen, contentAt, contentLen;
    };
    const size_t n = in.U16(layout::kQuoteCountOffset);
    std::vector<Item> items;
    items.reserve(n);
    size_t off = layout::kQuoteHeaderSize;
    for (size_t i = 0; i < n; ++i) {
        if (!in.Has(off, layout::kAnnouncementItemHead + 2))
            return nullptr;
        Item it{off, in.U16(off + layout::kAnnouncementItemHead), 0, 0};
        const size_t titleAt = off + layout::kAnnouncementItemHead + 2;
        if (!in.Has(titleAt, it.titleLen) || !in.Has(titleAt + it.titleLen, 2))
            return nullptr;
        it.contentLen = in.U16(titleAt + it.titleLen);
        it.contentAt = titleAt + it.titleLen + 2;
        if (!in.Has(it.contentAt, it.contentLen))
            return nullptr;
        items.push_back(it);
        off = it.contentAt + it.contentLen;
    }
    auto records = protocol::MakeRecords(n + 1, *pack, protocol::RecordContent::PublicMarketData);
    records[0].command = kCode;
    protocol::ReserveFields(records[0], kQuoteHeader);
    protocol::FillFields(records[0], in, 0, kQuoteHeader);
    // Added to the stamp before it is split into fields, so the machine's zone has no effect:
    // offset 8 makes 28800 seconds, and stamp 0 reads as 08:00:00 on 1 January 1970.
    const int64_t zoneSeconds = int64_t{TimeZoneHourOffset(protocol::kAnnouncementZoneCode)} * 3600;
    for (size_t i = 0; i < n; ++i) {
        const Item& it = items[i];
        NET_PACK_PARSE& r = records[i + 1];
        // Announcement items are untyped and carry no pack header values.
        r.command = 0;
        r.objectId = 0;
        r.serviceKind = 0;
        r.flag = 0;
        std::tm t{};
        // The stamp is widened to 64 bits before the addition, so one near the 32-bit limit does
        // not overflow.
        SecondsToCalendar(int64_t{in.I32(it.at)} + zoneSeconds, &t);
        r.Reserve(6);
        protocol::PutField(r, "date", protocol::UnsignedText(protocol::DateNumber(t)));
        protocol::PutField(r, "time", protocol::UnsignedText(protocol::TimeNumber(t)));
        // The two type bytes follow the 4-byte stamp and are signed: 0xFF is written as -1.
        protocol::PutField(r, "info_type", protocol::SignedText(in.I8(it.at + 4)));
        protocol::PutField(r, "content_type", protocol::SignedText(in.I8(it.at + 5)));
        protocol::PutField(r, "title", in.Text(it.at + layout::kAnnouncementItemHead + 2, it.titleLen));
        protocol::PutField(r, "content", in.Text(it.contentAt, it.contentLen));
    }
    return protocol::Deliver(std::move(records), n + 1, count);
}

NET_PACK_PARSE* ParserSys146::Decode(const NET_PACK* pack, int* count) const
{
    const CountedList list{kCode, layout::kQuoteHeaderSize, layout::kQuoteCountOffset, kQuoteHeader,
                           layout::kGroupItemHead, layout::kGroupNameSize, layout::kCodeSize};
    // A group of 3 codes takes 2 + 3 = 5 fields: type_name, comm_num and comm1 to comm3.
    return DecodeCountedList(
        pack, count, list, [](size_t k) { return 2 + k; },
        [](const ByteReader& in, NET_PACK_PARSE& r, size_t off, size_t k) {
            protocol::PutField(r, "type_name", in.Text(off, layout::kGroupNameSize));
            protocol::PutField(r, "comm_num", protocol::UnsignedText(static_cast<uint32_t>(k)));
            // The codes lie back to back behind the item's head, each kCodeSize bytes wide.
            for (size_t c = 0; c < k; ++c)
                protocol::PutField(r, Numbered("comm", c + 1).c_str(),
                                   in.Text(off + layout::kGroupItemHead + c * layout::kCodeSize, layout::kCodeSize));
        });
}

// Delivers one record with the header fields and the document under xml. The 32-bit length at byte
// 13 comes directly after mark_code. A body that ends with its header is still accepted and gives
// an empty text, and a zero byte inside the document ends the text early.
NET_PACK_PARSE* ParserSys183::Decode(const NET_PACK* pack, int* count) const
{
    if (count)
        *count = 0;
    if (!pack)
        return nullptr;
    const ByteReader in = protocol::BodyOf(*pack);
    if (!in.Has(0, layout::kDocumentHeaderSize))
        return nullptr;
    auto records = protocol::MakeRecords(1, *pack, protocol::RecordContent::PublicMarketData);
    NET_PACK_PARSE& r = records[0];
    r.command = kCode;
    r.Reserve(protocol::KeyCount(kQuoteHeader) + 1);
    protocol::FillFields(r, in, 0, kQuoteHeader);
    // A length past the body takes the bytes present (Text clamps).
    protocol::PutField(r, "xml", in.Text(layout::kDocumentHeaderSize, in.U32(13)));
    return protocol::Deliver(std::move(records), 1, count);
}

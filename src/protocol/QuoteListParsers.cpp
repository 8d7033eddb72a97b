/*
 * Decodes the binary list answers from tables of field rules. A Decode method joins a header table
 * and an item table in a ListLayout, with the sizes and the position of the item count, and leaves
 * the reading to protocol::DecodeList. A rule gives the output name, the byte offset within the
 * header or item, and how the bytes are read. Most items are constant tables, while the quote and
 * depth items are assembled on first use from a common head and runs of level fields.
 */
#include "protocol/QuoteListParsers.h"

#include "protocol/LevelNames.h"
#include "protocol/ListDecoder.h"
#include "protocol/WireLayouts.h"

#include <vector>

namespace {

using protocol::FieldKind;
using protocol::FieldRule;
using protocol::ListLayout;
namespace layout = protocol::layout;

const FieldRule kQuoteHeader[] = {
    {"version", 0, FieldKind::U8},
    {"session_id", 1, FieldKind::I32},
    {"mark_code", 5, FieldKind::Text, 8},
};

// There is no mark_code here, unlike kQuoteHeader: the items in kMarket carry their own.
const FieldRule kMarketHeader[] = {
    {"version", 0, FieldKind::U8},
    {"session_id", 1, FieldKind::I32},
};

// A DateTime rule names two output fields for one 4-byte value, so the offsets step by 4 (40, 44,
// 48) although six names come out.
const FieldRule kMarket[] = {
    {"mark_code", 0, FieldKind::Text, 8},
    {"mark_name", 8, FieldKind::Text, 32},
    {"open_date", 40, FieldKind::DateTime, 0, "open_time"},
    {"close_date", 44, FieldKind::DateTime, 0, "close_time"},
    {"next_date", 48, FieldKind::DateTime, 0, "next_time"},
};

// The fields are packed in wire order: two single bytes at 40 and 41, a 16-bit start at 42, then
// 4-byte values from 44. The last text starts at 104 and ends before 136.
const FieldRule kCommodity[] = {
    {"comm_code", 0, FieldKind::Text, 8},
    {"comm_name", 8, FieldKind::Text, 32},
    {"trade_flag", 40, FieldKind::I8},
    {"trade_type", 41, FieldKind::I8},
    {"start", 42, FieldKind::U16},
    {"liquidity", 44, FieldKind::Price},
    {"price", 48, FieldKind::Price},
    {"volume", 52, FieldKind::Price},
    {"min_buy", 56, FieldKind::Price},
    {"end_date", 60, FieldKind::DateTime, 0, "end_time"},
    {"deliver_date", 64, FieldKind::DateTime, 0, "deliver_time"},
    {"exit_date", 68, FieldKind::DateTime, 0, "exit_time"},
    {"produce_area", 72, FieldKind::Text, 32},
    {"deliver_place", 104, FieldKind::Text, 32},
};

// Same item as kCommodity, printed differently.
const FieldRule kCommodityThird[] = {
    {"comm_code", 0, FieldKind::Text, 8},
    {"comm_name", 8, FieldKind::Text, 32},
    {"trade_flag", 40, FieldKind::I8AsUnsigned},
    {"trade_type", 41, FieldKind::I8AsUnsigned},
    {"start", 42, FieldKind::U16},
    {"liquidity", 44, FieldKind::Float},
    {"price", 48, FieldKind::Float},
    {"volume", 52, FieldKind::Float},
    {"min_buy", 56, FieldKind::Float},
    {"end_date", 60, FieldKind::DateTime, 0, "end_time"},
    {"deliver_date", 64, FieldKind::DateTime, 0, "deliver_time"},
    {"exit_date", 68, FieldKind::DateTime, 0, "exit_time"},
    {"produce_area", 72, FieldKind::Text, 32},
    {"deliver_place", 104, FieldKind::Text, 32},
};

// Bytes 40 to 43 hold one 32-bit start here, where kCommodity has two flags and a 16-bit start, so
// the tables cannot be exchanged. The dates stay plain numbers with no time field beside them.
const FieldRule kCommoditySecond[] = {
    {"comm_code", 0, FieldKind::Text, 8},
    {"comm_name", 8, FieldKind::Text, 32},
    {"start", 40, FieldKind::U32},
    {"liquidity", 44, FieldKind::Float},
    {"price", 48, FieldKind::Float},
    {"volume", 52, FieldKind::Float},
    {"min_buy", 56, FieldKind::Float},
    {"end_date", 60, FieldKind::U32},
    {"deliver", 64, FieldKind::U32},
    {"exit_date", 68, FieldKind::U32},
    {"produce_area", 72, FieldKind::Text, 32},
    {"deliver_place", 104, FieldKind::Text, 32},
};

const FieldRule kBasePrice[] = {
    {"comm_code", 0, FieldKind::Text, 8},
    {"last_strike", 8, FieldKind::Price},
    {"last_close", 12, FieldKind::Price},
    {"last_hold", 16, FieldKind::Price},
    {"max_rise", 20, FieldKind::Price},
    {"max_fall", 24, FieldKind::Price},
    {"open", 28, FieldKind::Price},
};

// Quote and depth items share their first 40 bytes; "average" is derived
// from money (24) and volume (20).
void AddQuoteHead(std::vector<FieldRule>& v)
{
    v.push_back({"comm_code", 0, FieldKind::Text, 8});
    v.push_back({"high", 8, FieldKind::Price});
    v.push_back({"low", 12, FieldKind::Price});
    v.push_back({"cur", 16, FieldKind::Price});
    // Offset 24 is money and the last argument, 20, is volume. The rule goes by offsets, so it can
    // stand before the two fields it is derived from.
    v.push_back({"average", 24, FieldKind::Average, 0, nullptr, 20});
    v.push_back({"volume", 20, FieldKind::Price});
    v.push_back({"money", 24, FieldKind::Price});
    v.push_back({"hold", 28, FieldKind::Price});
    v.push_back({"buy", 32, FieldKind::Price});
    v.push_back({"sell", 36, FieldKind::Price});
}

// Appends one rule per level, counted from 1, with level i at offset + (i - 1) * stride. For
// buy_volume in QuoteItem, level 3 is at 60 + 2 * 4 = 68. The stride is the distance between
// levels and the width the length of a text, so the two may differ; the numeric runs leave the
// width 0.
void AddLevels(std::vector<FieldRule>& v, const char* stem, int levels, size_t offset, size_t stride,
               FieldKind kind, size_t width = 0)
{
    for (int i = 1; i <= levels; ++i)
        v.push_back({protocol::LevelName(stem, i), offset + static_cast<size_t>(i - 1) * stride, kind, width});
}

const std::vector<FieldRule>& QuoteItem()
{
    static const std::vector<FieldRule> rules = [] {
        std::vector<FieldRule> v;
        AddQuoteHead(v);
        AddLevels(v, "buy_price", 5, 40, 4, FieldKind::Price);
        AddLevels(v, "buy_volume", 5, 60, 4, FieldKind::Price);
        AddLevels(v, "sell_price", 5, 80, 4, FieldKind::Price);
        AddLevels(v, "sell_volume", 5, 100, 4, FieldKind::Price);
        return v;
    }();
    return rules;
}

// A run starts where the one before it ends, at its start plus levels * stride: buy_account at 120
// gives 120 + 10 * 8 = 200 for buy_index. Changing one run therefore moves every offset after it,
// down to price at 600.
const std::vector<FieldRule>& DepthItem()
{
    static const std::vector<FieldRule> rules = [] {
        std::vector<FieldRule> v;
        AddQuoteHead(v);
        AddLevels(v, "buy_price", 10, 40, 4, FieldKind::Price);
        AddLevels(v, "buy_volume", 10, 80, 4, FieldKind::Price);
        AddLevels(v, "buy_account", 10, 120, 8, FieldKind::Text, 8);
        // Entries lie 12 bytes apart but the text is 10 wide, so the last two bytes of an entry
        // are not part of it. Level 10 starts at 200 + 9 * 12 = 308.
        AddLevels(v, "buy_index", 10, 200, 12, FieldKind::Text, 10);
        AddLevels(v, "sell_price", 10, 320, 4, FieldKind::Price);
        AddLevels(v, "sell_volume", 10, 360, 4, FieldKind::Price);
        AddLevels(v, "sell_account", 10, 400, 8, FieldKind::Text, 8);
        AddLevels(v, "sell_index", 10, 480, 12, FieldKind::Text, 10);
        v.push_back({"price", 600, FieldKind::Price});
        return v;
    }();
    return rules;
}

// The item table is held as a span, not copied, so it must outlive the returned layout. The
// constant tables and the function-local statics both do.
ListLayout QuoteList(int command, size_t itemSize, std::span<const FieldRule> item)
{
    return {command, command + 1, layout::kQuoteHeaderSize, layout::kQuoteCountOffset, 2, itemSize, kQuoteHeader,
            item};
}

} // namespace

NET_PACK_PARSE* ParserSys101::Decode(const NET_PACK* pack, int* count) const
{
    // Markets cannot go through QuoteList, which fixes the header table, its size and the count
    // offset to those of the quote header.
    static const ListLayout list{kCode,         kCode + 1, layout::kMarketHeaderSize, layout::kMarketCountOffset,
                                 2,             layout::kMarketItemSize, kMarketHeader, kMarket};
    return protocol::DecodeList(pack, count, list);
}

NET_PACK_PARSE* ParserSys103::Decode(const NET_PACK* pack, int* count) const
{
    return protocol::DecodeList(pack, count, QuoteList(kCode, layout::kCommodityItemSize, kCommodity));
}

NET_PACK_PARSE* ParserSys105::Decode(const NET_PACK* pack, int* count) const
{
    return protocol::DecodeList(pack, count, QuoteList(kCode, layout::kCommodity2ItemSize, kCommoditySecond));
}

NET_PACK_PARSE* ParserSys107::Decode(const NET_PACK* pack, int* count) const
{
    // Uses the same item size as 0x103; the difference lies in the table alone.
    return protocol::DecodeList(pack, count, QuoteList(kCode, layout::kCommodityItemSize, kCommodityThird));
}

NET_PACK_PARSE* ParserSys121::Decode(const NET_PACK* pack, int* count) const
{
    return protocol::DecodeList(pack, count, QuoteList(kCode, layout::kBasePriceItemSize, kBasePrice));
}

NET_PACK_PARSE* ParserSys123::Decode(const NET_PACK* pack, int* count) const
{
    return protocol::DecodeList(pack, count, QuoteList(kCode, layout::kQuoteItemSize, QuoteItem()));
}

NET_PACK_PARSE* ParserSys12D::Decode(const NET_PACK* pack, int* count) const
{
    return protocol::DecodeList(pack, count, QuoteList(kCode, layout::kDepthItemSize, DepthItem()));
}

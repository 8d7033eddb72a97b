#pragma once
// Table-driven record filling shared by the binary decoders: a layout is a
// list of FieldRule rows (key, offset, kind), read through ByteReader and
// added to a record in table order.
#include "common/NetPack.h"
#include "protocol/ByteReader.h"

#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace protocol {

enum class FieldKind : unsigned char {
    Text,          // zero-terminated text of `width` bytes
    U8,            // unsigned decimal of a byte
    I8,            // signed decimal of a byte
    I8AsUnsigned,  // a signed byte sign-extended, printed as unsigned 32-bit
    U16,           // unsigned decimal
    I32,           // signed decimal
    U32,           // unsigned decimal
    Price,         // float as price text
    Float,         // float as float text
    U16Price,      // unsigned 16-bit printed as price text
    DateTime,      // time value: two keys, `name` (date) and `name2` (time)
    DateTimeOrNow, // as DateTime; a refused value takes the current time
    Date,          // time value: its local date only
    Year,          // time value: its local calendar year
    Average,       // money at `offset`, volume at `offset2`: price text or "0"
};

struct FieldRule {
    constexpr FieldRule(const char* key, size_t at, FieldKind k, size_t w = 0, const char* key2 = nullptr,
                        size_t at2 = 0)
        : name(key), offset(at), kind(k), width(w), name2(key2), offset2(at2),
          nameLength(std::char_traits<char>::length(key)),
          name2Length(key2 ? std::char_traits<char>::length(key2) : 0)
    {
    }
    const char* name;
    size_t offset;
    FieldKind kind;
    size_t width;        // Text only
    const char* name2;   // DateTime: the time key
    size_t offset2;      // Average: the volume
    // Kept with the keys so that filling a record never measures them.
    size_t nameLength;
    size_t name2Length;
};

// Number of keys the rows add (DateTime rows add two).
unsigned KeyCount(std::span<const FieldRule> rules);
// The text bytes the rows' keys and values usually take in a record, with
// room for the longest single value: enough that filling a record rarely
// grows it, and little more, since a large answer holds thousands of them.
size_t TextBytes(std::span<const FieldRule> rules);
// Clear the record and reserve room for the rows' fields.
void ReserveFields(NET_PACK_PARSE& record, std::span<const FieldRule> rules);

// Appends the rows' keys to `record` (the caller reserves room for them with
// NET_PACK_PARSE::Reserve, so the record never grows while it is filled).
void FillFields(NET_PACK_PARSE& record, const ByteReader& in, size_t base, std::span<const FieldRule> rules);

// Appends one field.
inline void PutField(NET_PACK_PARSE& record, std::string_view name, std::string_view value)
{
    record.AppendField(name, value);
}

// What the records of a decoder can hold: market data of the quote service is
// public and skips wiping (see NetPack.h); anything else may hold secrets.
enum class RecordContent { MayHoldSecrets, PublicMarketData };

// n records (new[]), each with the pack's object id, service kind and flag.
std::unique_ptr<NET_PACK_PARSE[]> MakeRecords(size_t n, const NET_PACK& pack, RecordContent content);

// Hands a finished array to the caller with its count.
inline NET_PACK_PARSE* Deliver(std::unique_ptr<NET_PACK_PARSE[]> records, size_t n, int* count)
{
    if (count)
        *count = static_cast<int>(n);
    return records.release();
}

inline ByteReader BodyOf(const NET_PACK& pack) { return ByteReader(pack.Data(), pack.Length()); }

} // namespace protocol

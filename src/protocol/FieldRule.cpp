/*
 * Turns tables of field rules into named text fields of a record. FillFields walks the rows in
 * order, reads each value through ByteReader and appends its key and text, either from a finished
 * string or written straight into the record. KeyCount and TextBytes work out the room from the
 * same rows beforehand, so a new kind has to be handled in the counting and the filling alike.
 */
#include "protocol/FieldRule.h"

#include "protocol/ValueText.h"

#include <ctime>

namespace protocol {

unsigned KeyCount(std::span<const FieldRule> rules)
{
    unsigned n = 0;
    for (const FieldRule& rule : rules)
        n += (rule.kind == FieldKind::DateTime || rule.kind == FieldKind::DateTimeOrNow) ? 2 : 1;
    return n;
}

namespace {

// A typical value's length; the fixed-size kinds take their longest.
size_t ValueBytes(const FieldRule& rule)
{
    switch (rule.kind) {
    case FieldKind::Text:
        return rule.width;
    case FieldKind::U8:
        return 3;
    case FieldKind::I8:
        return 4;
    case FieldKind::U16:
        return 5;
    case FieldKind::I8AsUnsigned:
    case FieldKind::U32:
        return 10;
    case FieldKind::I32:
        return 11;
    // Eight characters for the date and six for the time. The extra byte belongs to the second
    // value, since TextBytes adds that byte only once per row.
    case FieldKind::DateTime:
    case FieldKind::DateTimeOrNow:
        return 8 + 1 + 6; // and the time key's name, added below
    case FieldKind::Date:
        return 8;
    case FieldKind::Year:
        return 4;
    case FieldKind::Price:
    case FieldKind::Float:
    case FieldKind::U16Price:
    case FieldKind::Average:
        return 9; // up to 999999.99; longer ones grow the record
    }
    return kTextBufferSize;
}

inline void Put(NET_PACK_PARSE& record, const FieldRule& rule, const char* value, size_t n)
{
    record.AppendField(std::string_view(rule.name, rule.nameLength), std::string_view(value, n));
}

inline void Put(NET_PACK_PARSE& record, const FieldRule& rule, const char* value, const char* end)
{
    Put(record, rule, value, static_cast<size_t>(end - value));
}

inline void Put(NET_PACK_PARSE& record, const FieldRule& rule, std::string_view value)
{
    Put(record, rule, value.data(), value.size());
}

// A value written straight into the record by write(buffer), which returns
// the end of the text (at most kTextBufferSize - 1 bytes).
template <typename Write>
inline void PutWritten(NET_PACK_PARSE& record, const FieldRule& rule, Write write)
{
    // The room asked for is the full buffer size, whatever the value needs; EndField then fixes
    // the real length from where the writer stopped.
    char* out = record.BeginField(std::string_view(rule.name, rule.nameLength), kTextBufferSize);
    record.EndField(static_cast<size_t>(write(out) - out));
}

// The date and time keys of one time value.
void PutDateTime(NET_PACK_PARSE& record, const FieldRule& rule, const std::tm* t)
{
    char buf[kTextBufferSize];
    // A null time still adds both keys, each with 0, so the fields added agree with KeyCount.
    const char* end = t ? WriteUnsigned(buf, DateNumber(*t)) : WriteUnsigned(buf, 0);
    Put(record, rule, buf, end);
    end = t ? WriteUnsigned(buf, TimeNumber(*t)) : WriteUnsigned(buf, 0);
    record.AppendField(std::string_view(rule.name2, rule.name2Length),
                       std::string_view(buf, static_cast<size_t>(end - buf)));
}

} // namespace

size_t TextBytes(std::span<const FieldRule> rules)
{
    // Starts with one whole text buffer because PutWritten asks for that much even for a short
    // last value. A U8 row named "version" then adds 7 + 1 + 3 + 1 = 12 bytes.
    size_t n = kTextBufferSize;
    for (const FieldRule& rule : rules)
        n += rule.nameLength + 1 + ValueBytes(rule) + 1 + (rule.name2 ? rule.name2Length + 1 : 0);
    return n;
}

void ReserveFields(NET_PACK_PARSE& record, std::span<const FieldRule> rules)
{
    // Goes before FillFields, as it also empties the record.
    record.Reserve(KeyCount(rules), TextBytes(rules));
}

// Offsets in the rows are relative to base: in an item at 100, a row with offset 12 reads from
// byte 112. A row that lies past the end of the body still adds its key, made from a zero or empty
// text, so the caller checks the whole header or item with Has first.
void FillFields(NET_PACK_PARSE& record, const ByteReader& in, size_t base,
                std::span<const FieldRule> rules)
{
    for (const FieldRule& rule : rules) {
        const size_t at = base + rule.offset;
        switch (rule.kind) {
        case FieldKind::Text:
            Put(record, rule, in.TextView(at, rule.width));
            break;
        case FieldKind::U8:
            PutWritten(record, rule, [&](char* out) { return WriteUnsigned(out, in.U8(at)); });
            break;
        case FieldKind::I8:
            PutWritten(record, rule, [&](char* out) { return WriteSigned(out, in.I8(at)); });
            break;
        case FieldKind::I8AsUnsigned:
            PutWritten(record, rule, [&](char* out) {
                // Sign extension comes before the unsigned cast: the byte 0xFF becomes -1 and is
                // written as 4294967295, where U8 would give 255.
                return WriteUnsigned(out, static_cast<uint32_t>(static_cast<int32_t>(in.I8(at))));
            });
            break;
        case FieldKind::U16:
            PutWritten(record, rule, [&](char* out) { return WriteUnsigned(out, in.U16(at)); });
            break;
        case FieldKind::I32:
            PutWritten(record, rule, [&](char* out) { return WriteSigned(out, in.I32(at)); });
            break;
        case FieldKind::U32:
            PutWritten(record, rule, [&](char* out) { return WriteUnsigned(out, in.U32(at)); });
            break;
        case FieldKind::Price:
            PutWritten(record, rule, [&](char* out) { return WritePrice(out, in.F32(at)); });
            break;
        case FieldKind::Float:
            Put(record, rule, FloatText(in.F32(at)));
            break;
        case FieldKind::U16Price:
            // A float holds every 16-bit integer exactly, so the conversion loses nothing.
            PutWritten(record, rule, [&](char* out) { return WritePrice(out, static_cast<float>(in.U16(at))); });
            break;
        case FieldKind::DateTime: {
            std::tm t{};
            PutDateTime(record, rule, LocalCalendar(in.I32(at), &t) ? &t : nullptr);
            break;
        }
        case FieldKind::DateTimeOrNow: {
            std::tm t{};
            if (!LocalCalendar(in.I32(at), &t)) {
                const std::time_t now = std::time(nullptr);
                localtime_r(&now, &t);
            }
            PutDateTime(record, rule, &t);
            break;
        }
        case FieldKind::Date: {
            std::tm t{};
            const bool ok = LocalCalendar(in.I32(at), &t);
            PutWritten(record, rule, [&](char* out) { return WriteUnsigned(out, ok ? DateNumber(t) : 0); });
            break;
        }
        case FieldKind::Year:
            Put(record, rule, LocalYearText(in.I32(at)));
            break;
        case FieldKind::Average: {
            const float volume = in.F32(base + rule.offset2);
            // Avoids dividing by zero, also when the volume lies past the body and therefore reads
            // as 0. Otherwise money 500 over volume 4 is written as the price 125.
            if (volume == 0.0f)
                Put(record, rule, "0", 1);
            else
                PutWritten(record, rule, [&](char* out) { return WritePrice(out, in.F32(at) / volume); });
            break;
        }
        }
    }
}

// Leaves command to the decoder, since header and item records get different ones. The unique_ptr
// owns the array until Deliver releases it, so leaving a decoder early frees the records.
std::unique_ptr<NET_PACK_PARSE[]> MakeRecords(size_t n, const NET_PACK& pack, RecordContent content)
{
    std::unique_ptr<NET_PACK_PARSE[]> records(new NET_PACK_PARSE[n]);
    for (size_t i = 0; i < n; ++i) {
        records[i].SetPublic(content == RecordContent::PublicMarketData);
        records[i].objectId = pack.objectId;
        records[i].serviceKind = pack.serviceKind;
        records[i].flag = pack.flag;
    }
    return records;
}

} // namespace protocol

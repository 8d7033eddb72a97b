/*
 * Fills records by numbered slot instead of by appending. FillFields walks the specs, turns each
 * value into text and sets name and value at *slot, which moves on by one for each key. The caller
 * owns that counter and can carry it from one call to the next, so several tables and single
 * PutField calls fill one record in sequence. KeyCount tells how many slots a table takes.
 */
#include "protocol/FieldSpec.h"

#include "protocol/ValueText.h"

#include <ctime>

namespace protocol {

unsigned KeyCount(std::span<const FieldSpec> specs)
{
    unsigned n = 0;
    for (const FieldSpec& s : specs)
        n += (s.kind == FieldKind::DateTime || s.kind == FieldKind::DateTimeOrNow) ? 2 : 1;
    return n;
}

void PutField(NET_PACK_PARSE& record, unsigned* slot, const char* name, const std::string& value)
{
    record.SetName(*slot, name);
    record.SetValue(*slot, value.c_str());
    ++*slot;
}

namespace {

// Takes plain characters so that numbers written into the stack buffer need no std::string.
void PutChars(NET_PACK_PARSE& record, unsigned* slot, const char* name, const char* value)
{
    record.SetName(*slot, name);
    record.SetValue(*slot, value);
    ++*slot;
}

} // namespace

void FillFields(NET_PACK_PARSE& record, unsigned* slot, const ByteReader& in, size_t base,
                std::span<const FieldSpec> specs)
{
    char buf[kTextBufferSize];
    for (const FieldSpec& s : specs) {
        const size_t at = base + s.offset;
        switch (s.kind) {
        case FieldKind::Text:
            PutField(record, slot, s.name, in.Text(at, s.width));
            break;
        case FieldKind::U8:
            WriteUnsigned(buf, in.U8(at));
            PutChars(record, slot, s.name, buf);
            break;
        case FieldKind::I8:
            WriteSigned(buf, in.I8(at));
            PutChars(record, slot, s.name, buf);
            break;
        case FieldKind::I8AsUnsigned:
            // The byte 0xFE reads as -2, is widened with its sign and comes out as 4294967294.
            PutField(record, slot, s.name, UnsignedText(static_cast<uint32_t>(static_cast<int32_t>(in.I8(at)))));
            break;
        case FieldKind::U16:
            WriteUnsigned(buf, in.U16(at));
            PutChars(record, slot, s.name, buf);
            break;
        case FieldKind::I32:
            WriteSigned(buf, in.I32(at));
            PutChars(record, slot, s.name, buf);
            break;
        case FieldKind::U32:
            WriteUnsigned(buf, in.U32(at));
            PutChars(record, slot, s.name, buf);
            break;
        case FieldKind::Price:
            WritePrice(buf, in.F32(at));
            PutChars(record, slot, s.name, buf);
            break;
        case FieldKind::Float:
            PutField(record, slot, s.name, FloatText(in.F32(at)));
            break;
        case FieldKind::U16Price:
            PutField(record, slot, s.name, PriceText(static_cast<float>(in.U16(at))));
            break;
        // Takes two slots, as KeyCount assumes for this kind.
        case FieldKind::DateTime: {
            const DateTimeText dt = LocalDateTimeText(in.I32(at));
            PutField(record, slot, s.name, dt.date);
            PutField(record, slot, s.name2, dt.time);
            break;
        }
        case FieldKind::DateTimeOrNow: {
            std::tm t{};
            // A refused stamp is replaced by one reading of the clock, so the date and the time
            // belong to the same moment.
            if (!LocalCalendar(in.I32(at), &t)) {
                const std::time_t now = std::time(nullptr);
                localtime_r(&now, &t);
            }
            PutField(record, slot, s.name, UnsignedText(DateNumber(t)));
            PutField(record, slot, s.name2, UnsignedText(TimeNumber(t)));
            break;
        }
        case FieldKind::Date:
            PutField(record, slot, s.name, LocalDateTimeText(in.I32(at)).date);
            break;
        case FieldKind::Year:
            PutField(record, slot, s.name, LocalYearText(in.I32(at)));
            break;
        case FieldKind::Average:
            // Both offsets count from base: with offset 32 and offset2 28 in an item at 100, the
            // money is read at 132 and the volume at 128.
            PutField(record, slot, s.name, AverageText(in.F32(at), in.F32(base + s.offset2)));
            break;
        }
    }
}

// Each record starts with the pack's object id, service kind and flag; command is not set here and
// stays the caller's task.
std::unique_ptr<NET_PACK_PARSE[]> MakeRecords(size_t n, const NET_PACK& pack)
{
    std::unique_ptr<NET_PACK_PARSE[]> records(new NET_PACK_PARSE[n]);
    for (size_t i = 0; i < n; ++i) {
        records[i].objectId = pack.objectId;
        records[i].serviceKind = pack.serviceKind;
        records[i].flag = pack.flag;
    }
    return records;
}

} // namespace protocol

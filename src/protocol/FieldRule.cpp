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

void PutField(NET_PACK_PARSE& record, unsigned* slot, const char* name, const std::string& value)
{
    record.SetName(*slot, name);
    record.SetValue(*slot, value.c_str());
    ++*slot;
}

namespace {

void PutChars(NET_PACK_PARSE& record, unsigned* slot, const char* name, const char* value)
{
    record.SetName(*slot, name);
    record.SetValue(*slot, value);
    ++*slot;
}

} // namespace

void FillFields(NET_PACK_PARSE& record, unsigned* slot, const ByteReader& in, size_t base,
                std::span<const FieldRule> rules)
{
    char buf[kTextBufferSize];
    for (const FieldRule& rule : rules) {
        const size_t at = base + rule.offset;
        switch (rule.kind) {
        case FieldKind::Text:
            PutField(record, slot, rule.name, in.Text(at, rule.width));
            break;
        case FieldKind::U8:
            WriteUnsigned(buf, in.U8(at));
            PutChars(record, slot, rule.name, buf);
            break;
        case FieldKind::I8:
            WriteSigned(buf, in.I8(at));
            PutChars(record, slot, rule.name, buf);
            break;
        case FieldKind::I8AsUnsigned:
            PutField(record, slot, rule.name, UnsignedText(static_cast<uint32_t>(static_cast<int32_t>(in.I8(at)))));
            break;
        case FieldKind::U16:
            WriteUnsigned(buf, in.U16(at));
            PutChars(record, slot, rule.name, buf);
            break;
        case FieldKind::I32:
            WriteSigned(buf, in.I32(at));
            PutChars(record, slot, rule.name, buf);
            break;
        case FieldKind::U32:
            WriteUnsigned(buf, in.U32(at));
            PutChars(record, slot, rule.name, buf);
            break;
        case FieldKind::Price:
            WritePrice(buf, in.F32(at));
            PutChars(record, slot, rule.name, buf);
            break;
        case FieldKind::Float:
            PutField(record, slot, rule.name, FloatText(in.F32(at)));
            break;
        case FieldKind::U16Price:
            PutField(record, slot, rule.name, PriceText(static_cast<float>(in.U16(at))));
            break;
        case FieldKind::DateTime: {
            const DateTimeText dt = LocalDateTimeText(in.I32(at));
            PutField(record, slot, rule.name, dt.date);
            PutField(record, slot, rule.name2, dt.time);
            break;
        }
        case FieldKind::DateTimeOrNow: {
            std::tm t{};
            if (!LocalCalendar(in.I32(at), &t)) {
                const std::time_t now = std::time(nullptr);
                localtime_r(&now, &t);
            }
            PutField(record, slot, rule.name, UnsignedText(DateNumber(t)));
            PutField(record, slot, rule.name2, UnsignedText(TimeNumber(t)));
            break;
        }
        case FieldKind::Date:
            PutField(record, slot, rule.name, LocalDateTimeText(in.I32(at)).date);
            break;
        case FieldKind::Year:
            PutField(record, slot, rule.name, LocalYearText(in.I32(at)));
            break;
        case FieldKind::Average:
            PutField(record, slot, rule.name, AverageText(in.F32(at), in.F32(base + rule.offset2)));
            break;
        }
    }
}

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

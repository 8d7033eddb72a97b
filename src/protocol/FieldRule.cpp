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

// The date and time keys of one time value.
void PutDateTime(NET_PACK_PARSE& record, const FieldRule& rule, const std::tm* t)
{
    char buf[kTextBufferSize];
    const char* end = t ? WriteUnsigned(buf, DateNumber(*t)) : WriteUnsigned(buf, 0);
    Put(record, rule, buf, end);
    end = t ? WriteUnsigned(buf, TimeNumber(*t)) : WriteUnsigned(buf, 0);
    record.AppendField(std::string_view(rule.name2, rule.name2Length),
                       std::string_view(buf, static_cast<size_t>(end - buf)));
}

} // namespace

void FillFields(NET_PACK_PARSE& record, const ByteReader& in, size_t base,
                std::span<const FieldRule> rules)
{
    char buf[kTextBufferSize];
    for (const FieldRule& rule : rules) {
        const size_t at = base + rule.offset;
        switch (rule.kind) {
        case FieldKind::Text:
            Put(record, rule, in.TextView(at, rule.width));
            break;
        case FieldKind::U8:
            Put(record, rule, buf, WriteUnsigned(buf, in.U8(at)));
            break;
        case FieldKind::I8:
            Put(record, rule, buf, WriteSigned(buf, in.I8(at)));
            break;
        case FieldKind::I8AsUnsigned:
            Put(record, rule, buf, WriteUnsigned(buf, static_cast<uint32_t>(static_cast<int32_t>(in.I8(at)))));
            break;
        case FieldKind::U16:
            Put(record, rule, buf, WriteUnsigned(buf, in.U16(at)));
            break;
        case FieldKind::I32:
            Put(record, rule, buf, WriteSigned(buf, in.I32(at)));
            break;
        case FieldKind::U32:
            Put(record, rule, buf, WriteUnsigned(buf, in.U32(at)));
            break;
        case FieldKind::Price:
            Put(record, rule, buf, WritePrice(buf, in.F32(at)));
            break;
        case FieldKind::Float:
            Put(record, rule, FloatText(in.F32(at)));
            break;
        case FieldKind::U16Price:
            Put(record, rule, buf, WritePrice(buf, static_cast<float>(in.U16(at))));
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
            Put(record, rule, buf, WriteUnsigned(buf, ok ? DateNumber(t) : 0));
            break;
        }
        case FieldKind::Year:
            Put(record, rule, LocalYearText(in.I32(at)));
            break;
        case FieldKind::Average: {
            const float volume = in.F32(base + rule.offset2);
            if (volume == 0.0f)
                Put(record, rule, "0", 1);
            else
                Put(record, rule, buf, WritePrice(buf, in.F32(at) / volume));
            break;
        }
        }
    }
}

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

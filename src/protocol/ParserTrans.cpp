/*
 * Translates between the trading text form, key=value fields set apart by BEL pairs, and records.
 * For an answer, the function number is mapped to record types, the body is copied and cut in
 * place, and the rows become records, with a summary record in front when the two types differ.
 * For a request, the command is mapped to a function number and the fields are joined into one
 * text. SplitTradeRecords runs the same cutting and filling on a bare body whose types the caller
 * passes in.
 */
#include "protocol/ParserTrans.h"

#include "platform/SecureWipe.h"
#include "protocol/TradeFunctionMap.h"

#include <charconv>
#include <cstring>
#include <string_view>

namespace {

constexpr char kBel = '\a';

// A view of one cut field. The pointers lead into the work buffer, so a Field is usable only while
// that buffer lives.
struct Field {
    const char* key;
    size_t keyLength;
    const char* value;
    size_t valueLength;
};

bool KeyIs(const Field& f, std::string_view key)
{
    return f.keyLength == key.size() && std::memcmp(f.key, key.data(), key.size()) == 0;
}

struct Split {
    std::vector<Field> fields;
    std::vector<size_t> rowStarts; // index into fields of each row's first field
    // data() is null while the field has not been seen.
    std::string_view errorNo;
    std::string_view errorInfo;
};

// Cuts keys and values in place (zero over "=" and over the first byte behind
// the field); buf holds n body bytes plus one spare byte for the last one.
// Servers rely on the exact rules: a field ends where the next BEL pair begins
// (the pair wholly inside the body); a field that itself begins with a BEL
// pair, or is followed by none, runs to the end of the body; a field without
// "=" rejects the answer, empty ones included.
bool SplitFields(char* buf, size_t n, Split* out)
{
    // Keys and values are read as C texts: a zero byte in the body ends its
    // field's text there. Without one, the lengths the cuts give are exact.
    const bool hasZero = std::memchr(buf, 0, n) != nullptr;
    bool rowPending = true;
    size_t off = 0;
    while (off < n) {
        size_t end = n;
        if (!(off + 1 < n && buf[off] == kBel && buf[off + 1] == kBel)) {
            for (const char* p = buf + off + 1; p + 1 < buf + n;) {
                // The search stops one byte short of the body's end, so p[1] is still a body byte.
                // A single BEL is stepped over and stays part of the field.
                p = static_cast<const char*>(std::memchr(p, kBel, static_cast<size_t>(buf + n - 1 - p)));
                if (!p)
                    break;
                if (p[1] == kBel) {
                    end = static_cast<size_t>(p - buf);
                    break;
                }
                ++p;
            }
        }
        auto* eq = static_cast<char*>(std::memchr(buf + off, '=', end - off));
        if (!eq)
            return false;
        *eq = 0;
        // For the last field end can equal n, and this then writes the spare byte.
        buf[end] = 0;
        if (rowPending) {
            out->rowStarts.push_back(out->fields.size());
            rowPending = false;
        }
        Field f{buf + off, static_cast<size_t>(eq - (buf + off)), eq + 1, static_cast<size_t>(buf + end - (eq + 1))};
        if (hasZero) {
            f.keyLength = std::strlen(f.key);
            f.valueLength = std::strlen(f.value);
        }
        out->fields.push_back(f);
        // Only the first row supplies the error texts, and the first match wins. An empty value
        // still has a non-null pointer, so it counts as seen.
        if (out->rowStarts.size() == 1) {
            if (!out->errorNo.data() && KeyIs(f, "error_no"))
                out->errorNo = {f.value, f.valueLength};
            if (!out->errorInfo.data() && KeyIs(f, "error_info"))
                out->errorInfo = {f.value, f.valueLength};
        }
        // havelast closes its row whatever its value. The next field, if there is one, opens
        // another: a=1, havelast=0, a=2, havelast=1 gives row starts 0 and 2, with no empty row at
        // the end.
        if (KeyIs(f, "havelast"))
            rowPending = true;
        // Skips the BEL pair. When the field ran to the end this goes past n, which ends the loop.
        off = end + 2;
    }
    return true;
}

void FillRow(NET_PACK_PARSE& r, int type, const Split& s, size_t row, bool addMissingErrorNo)
{
    const size_t first = s.rowStarts[row];
    const size_t last = (row + 1 < s.rowStarts.size()) ? s.rowStarts[row + 1] : s.fields.size();
    r.command = type;
    size_t bytes = addMissingErrorNo ? sizeof "error_no" + sizeof kMissingErrorNo : 0;
    for (size_t i = first; i < last; ++i)
        bytes += s.fields[i].keyLength + s.fields[i].valueLength + 2;
    r.Reserve(static_cast<unsigned>(last - first + (addMissingErrorNo ? 1 : 0)), bytes);
    for (size_t i = first; i < last; ++i)
        r.AppendField({s.fields[i].key, s.fields[i].keyLength}, {s.fields[i].value, s.fields[i].valueLength});
    if (addMissingErrorNo)
        r.AppendField("error_no", kMissingErrorNo);
}

void FillSummary(NET_PACK_PARSE& r, int type, const Split& s)
{
    r.command = type;
    r.Reserve(2);
    r.AppendField("error_no", s.errorNo.data() ? s.errorNo : std::string_view(kMissingErrorNo));
    r.AppendField("error_info", s.errorInfo.data() ? s.errorInfo : std::string_view(""));
}

// The copy of a body that splitting cuts up; wiped when done, since answers
// carry account data.
struct WorkBuffer {
    // The extra byte, zero from the start, gives the last field room for its terminator.
    explicit WorkBuffer(const unsigned char* body, size_t n) : bytes(n + 1, 0)
    {
        if (n)
            std::memcpy(bytes.data(), body, n);
    }
    ~WorkBuffer() { platform::SecureWipe(bytes.data(), bytes.size()); }
    WorkBuffer(const WorkBuffer&) = delete;
    WorkBuffer& operator=(const WorkBuffer&) = delete;
    std::vector<char> bytes;
};

// One BEL is enough to refuse a text, since next to a separator it would shift where the pair is
// found.
bool HasForbidden(std::string_view s)
{
    return s.find_first_of("\a\r\n") != std::string_view::npos;
}

} // namespace

bool ParserTrans::CanDecode(const NET_PACK* pack) const
{
    return pack != nullptr && (pack->objectId == 6 || pack->objectId == 18);
}

bool ParserTrans::CanEncode(const NET_PACK_PARSE* request) const
{
    return request != nullptr && request->command >= kTradeCommandFirst && request->command <= kTradeCommandLast;
}

NET_PACK_PARSE* ParserTrans::Decode(const NET_PACK* pack, int* count) const
{
    if (count)
        *count = 0;
    if (!pack)
        return nullptr;
    int summary = 0;
    int detail = 0;
    if (!TradeFunctionToCommand(pack->objectId, pack->command, &summary, &detail))
        return nullptr;
    if (pack->Length() == 0 || !pack->Data())
        return nullptr;
    WorkBuffer work(pack->Data(), pack->Length());
    Split s;
    s.fields.reserve(64);
    if (!SplitFields(work.bytes.data(), pack->Length(), &s) || s.rowStarts.empty())
        return nullptr;
    // Equal types mean the answer has no separate summary record. Two rows then give two records,
    // and three when the types differ.
    const bool withSummary = summary != detail;
    const size_t n = s.rowStarts.size() + (withSummary ? 1 : 0);
    std::unique_ptr<NET_PACK_PARSE[]> records(new NET_PACK_PARSE[n]);
    size_t at = 0;
    if (withSummary)
        FillSummary(records[at++], summary, s);
    // Without a summary record the first row is the only place for a missing error number, so it
    // is added there.
    for (size_t row = 0; row < s.rowStarts.size(); ++row)
        FillRow(records[at++], detail, s, row, row == 0 && !withSummary && !s.errorNo.data());
    if (count)
        *count = static_cast<int>(n);
    return records.release();
}

int FindUnsendableField(const NET_PACK_PARSE& request)
{
    for (unsigned i = 0; i < request.Count(); ++i)
        if (HasForbidden(request.Name(i)) || HasForbidden(request.Value(i)))
            return static_cast<int>(i);
    return -1;
}

NET_PACK* ParserTrans::Encode(const NET_PACK_PARSE* request) const { return Encode(request, nullptr); }

// Repeats the checks of Encode in the same order and words the first that fails; an empty text
// means the request can be sent. The two must change together, or Encode could refuse with no
// reason given. The message names the field but leaves its value out.
std::string TradeRequestRefusal(const NET_PACK_PARSE* request)
{
    if (request == nullptr)
        return "no request";
    if (request->command < kTradeCommandFirst || request->command > kTradeCommandLast)
        return "command " + std::to_string(request->command) + " is not a trading request";
    int function = 0;
    if (!CommandToTradeFunction(request->serviceKind, request->command, &function))
        return "command " + std::to_string(request->command) + " of service " + std::to_string(request->serviceKind) +
               " has no server function";
    const int bad = FindUnsendableField(*request);
    if (bad >= 0)
        return "field " + std::to_string(bad) + " \"" + std::string(request->Name(static_cast<unsigned>(bad))) +
               "\" holds a BEL byte or a line break";
    return std::string();
}

NET_PACK* ParserTrans::Encode(const NET_PACK_PARSE* request, std::string* refusal) const
{
    int function = 0;
    // CanEncode comes first because it also rejects a null request, which the later tests read
    // through.
    if (!CanEncode(request) || !CommandToTradeFunction(request->serviceKind, request->command, &function) ||
        FindUnsendableField(*request) >= 0) {
        if (refusal)
            *refusal = TradeRequestRefusal(request);
        return nullptr;
    }

    size_t size = 24; // "func=", the number and its separator: reserved whole, so no unwiped copy is left behind
    // The 3 stands for the equals sign and the BEL pair. For function 301 and one field a=1 the
    // reserve is 24 + 5 = 29 bytes and the body takes 15.
    for (unsigned i = 0; i < request->Count(); ++i)
        size += request->Name(i).size() + request->Value(i).size() + 3;
    std::string body;
    body.reserve(size);
    char num[16];
    body += "func=";
    body.append(num, std::to_chars(num, num + sizeof num, function).ptr);
    body += "\a\a";
    for (unsigned i = 0; i < request->Count(); ++i) {
        body += request->Name(i);
        body += '=';
        body += request->Value(i);
        body += "\a\a";
    }
    auto* pack = new NET_PACK();
    pack->SetData(body.data(), static_cast<unsigned>(body.size()));
    platform::SecureWipe(body); // the body holds the trading password
    // The pack carries the server's function number here, while the object id and service kind
    // come over from the request unchanged.
    pack->command = function;
    pack->flag = 1;
    pack->objectId = request->objectId;
    pack->serviceKind = request->serviceKind;
    return pack;
}

// Returns 1 with an empty list for a null or empty body, where Decode gives null, and 0 when a
// field has no equals sign or out is null.
int SplitTradeRecords(int summary, int detail, const char* body, size_t length, ParseList* out)
{
    if (!out)
        return 0;
    // Cleared before parsing, so a failed call leaves no records of an earlier one.
    DeleteParseList(out);
    WorkBuffer work(reinterpret_cast<const unsigned char*>(body), body ? length : 0);
    Split s;
    if (!SplitFields(work.bytes.data(), body ? length : 0, &s))
        return 0;
    if (s.rowStarts.empty())
        return 1;
    const bool withSummary = summary != detail;
    if (withSummary) {
        out->push_back(std::make_unique<NET_PACK_PARSE>());
        FillSummary(*out->back(), summary, s);
    }
    for (size_t row = 0; row < s.rowStarts.size(); ++row) {
        out->push_back(std::make_unique<NET_PACK_PARSE>());
        FillRow(*out->back(), detail, s, row, row == 0 && !withSummary && !s.errorNo.data());
    }
    return 1;
}

void DeleteParseList(ParseList* list)
{
    if (list)
        list->clear();
}

/*
 * Builds the log messages for received, parsed, sent and raw network data, and the time stamp, hex
 * and secret-field helpers that go with them. Each builder fills a new message owned by the caller
 * and leaves queuing or posting to it. Secrets are kept out in two ways: packets made of fields
 * hide single values by field name, while undivided bodies are shown or replaced whole. For the
 * whole ones, only what is recognised as quote traffic is shown, so an unknown title or
 * destination ends up redacted. No state is shared between calls.
 */
#include "app/LogMessages.h"

#include "common/NetPack.h"

#include <cstdio>

namespace {

constexpr int kObjectQuoteLink = 2;
constexpr int kObjectTradeLink = 3;
constexpr int kObjectTransferText = 6;
constexpr int kObjectTradeText = 18;
constexpr int kKindQuote = 5;
constexpr int kKindTransfer = 6;
constexpr int kKindTrade = 18;

constexpr int kLevelParsed = 1;
constexpr int kLevelRaw = 1;
constexpr int kLevelSend = 8;

bool IsTradingText(int id) { return id == kObjectTransferText || id == kObjectTradeText; }

// "[net object: %d] [command: %d]\n" of a received packet, "... [net
// command: %d]\n" of the others.
std::string Header(int object, int command, bool received)
{
    char line[96];
    if (received)
        std::snprintf(line, sizeof line, "[net object: %d] [command: %d]\n", object, command);
    else
        std::snprintf(line, sizeof line, "[net object: %d] [net command: %d]\n", object, command);
    return line;
}

// A packet not made of fields adds nothing. Each field takes two indented lines, name then value;
// a secret field keeps its name, so the log still shows it was present.
void AppendFields(const NET_PACK& pack, std::string* out)
{
    const auto* fields = dynamic_cast<const NET_PACK_PARSE*>(&pack);
    if (fields == nullptr)
        return;
    for (unsigned i = 0; i < fields->Count(); ++i) {
        const std::string_view name = fields->Name(i);
        *out += '\t';
        *out += name;
        *out += "\n\t";
        *out += IsSecretLogField(name) ? std::string_view(kLogRedacted) : std::string_view(fields->Value(i));
        *out += '\n';
    }
}

// An empty body adds nothing, not even the redaction mark, so the mark tells that there was
// content.
void AppendBody(const NET_PACK& pack, bool redact, std::string* out)
{
    if (pack.Length() == 0)
        return;
    if (redact)
        *out += kLogRedacted;
    else
        out->append(reinterpret_cast<const char*>(pack.Data()), pack.Length());
}

// The form must match how the caller fills the message: 0 goes with SetText, 1 with SetBytes.
std::unique_ptr<IPCS_LOG_MES> NewLog(int form, int module, int level, std::string_view title)
{
    auto m = std::make_unique<IPCS_LOG_MES>();
    m->form = form;
    m->module = module;
    m->level = level;
    m->title.Assign(title.data(), title.size());
    return m;
}

void SetText(IPCS_LOG_MES& m, const std::string& text) { m.text.Assign(text.data(), text.size()); }

void SetBytes(IPCS_LOG_MES& m, const std::string& bytes)
{
    m.SetData(bytes.data(), static_cast<int>(bytes.size()));
}

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

} // namespace

std::string FormatLogTimestamp() { return FormatLogTimestamp(std::time(nullptr)); }

std::string FormatLogTimestamp(time_t when)
{
    // localtime_r fills this local structure, so threads do not share a result. Years count from
    // 1900 and months from 0: 112 and 2 print as 2012-03.
    std::tm tm{};
    localtime_r(&when, &tm);
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "[%04d-%02d-%02d %02d:%02d:%02d]", tm.tm_year + 1900, tm.tm_mon + 1,
                  tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
    return stamp;
}

// Each byte becomes two digits and a blank, the last one included: 0x0A 0xFF gives "0A FF ", six
// characters as reserved. Null gives an empty text.
std::string HexDump(const void* bytes, size_t length)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    if (bytes == nullptr)
        return out;
    out.reserve(length * 3);
    const auto* p = static_cast<const unsigned char*>(bytes);
    for (size_t i = 0; i < length; ++i) {
        out += kDigits[p[i] >> 4];
        out += kDigits[p[i] & 0x0F];
        out += ' ';
    }
    return out;
}

bool IsSecretLogField(std::string_view name)
{
    // A blank or a capital letter must not let a secret through.
    const auto b = name.find_first_not_of(' ');
    if (b == std::string_view::npos)
        return false;
    // Trims blanks at both ends only: " Password " has its first letter at 1 and its last at 8, so
    // 8 characters are kept.
    name = name.substr(b, name.find_last_not_of(' ') - b + 1);
    // Entries here must be lower case, since only the field's name is lowered before comparing.
    // The whole name has to match, not a part of it.
    for (std::string_view secret : {"password", "new_password", "kf_sign_b64", "id_no"}) {
        if (name.size() != secret.size())
            continue;
        bool same = true;
        for (size_t i = 0; i < name.size() && same; ++i)
            same = LowerAscii(name[i]) == secret[i];
        if (same)
            return true;
    }
    return false;
}

std::unique_ptr<IPCS_LOG_MES> MakeReceiveLog(const NET_PACK& packet, std::string_view title, int level)
{
    auto m = NewLog(1, kLogNet, level, title);
    std::string bytes = Header(packet.objectId, packet.command, true);
    // The body is shown only under the quote title and only when the object id is not one of the
    // trading texts, which can arrive on the quote link too.
    AppendBody(packet, title != kQuoteReceiveTitle || IsTradingText(packet.objectId), &bytes);
    bytes += '\n';
    SetBytes(*m, bytes);
    return m;
}

std::unique_ptr<IPCS_LOG_MES> MakeParsedPackLog(const NET_PACK& record)
{
    auto m = NewLog(0, kLogProtocol, kLevelParsed, "Parse Pack");
    std::string text = Header(record.objectId, record.command, false);
    AppendFields(record, &text);
    SetText(*m, text);
    return m;
}

const char* SendTitle(int serviceKind)
{
    if (serviceKind == kKindQuote)
        return kQuoteSendTitle;
    if (serviceKind == kKindTransfer || serviceKind == kKindTrade)
        return kTradeSendTitle;
    return "";
}

std::unique_ptr<IPCS_LOG_MES> MakeSendLog(std::string_view title, const NET_PACK& packet)
{
    if (packet.Form() == NET_PACK_FORM_FIELDS) {
        auto m = NewLog(0, kLogNet, kLevelSend, title);
        std::string text;
        AppendFields(packet, &text);
        SetText(*m, text);
        return m;
    }
    auto m = NewLog(1, kLogNet, kLevelSend, title);
    // The service kind fills the header's object slot here, unlike in a received packet's entry.
    std::string bytes = Header(packet.serviceKind, packet.command, false);
    // A raw packet goes to the trade link by its object id or service kind.
    const bool toTrade = packet.objectId == kObjectTradeLink || packet.serviceKind == kKindTransfer ||
                         packet.serviceKind == kKindTrade;
    // Trade wins when both could apply: object id 2 with the transfer kind counts as trade, as in
    // SendNetPack, and its body is hidden.
    const bool toQuote = packet.objectId == kObjectQuoteLink && !toTrade;
    AppendBody(packet, title != kQuoteSendTitle || !toQuote, &bytes);
    bytes += '\n';
    SetBytes(*m, bytes);
    return m;
}

// Raw bytes are not yet split into packets or fields, so nothing can be hidden selectively: the
// quote side is dumped in full and anything else is replaced by the mark.
std::unique_ptr<IPCS_LOG_MES> MakeRawBytesLog(std::string_view title, const void* bytes, size_t length)
{
    auto m = NewLog(0, kLogNet, kLevelRaw, title);
    SetText(*m, title == kQuoteRawTitle ? HexDump(bytes, length) : std::string(kLogRedacted));
    return m;
}

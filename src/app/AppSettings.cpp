/*
 * Decodes a headerless binary settings file into an APP_SET and turns parts of it into broadcast
 * messages. LoadAppSettings opens the file and ReadItems walks it in its fixed order, each helper
 * consuming exactly its item from the shared stream, so the order of the reads is the file format.
 * Reading stops at the first item that is cut short, and what was stored before it stays. The Make
 * functions only read the settings and return a new message owned by the caller.
 */
#include "app/AppSettings.h"

#include "common/QuotaSettings.h"
#include "common/SharedHelpers.h"

#include <algorithm>
#include <cstring>
#include <fstream>

namespace {

// Assembles the value byte by byte, so neither host byte order nor alignment matters: 10 27 00 00
// gives 10000. The casts come before the shifts so that a high byte of 0x80 or more does not shift
// into the sign bit of an int.
uint32_t Le32(const unsigned char* p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

// A short read may already have overwritten part of out, so callers pass a local buffer and copy
// to the settings only after success.
bool ReadBytes(std::istream& in, unsigned char* out, size_t n)
{
    in.read(reinterpret_cast<char*>(out), static_cast<std::streamsize>(n));
    return static_cast<size_t>(in.gcount()) == n;
}

bool ReadU32(std::istream& in, uint32_t* out)
{
    unsigned char b[4];
    if (!ReadBytes(in, b, sizeof b))
        return false;
    *out = Le32(b);
    return true;
}

// ReadShortString clears its output first: read into a scratch string so
// that a string cut short leaves the setting as it was.
bool ReadText(std::istream& in, std::string* out)
{
    std::string text;
    if (!ReadShortString(in, &text))
        return false;
    *out = std::move(text);
    return true;
}

// Returns false at the first item that is not whole. Nothing is rolled back, and no later item can
// be read because its position depends on the lengths before it.
bool ReadItems(std::istream& in, APP_SET* s)
{
    if (!ReadText(in, &s->windowTitle) || !ReadText(in, &s->secondText))
        return false;
    uint32_t mask = 0;
    if (!ReadU32(in, &mask))
        return false;
    s->logSet.moduleMask = static_cast<int>(mask);
    if (!ReadU32(in, &mask))
        return false;
    s->logSet.levelMask = static_cast<int>(mask);
    // Cleared as soon as both are read, so an intact file leaves the log
    // off; a file cut before the level mask keeps the module mask.
    s->logSet.moduleMask = 0;
    s->logSet.levelMask = 0;

    if (!ReadText(in, &s->statusText) || !ReadText(in, &s->commText))
        return false;
    unsigned char countBytes[2];
    if (!ReadBytes(in, countBytes, sizeof countBytes))
        return false;
    // The count is signed: FF FF becomes -1 and the loop reads no texts, and the largest list is
    // 32767 entries.
    const auto count = static_cast<int16_t>(countBytes[0] | countBytes[1] << 8);
    for (int i = 0; i < count; ++i) {
        std::string text;
        if (!ReadShortString(in, &text))
            return false;
        // Appended as they are read, so texts before a cut are kept. Loading twice into the same
        // object would add to the list rather than replace it.
        s->textList.push_back(std::move(text));
    }
    for (SettingsFont& font : s->fonts) {
        // The whole record is read before it is decoded, so a cut record leaves this font as it
        // was.
        unsigned char record[SettingsFont::kFileSize];
        if (!ReadBytes(in, record, sizeof record))
            return false;
        font = SettingsFont::FromBytes(record);
    }
    // These eleven are stored one by one, so a cut here keeps the colours already read and the
    // defaults of the rest.
    for (int i = 0; i < 11; ++i) {
        uint32_t color = 0;
        if (!ReadU32(in, &color))
            return false;
        s->colors[i] = color;
    }
    // The last six colours are one block: all or none.
    unsigned char block[6 * 4];
    if (!ReadBytes(in, block, sizeof block))
        return false;
    for (int i = 0; i < 6; ++i)
        s->colors[11 + i] = Le32(block + 4 * i);
    return true;
}

} // namespace

SettingsFont SettingsFont::FromBytes(const unsigned char* b)
{
    // The offsets follow the file record: five 32-bit fields at 0 to 16, eight single bytes at 20
    // to 27 and the face name at 28 to 59, 60 bytes in all.
    SettingsFont f;
    f.height = static_cast<int32_t>(Le32(b));
    f.width = static_cast<int32_t>(Le32(b + 4));
    f.escapement = static_cast<int32_t>(Le32(b + 8));
    f.orientation = static_cast<int32_t>(Le32(b + 12));
    f.weight = static_cast<int32_t>(Le32(b + 16));
    f.italic = b[20];
    f.underline = b[21];
    f.strikeOut = b[22];
    f.charSet = b[23];
    f.outPrecision = b[24];
    f.clipPrecision = b[25];
    f.quality = b[26];
    f.pitchAndFamily = b[27];
    std::memcpy(f.faceName, b + 28, sizeof f.faceName);
    return f;
}

APP_SET::APP_SET()
{
    const IPCS_QUOTA_COLOR defaults;
    // The copy below fills a kColorCount array from the message's defaults, so the build must stop
    // if the two counts ever differ.
    static_assert(IPCS_QUOTA_COLOR::kColorCount == kColorCount);
    std::copy(std::begin(defaults.colors), std::end(defaults.colors), colors);
}

bool LoadAppSettings(const std::string& path, APP_SET* settings)
{
    if (settings == nullptr)
        return false;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    // The result is dropped on purpose of the contract: a short file still counts as loaded.
    ReadItems(in, settings);
    return true;
}

std::unique_ptr<IPCS_STATUS_SET> MakeStatusSet(const APP_SET& settings)
{
    auto m = std::make_unique<IPCS_STATUS_SET>();
    // One byte is held back for the terminator, and a longer text is cut by bytes.
    const size_t n = std::min(settings.statusText.size(), sizeof m->text - 1);
    std::memcpy(m->text, settings.statusText.data(), n);
    m->text[n] = '\0';
    return m;
}

std::unique_ptr<IPCS_STATUS_COMM> MakeStatusComm(const APP_SET& settings)
{
    auto m = std::make_unique<IPCS_STATUS_COMM>();
    // No terminator is added: a text that fills the array leaves none, so a reader must go by the
    // array size.
    std::memcpy(m->text, settings.commText.data(), std::min(settings.commText.size(), sizeof m->text));
    m->value = 0;
    // The count is set before the loop, which fills the strings by index. Each text is passed as a
    // C string, so one with a zero byte inside ends there.
    m->SetCount(static_cast<unsigned>(settings.textList.size()));
    for (size_t i = 0; i < settings.textList.size(); ++i)
        INTER_PACK::SetString(m->strings[i], settings.textList[i].c_str());
    return m;
}

std::unique_ptr<IPCS_QUOTA_FONT> MakeQuotaFont(const APP_SET& settings)
{
    auto m = std::make_unique<IPCS_QUOTA_FONT>();
    for (int i = 0; i < APP_SET::kFontCount; ++i) {
        const SettingsFont& f = settings.fonts[i];
        QuotaFontSlot& slot = m->fonts[i];
        slot.height = f.height;
        slot.width = f.width;
        slot.escapement = f.escapement;
        slot.orientation = f.orientation;
        slot.weight = f.weight;
        slot.italic = f.italic;
        slot.underline = f.underline;
        slot.strikeOut = f.strikeOut;
        slot.charSet = f.charSet;
        slot.outPrecision = f.outPrecision;
        slot.clipPrecision = f.clipPrecision;
        slot.quality = f.quality;
        slot.pitchAndFamily = f.pitchAndFamily;
        // Copied raw, so a face name without a terminator arrives without one. The length is that
        // of the slot's array, which must not be larger than the 32 bytes of the source.
        std::memcpy(slot.faceName, f.faceName, sizeof slot.faceName);
    }
    return m;
}

std::unique_ptr<IPCS_QUOTA_COLOR> MakeQuotaColor(const APP_SET& settings)
{
    auto m = std::make_unique<IPCS_QUOTA_COLOR>();
    // The length comes from the settings' array; the message's array matches it through the count
    // asserted in APP_SET's constructor.
    std::copy(std::begin(settings.colors), std::end(settings.colors), m->colors);
    return m;
}

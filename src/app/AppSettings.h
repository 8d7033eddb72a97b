#pragma once
// The controller's settings, read once at start from base2.dat in the program
// directory. The file has no header and no padding: short strings (16-bit
// little-endian length, then the bytes), 32-bit masks, a counted text list,
// three 60-byte font records and seventeen colours. The client never writes
// the file; it comes with the installation.
#include "common/StatusMessages.h"
#include "platform/Colors.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class IPCS_QUOTA_COLOR;
class IPCS_QUOTA_FONT;

// One font description as the settings file stores it: five 32-bit fields,
// eight 8-bit fields and a 32-byte face name (not always terminated), 60
// bytes in all. All zero asks for the default face.
struct SettingsFont {
    int32_t height = 0;
    int32_t width = 0;
    int32_t escapement = 0;
    int32_t orientation = 0;
    int32_t weight = 0;
    uint8_t italic = 0;
    uint8_t underline = 0;
    uint8_t strikeOut = 0;
    uint8_t charSet = 0;
    uint8_t outPrecision = 0;
    uint8_t clipPrecision = 0;
    uint8_t quality = 0;
    uint8_t pitchAndFamily = 0;
    char faceName[32] = {};

    static constexpr size_t kFileSize = 60;
    // Decodes one record of kFileSize bytes.
    static SettingsFont FromBytes(const unsigned char* bytes);
    bool operator==(const SettingsFont&) const = default;
};

struct APP_SET {
    static constexpr int kFontCount = 3;
    static constexpr int kColorCount = 17;

    APP_SET();
    virtual ~APP_SET() = default;

    IPCS_LOG_SET logSet;       // module and level mask of the log
    std::string windowTitle;   // forced onto the main window
    std::string secondText;    // read, not used
    std::string statusText;    // IPCS_STATUS_SET takes at most its first 16 bytes
    std::string commText;      // IPCS_STATUS_COMM takes its first 8 bytes
    std::vector<std::string> textList;
    SettingsFont fonts[kFontCount];
    // The quotation views' own defaults until the file supplies colours.
    platform::COLORREF colors[kColorCount];
};

// Reads base2.dat into *settings, item by item; each item is stored as soon
// as it is whole, and the first item that cannot be read whole ends the
// reading with the items before it kept. Both log masks are cleared right
// after they are read, so an intact file leaves the log off. False only when
// the file cannot be opened (the settings keep their defaults); a short file
// is not an error.
bool LoadAppSettings(const std::string& path, APP_SET* settings);

// The start-up broadcasts made from the settings: the status text bounded to
// 16 bytes; the communication text's first 8 bytes (fewer when shorter), the
// value 0 and the text list; the fonts, each in the first 60 bytes of its
// slot; the colours in file order.
std::unique_ptr<IPCS_STATUS_SET> MakeStatusSet(const APP_SET& settings);
std::unique_ptr<IPCS_STATUS_COMM> MakeStatusComm(const APP_SET& settings);
std::unique_ptr<IPCS_QUOTA_FONT> MakeQuotaFont(const APP_SET& settings);
std::unique_ptr<IPCS_QUOTA_COLOR> MakeQuotaColor(const APP_SET& settings);

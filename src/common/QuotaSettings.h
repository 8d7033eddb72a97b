#pragma once
// Broadcasts of the quotation display settings: fonts, colours and refresh
// periods, sent by the controller at frame creation.
#include "common/InterPack.h"
#include "platform/Colors.h"

#include <cstddef>
#include <cstdint>

// One font slot: a font description in the 60-byte layout of the settings
// file, followed by 32 bytes that stay zero.
struct QuotaFontSlot {
    int32_t height;
    int32_t width;
    int32_t escapement;
    int32_t orientation;
    int32_t weight;
    uint8_t italic;
    uint8_t underline;
    uint8_t strikeOut;
    uint8_t charSet;
    uint8_t outPrecision;
    uint8_t clipPrecision;
    uint8_t quality;
    uint8_t pitchAndFamily;
    char faceName[32];
    uint8_t reserved[32];
};
static_assert(sizeof(QuotaFontSlot) == 92);
static_assert(offsetof(QuotaFontSlot, italic) == 20);
static_assert(offsetof(QuotaFontSlot, faceName) == 28);
static_assert(offsetof(QuotaFontSlot, reserved) == 60);

class IPCS_QUOTA_FONT : public INTER_PACK_TRANSMIT {
public:
    IPCS_QUOTA_FONT() : INTER_PACK_TRANSMIT(IPC_QUOTA_FONT) {}
    INTER_PACK* Clone() const override { return ClonePack(*this); }
    void CopyFrom(const INTER_PACK& source) override;
    int NeedsUIThread() const override { return 0; }

    QuotaFontSlot fonts[3] = {};
};

class IPCS_QUOTA_COLOR : public INTER_PACK_TRANSMIT {
public:
    static constexpr int kColorCount = 17;
    IPCS_QUOTA_COLOR();
    INTER_PACK* Clone() const override { return ClonePack(*this); }
    void CopyFrom(const INTER_PACK& source) override;
    int NeedsUIThread() const override { return 0; }

    platform::COLORREF colors[kColorCount];
};

class IPCS_QUOTA_REFRESH_TIME : public INTER_PACK_TRANSMIT {
public:
    IPCS_QUOTA_REFRESH_TIME() : INTER_PACK_TRANSMIT(IPC_QUOTA_REFRESH_TIME) {}
    INTER_PACK* Clone() const override { return ClonePack(*this); }
    void CopyFrom(const INTER_PACK& source) override;
    int NeedsUIThread() const override { return 0; }

    int period = 5000;     // ms between refreshes; the quote store's request time-out
    int shortPeriod = 1000; // ms between refreshes after an order; the store's polling interval
    int count = 5;          // short-period rounds after an order
};

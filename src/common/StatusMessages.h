#pragma once
// Broadcasts of status texts, errors, server time and log settings.
#include "common/FixedText.h"
#include "common/InterPack.h"

#include <string>
#include <vector>

class IPCS_STATUS_COMM : public INTER_PACK_TRANSMIT {
public:
    IPCS_STATUS_COMM() : INTER_PACK_TRANSMIT(IPC_STATUS_COMM) {}
    INTER_PACK* Clone() const override { return ClonePack(*this); }
    void CopyFrom(const INTER_PACK& source) override;
    int NeedsUIThread() const override { return 0; }

    // Frees the held strings; then n null slots.
    void SetCount(unsigned n);
    int Count() const { return static_cast<int>(strings.size()); }
    // The 8 text bytes, bounded: all 8 when no terminator is among them.
    std::string Text() const { return ReadFixedText(text); }

    char text[8] = {}; // no terminator when all 8 bytes are used
    int value = 0;
    std::vector<PackString> strings;
};

class IPCS_STATUS_SET : public INTER_PACK_TRANSMIT {
public:
    IPCS_STATUS_SET() : INTER_PACK_TRANSMIT(IPC_STATUS_SET) {}
    INTER_PACK* Clone() const override { return ClonePack(*this); }
    void CopyFrom(const INTER_PACK& source) override;
    int NeedsUIThread() const override { return 0; }
    std::string Text() const { return ReadFixedText(text); }

    char text[17] = {};
};

class IPCS_ERROR : public INTER_PACK_TRANSMIT {
public:
    IPCS_ERROR() : INTER_PACK_TRANSMIT(IPC_ERROR) {}
    INTER_PACK* Clone() const override { return ClonePack(*this); }
    void CopyFrom(const INTER_PACK& source) override;
    int NeedsUIThread() const override { return 0; }

    int errorCode = 0;
    PackString text;
};

class IPCS_TIME_CORRE : public INTER_PACK_TRANSMIT {
public:
    IPCS_TIME_CORRE() : INTER_PACK_TRANSMIT(IPC_TIME_CORRE) {}
    INTER_PACK* Clone() const override { return ClonePack(*this); }
    void CopyFrom(const INTER_PACK& source) override;
    int NeedsUIThread() const override { return 0; }

    int serverDate = 0; // yyyymmdd
    int serverTime = 0; // hhmmss
    int tick = 0;       // millisecond tick count at which that server time held
};

class IPCS_LOG_SET : public INTER_PACK_TRANSMIT {
public:
    IPCS_LOG_SET() : INTER_PACK_TRANSMIT(IPC_LOG_SET) {}
    INTER_PACK* Clone() const override { return ClonePack(*this); }
    void CopyFrom(const INTER_PACK& source) override;
    int NeedsUIThread() const override { return 0; }

    int moduleMask = 0;
    int levelMask = 0;
};

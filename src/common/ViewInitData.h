#pragma once
// The login data the controller keeps, handed to every trading view. It holds
// the trading password: NET_PACK_PARSE wipes its texts when freed.
#include "common/InterPack.h"
#include "common/NetPack.h"

class IPCS_VIEW_INIT_DATA : public INTER_PACK_TRANSMIT {
public:
    IPCS_VIEW_INIT_DATA() : INTER_PACK_TRANSMIT(IPC_VIEW_INIT_DATA) {}
    INTER_PACK* Clone() const override { return ClonePack(*this); }
    void CopyFrom(const INTER_PACK& source) override;
    int NeedsUIThread() const override { return 0; }

    NET_PACK_PARSE loginData;
};

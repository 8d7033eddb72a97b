#pragma once
// The quote data manager as the controller sees it: a receiver whose own
// worker answers the views' quote data requests and hosts the quote store
// and the history store.
#include "common/PackRegist.h"

class IDataMgr : public IPackRegist {
public:
    ~IDataMgr() override = default;

    // Broadcasting thread: reads only constant command tables.
    bool Accept(const INTER_PACK* message) override = 0;
    // Worker thread.
    void Process(INTER_PACK& message) override = 0;
    void IdleTick() override = 0;

    // Fresh stores, then the worker. 1 online (after the quote login), 0
    // offline (markets from Data/Day). The quote store's result.
    virtual int Start(int online) = 0;
    // Worker stopped, every open request answered empty, both stores gone.
    // Call after the manager has been removed from the receivers.
    virtual void Release() = 0;
};

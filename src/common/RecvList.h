#pragma once
// The decoded records of one received packet, broadcast by the controller's
// receive path: each item is an INTER_PACK_NET owning one NET_PACK_PARSE.
#include "common/InterPack.h"

#include <memory>
#include <vector>

class IPCS_RECV_LIST : public INTER_PACK_TRANSMIT {
public:
    IPCS_RECV_LIST() : INTER_PACK_TRANSMIT(IPC_RECV_LIST) {}
    INTER_PACK* Clone() const override { return ClonePack(*this); }
    // Deep: every item is cloned.
    void CopyFrom(const INTER_PACK& source) override;
    int NeedsUIThread() const override { return 0; }

    // Deletes every item; for n > 0 the list then holds n empty slots.
    void SetCount(int n);
    int Count() const { return static_cast<int>(items_.size()); }
    // Null outside 0 .. count - 1 (and for an empty slot).
    INTER_PACK* GetItem(int i) const;
    // Fills slot i (taking ownership); false, deleting the item, when i is
    // outside the list.
    bool SetItem(int i, std::unique_ptr<INTER_PACK> item);
    // True when some category-1 item holds a pack whose command is one of
    // the n commands.
    bool ContainsCommand(const int* commands, int n) const;

private:
    std::vector<std::unique_ptr<INTER_PACK>> items_;
};

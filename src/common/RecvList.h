#pragma once
// The decoded records of one received packet, broadcast by the controller's
// receive path: each item is an INTER_PACK_NET owning one NET_PACK_PARSE.
//
// A broadcast clones the list once per receiver, so copies share the items:
// they are read-only once shared, and changing a shared list (SetCount,
// SetItem) first gives it items of its own.
#include "common/InterPack.h"

#include <memory>
#include <vector>

class NET_PACK_PARSE;

class IPCS_RECV_LIST : public INTER_PACK_TRANSMIT {
public:
    IPCS_RECV_LIST() : INTER_PACK_TRANSMIT(IPC_RECV_LIST) {}
    INTER_PACK* Clone() const override { return ClonePack(*this); }
    // Shares the source's items (which nobody changes while shared).
    void CopyFrom(const INTER_PACK& source) override;
    int NeedsUIThread() const override { return 0; }

    // Deletes every item; for n > 0 the list then holds n empty slots.
    void SetCount(int n);
    int Count() const { return items_ ? static_cast<int>(items_->size()) : 0; }
    // Null outside 0 .. count - 1 (and for an empty slot). Read-only.
    const INTER_PACK* GetItem(int i) const;
    // Fills slot i (taking ownership); false, deleting the item, when i is
    // outside the list.
    bool SetItem(int i, std::unique_ptr<INTER_PACK> item);
    // True when some category-1 item holds a pack whose command is one of
    // the n commands.
    bool ContainsCommand(const int* commands, int n) const;
    // The named-field records of `command` held by category-1 items, in
    // list order; they live as long as the list.
    std::vector<const NET_PACK_PARSE*> Records(int command) const;

    // The requester an answer is delivered to (AnswerRouting); 0 when the
    // answer is for every receiver that accepts it.
    int requester = 0;

private:
    using Items = std::vector<std::unique_ptr<INTER_PACK>>;
    // Gives this list items of its own before a change.
    void Unshare();

    std::shared_ptr<Items> items_;
};

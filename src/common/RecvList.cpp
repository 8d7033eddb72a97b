/*
 * Holds a packet's records behind one shared pointer, so copying a list costs no item copies.
 * SetItem goes through Unshare before it writes, while SetCount simply starts a new vector. The
 * searches skip empty slots and items that are no network packs.
 */
#include "common/RecvList.h"

#include "common/NetMessages.h"

void IPCS_RECV_LIST::SetCount(int n)
{
    // A fresh vector: the old items may be shared with other copies.
    items_ = std::make_shared<Items>(n > 0 ? static_cast<size_t>(n) : 0);
}

const INTER_PACK* IPCS_RECV_LIST::GetItem(int i) const
{
    if (i < 0 || i >= Count())
        return nullptr;
    return (*items_)[static_cast<size_t>(i)].get();
}

void IPCS_RECV_LIST::Unshare()
{
    // A count of 1 means this list is the sole holder and may write in place.
    if (!items_ || items_.use_count() == 1)
        return;
    auto own = std::make_shared<Items>(items_->size());
    for (size_t i = 0; i < own->size(); ++i)
        if ((*items_)[i])
            (*own)[i].reset((*items_)[i]->Clone());
    // Pointers taken earlier from GetItem or Records still refer to the old items, which live only
    // while another list holds them.
    items_ = std::move(own);
}

bool IPCS_RECV_LIST::SetItem(int i, std::unique_ptr<INTER_PACK> item)
{
    // Tested before Unshare, so a refused index does not clone the items.
    if (i < 0 || i >= Count())
        return false;
    Unshare();
    (*items_)[static_cast<size_t>(i)] = std::move(item);
    return true;
}

bool IPCS_RECV_LIST::ContainsCommand(const int* commands, int n) const
{
    if (commands == nullptr || n <= 0 || !items_)
        return false;
    for (const auto& item : *items_) {
        if (!item || item->Category() != IPC_CATEGORY_NET)
            continue;
        const auto* net = dynamic_cast<const INTER_PACK_NET*>(item.get());
        if (!net || !net->pack)
            continue;
        for (int k = 0; k < n; ++k)
            if (net->pack->command == commands[k])
                return true;
    }
    return false;
}

std::vector<const NET_PACK_PARSE*> IPCS_RECV_LIST::Records(int command) const
{
    std::vector<const NET_PACK_PARSE*> out;
    if (!items_)
        return out;
    for (const auto& item : *items_) {
        if (!item || item->Category() != IPC_CATEGORY_NET)
            continue;
        const auto* net = dynamic_cast<const INTER_PACK_NET*>(item.get());
        // The form test makes the static_cast below valid; ContainsCommand needs none, as it reads
        // only the command.
        if (net && net->pack && net->pack->Form() == NET_PACK_FORM_FIELDS && net->pack->command == command)
            out.push_back(static_cast<const NET_PACK_PARSE*>(net->pack.get()));
    }
    return out;
}

void IPCS_RECV_LIST::CopyFrom(const INTER_PACK& source)
{
    const auto* s = CopySource(this, source);
    if (!s)
        return;
    items_ = s->items_;
    requester = s->requester;
}

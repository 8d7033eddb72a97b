#pragma once
// An answer of the exchange decoded by the client's protocol into the list
// the controller would broadcast: for tests that feed the quote store, the
// data manager or a view directly, without a controller.
#include "SimPacket.h"

#include "common/NetPack.h"
#include "common/RecvList.h"
#include "protocol/IProtocol.h"

#include <memory>

namespace simtest {

inline void DecodeAnswer(IProtocol& protocol, const exsim::Packet& answer, IPCS_RECV_LIST* list)
{
    NET_PACK pack;
    pack.objectId = answer.objectId;
    pack.serviceKind = answer.kind;
    pack.command = answer.command;
    pack.flag = answer.flag;
    pack.SetData(answer.body.data(), static_cast<unsigned>(answer.body.size()));
    NET_PACK_PARSE* records = nullptr;
    int count = 0;
    protocol.Decode(&pack, &records, &count);
    list->SetCount(count);
    for (int i = 0; i < count; ++i) {
        auto item = std::make_unique<INTER_PACK_NET>();
        item->pack.reset(records[i].Clone());
        list->SetItem(i, std::move(item));
    }
    protocol.ReleaseArray(records);
}

} // namespace simtest

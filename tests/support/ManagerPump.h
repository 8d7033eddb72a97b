#pragma once
// The controller's part between a data manager and the test exchange, for
// the exchange tests: the manager's queued broadcasts handed round, its
// queued sends put on the wire, and the exchange's answers decoded back.
#include "common/NetMessages.h"
#include "common/RecvList.h"
#include "datamgr/DataMgr.h"
#include "exchange-sim/DecodedAnswer.h"
#include "exchange-sim/SimFixture.h"
#include "protocol/IProtocol.h"

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <functional>
#include <memory>

namespace testsupport {

// Until `done` holds or 10 s have passed: a pass of the manager, each queued
// broadcast to the manager (and to `alsoTo` when given), the queued sends
// out, and one answer, waited for up to `wait`, back to the manager.
inline void PumpManager(DataMgr& mgr, simtest::SimClient& client, IProtocol& protocol,
                        std::deque<std::unique_ptr<INTER_PACK>>& broadcast,
                        std::deque<std::unique_ptr<INTER_PACK_NET_SEND>>& outbox, std::chrono::milliseconds wait,
                        const std::function<bool()>& done,
                        const std::function<void(const INTER_PACK&)>& alsoTo = {})
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done() && std::chrono::steady_clock::now() < end) {
        mgr.RunPass();
        while (!broadcast.empty()) {
            const std::unique_ptr<INTER_PACK> m = std::move(broadcast.front());
            broadcast.pop_front();
            if (mgr.Accept(m.get()))
                mgr.Push(m.get());
            if (alsoTo)
                alsoTo(*m);
        }
        while (!outbox.empty()) {
            ASSERT_TRUE(client.SendPack(*outbox.front()->pack));
            outbox.pop_front();
        }
        const auto answer = client.Next(wait);
        if (!answer)
            continue;
        IPCS_RECV_LIST list;
        simtest::DecodeAnswer(protocol, *answer, &list);
        if (mgr.Accept(&list))
            mgr.Push(&list);
    }
}

} // namespace testsupport

#pragma once
// Quote-server answers as the controller broadcasts them (a header record
// and its items), and the commodity codes the data benchmarks use.
#include "common/NetMessages.h"
#include "common/NetPack.h"
#include "common/RecvList.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

using Fields = std::vector<std::pair<std::string, std::string>>;

inline std::unique_ptr<IPCS_RECV_LIST> MakeAnswer(int command, const Fields& head, int itemCommand,
                                                  const std::vector<Fields>& items)
{
    auto list = std::make_unique<IPCS_RECV_LIST>();
    list->SetCount(static_cast<int>(items.size()) + 1);
    for (size_t i = 0; i <= items.size(); ++i) {
        auto record = std::make_unique<NET_PACK_PARSE>();
        record->command = i == 0 ? command : itemCommand;
        for (const auto& [k, v] : i == 0 ? head : items[i - 1])
            record->AddField(k, v);
        auto item = std::make_unique<INTER_PACK_NET>();
        item->pack = std::move(record);
        list->SetItem(static_cast<int>(i), std::move(item));
    }
    return list;
}

inline std::string Code(int i) { return "C" + std::to_string(i); }

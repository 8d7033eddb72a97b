/*
 * Builds in memory the messages that the history tests feed in. YearAnswer and RecentAnswer turn a
 * list of dates into bar records through BarItem, then pass them with a header record to Answer,
 * which wraps each record in its own pack. The header sits in slot 0 and the bars follow in the
 * order given. Market fills a market description directly. The caller owns each list or market
 * returned, and nothing is shared between calls.
 */
#pragma once
// Building the broadcasts the history store is fed: record lists as the
// decoders produce them, and market descriptions.
#include "common/NetMessages.h"
#include "common/NetPack.h"
#include "common/QuotaMark.h"
#include "common/RecvList.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace historytest {

using Fields = std::vector<std::pair<std::string, std::string>>;

struct Record {
    int command;
    Fields fields;
};

inline std::unique_ptr<IPCS_RECV_LIST> Answer(const Record& header, const std::vector<Record>& items)
{
    auto list = std::make_unique<IPCS_RECV_LIST>();
    // One slot more than there are items, for the header: three bars make four slots. The count is
    // set before the slots are filled.
    list->SetCount(static_cast<int>(items.size()) + 1);
    const auto put = [&](int slot, const Record& r) {
        auto pack = std::make_unique<NET_PACK_PARSE>();
        pack->command = r.command;
        for (const auto& [name, value] : r.fields)
            pack->AddField(name, value);
        auto item = std::make_unique<INTER_PACK_NET>();
        item->pack = std::move(pack);
        list->SetItem(slot, std::move(item));
    };
    put(0, header);
    for (size_t i = 0; i < items.size(); ++i)
        put(static_cast<int>(i) + 1, items[i]);
    return list;
}

// Only the command, date and close vary. Values are text, as in a decoded pack, and the command
// must match the header: 294 under 293, 296 under 295.
inline Record BarItem(int command, int date, const std::string& close)
{
    return {command,
            {{"date", std::to_string(date)}, {"max_rise", "0"}, {"max_fall", "0"}, {"open", "1.00"}, {"high", "2.00"},
             {"low", "0.50"}, {"close", close}, {"average", "1.25"}, {"volume", "10.00"}, {"money", "12.50"},
             {"hold", "0"}, {"buy_num", "3.00"}, {"sell_num", "4.00"}}};
}

inline std::unique_ptr<IPCS_RECV_LIST> YearAnswer(const std::string& market, const std::string& commodity,
                                                  const std::string& year, const std::vector<int>& dates)
{
    std::vector<Record> items;
    // The close follows the position in the list, so the third date gets "12.50". RecentAnswer
    // counts from 20 instead, which lets a test see which answer a stored bar came from.
    for (size_t i = 0; i < dates.size(); ++i)
        items.push_back(BarItem(294, dates[i], std::to_string(10 + i) + ".50"));
    return Answer({293, {{"version", "1"}, {"mark_code", market}, {"comm_code", commodity}, {"year", year}}}, items);
}

inline std::unique_ptr<IPCS_RECV_LIST> RecentAnswer(const std::string& market, const std::string& commodity,
                                                    int date, const std::vector<int>& dates)
{
    std::vector<Record> items;
    for (size_t i = 0; i < dates.size(); ++i)
        items.push_back(BarItem(296, dates[i], std::to_string(20 + i) + ".00"));
    return Answer({295, {{"mark_code", market}, {"comm_code", commodity}, {"date", std::to_string(date)}}}, items);
}

inline std::unique_ptr<IPCS_QUOTA_MARK> Market(const std::string& code,
                                               const std::vector<std::pair<std::string, std::string>>& commodities)
{
    auto mark = std::make_unique<IPCS_QUOTA_MARK>();
    WriteFixedText(mark->mark_code, sizeof mark->mark_code, code, sizeof mark->mark_code);
    // Set before entries is indexed below.
    mark->SetCount(static_cast<unsigned>(commodities.size()));
    for (size_t i = 0; i < commodities.size(); ++i) {
        auto& e = mark->entries[i];
        WriteFixedText(e.comm_code, sizeof e.comm_code, commodities[i].first, sizeof e.comm_code);
        // The limit is the 32 bytes that the history file header has for the name, not the size of
        // this field.
        WriteFixedText(e.comm_name, sizeof e.comm_name, commodities[i].second, 32);
        // Identical for every commodity, so tests can expect fixed values.
        e.start = 7;
        e.liquidity = 2.5f;
    }
    return mark;
}

} // namespace historytest

/*
 * Builds the messages that trading views receive and collects the ones they send. A test describes
 * an answer as Record values, MakeList turns them into a list to push, and Posted keeps clones of
 * what comes back out, which Field and CommandOf then read.
 */
#pragma once
// Answers and login data as the controller hands them to the trading views,
// and a post callback that keeps what a view sends.
#include "common/InterPack.h"
#include "common/NetMessages.h"
#include "common/PackRegist.h"
#include "common/RecvList.h"
#include "common/ViewInitData.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace oetest {

using Pairs = std::vector<std::pair<std::string, std::string>>;

// The command tells the view what kind of record this is; the pairs are added as fields in the
// given order.
struct Record {
    int command;
    Pairs pairs;
};

// Ownership passes upwards: the item takes the pack, and MakeList hands the item to the list.
inline std::unique_ptr<INTER_PACK_NET> MakeRecord(const Record& r)
{
    auto item = std::make_unique<INTER_PACK_NET>();
    auto pack = std::make_unique<NET_PACK_PARSE>();
    pack->command = r.command;
    pack->serviceKind = 18;
    for (const auto& [name, value] : r.pairs)
        pack->AddField(name, value);
    item->pack = std::move(pack);
    return item;
}

inline std::unique_ptr<IPCS_RECV_LIST> MakeList(const std::vector<Record>& records, int requester = 0)
{
    auto list = std::make_unique<IPCS_RECV_LIST>();
    // The size is set before the items are stored by index.
    list->SetCount(static_cast<int>(records.size()));
    for (size_t i = 0; i < records.size(); ++i)
        list->SetItem(static_cast<int>(i), MakeRecord(records[i]));
    // Views that check who asked need their model's id here; the default is 0.
    list->requester = requester;
    return list;
}

inline std::unique_ptr<IPCS_VIEW_INIT_DATA> LoginData(const std::string& fund, const std::string& password,
                                                      const std::string& account = "A0001")
{
    auto data = std::make_unique<IPCS_VIEW_INIT_DATA>();
    data->loginData.AddField("fund_account", fund);
    data->loginData.AddField("password", password);
    data->loginData.AddField("account_content", account);
    data->loginData.AddField("login_date", "20261226");
    data->loginData.AddField("login_time", "093000");
    return data;
}

// The value of a named field of a sent request, or "<missing>".
inline std::string Field(const INTER_PACK* message, const char* name)
{
    const auto* send = dynamic_cast<const INTER_PACK_NET_SEND*>(message);
    if (!send || !send->pack || send->pack->Form() != NET_PACK_FORM_FIELDS)
        return "<missing>";
    // The static_cast relies on the form check above.
    return FieldText(*static_cast<const NET_PACK_PARSE*>(send->pack.get()), name, "<missing>");
}

// Gives -1 for a message that is not a request, or for a request without a pack.
inline int CommandOf(const INTER_PACK* message)
{
    const auto* send = dynamic_cast<const INTER_PACK_NET_SEND*>(message);
    return send && send->pack ? send->pack->command : -1;
}

// Keeps a clone of everything the receiver posts.
struct Posted {
    // Owns the clones. Pointers from Requests and OfCode lead to them and stay valid while the
    // vector grows, because only the unique_ptrs move.
    std::vector<std::unique_ptr<INTER_PACK>> messages;

    // The callback holds this object's address, so it must not be moved or destroyed while the
    // receiver can still post.
    void Attach(IPackRegist& receiver)
    {
        receiver.SetPostCallback([this](const INTER_PACK* m) { messages.emplace_back(m->Clone()); });
    }
    // Sent requests of a command, oldest first.
    std::vector<const INTER_PACK*> Requests(int command) const
    {
        std::vector<const INTER_PACK*> out;
        for (const auto& m : messages)
            if (CommandOf(m.get()) == command)
                out.push_back(m.get());
        return out;
    }
    // The cast is unchecked: T must be the type that belongs to the code.
    template <class T>
    std::vector<const T*> OfCode(int code) const
    {
        std::vector<const T*> out;
        for (const auto& m : messages)
            if (m->Code() == code)
                out.push_back(static_cast<const T*>(m.get()));
        return out;
    }
};

} // namespace oetest

#pragma once
// Trading answers as the controller delivers them (bodies decoded by the
// real trading codec), and a trading receiver whose posts are kept.
#include "common/NetMessages.h"
#include "common/PkRgTransView.h"
#include "common/RecvList.h"
#include "common/ViewInitData.h"
#include "platform/TextCodec.h"
#include "protocol/IProtocol.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace tradetest {

using Row = std::vector<std::pair<std::string, std::string>>;

// A body of rows, each ended by havelast; UTF-8 values become GBK.
inline std::string AnswerBody(const std::vector<Row>& rows)
{
    std::string body;
    for (const auto& row : rows) {
        for (const auto& [k, v] : row)
            body += k + "=" + platform::Utf8ToGbk(v) + "\a\a";
        body += "havelast=1\a\a";
    }
    return body;
}

// The records of an answer body, decoded by the trading codec, put into
// `list` as the controller delivers them; false when nothing was decoded.
inline bool DecodeInto(IProtocol& protocol, int objectId, int command, const std::string& body, IPCS_RECV_LIST* list)
{
    NET_PACK raw;
    raw.objectId = objectId;
    raw.command = command;
    raw.SetData(body.data(), static_cast<unsigned>(body.size()));
    NET_PACK_PARSE* records = nullptr;
    int count = 0;
    protocol.DecodeTrans(&raw, &records, &count);
    if (!records)
        return false;
    list->SetCount(count);
    for (int i = 0; i < count; ++i) {
        auto item = std::make_unique<INTER_PACK_NET>();
        item->pack.reset(records[i].Clone());
        list->SetItem(i, std::move(item));
    }
    protocol.ReleaseArray(records);
    return true;
}

// The answer list of a trade-server function, decoded as the controller does.
inline std::unique_ptr<IPCS_RECV_LIST> Answer(int function, const std::vector<Row>& rows, int requester = 0)
{
    std::unique_ptr<IProtocol> protocol(CreateProtocol());
    auto list = std::make_unique<IPCS_RECV_LIST>();
    list->requester = requester;
    DecodeInto(*protocol, 18, function, AnswerBody(rows), list.get());
    return list;
}

// A trading receiver with login data; every post is kept.
class Receiver : public IPkRgTransView {
public:
    explicit Receiver(bool withCallback = true)
    {
        if (withCallback)
            SetPostCallback([this](const INTER_PACK* m) { posted.emplace_back(m->Clone()); });
        IPCS_VIEW_INIT_DATA init;
        init.loginData.AddField("fund_account", "10000001");
        init.loginData.AddField("password", "888888");
        init.loginData.AddField("account_content", "10000001");
        Push(&init);
    }
    bool AcceptPack(const INTER_PACK* message) override { return accept && accept(message); }

    // The pairs of posted request i.
    const NET_PACK_PARSE& Request(size_t i) const
    {
        return static_cast<const NET_PACK_PARSE&>(*static_cast<const INTER_PACK_NET_SEND&>(*posted.at(i)).pack);
    }
    const INTER_PACK_NET_SEND& Sent(size_t i) const { return static_cast<const INTER_PACK_NET_SEND&>(*posted.at(i)); }

    std::function<bool(const INTER_PACK*)> accept;
    std::vector<std::unique_ptr<INTER_PACK>> posted;
};

} // namespace tradetest

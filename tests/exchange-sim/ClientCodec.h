#pragma once
// The client's own codecs, for reading the exchange's answers as the client
// reads them and for building trading requests as the client builds them.
#include "SimPacket.h"

#include "common/NetPack.h"
#include "protocol/IProtocol.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace simtest {

struct Record {
    int command = 0;
    std::vector<std::pair<std::string, std::string>> fields;
    // The first value of a key; "<missing>" when absent.
    std::string operator[](const std::string& key) const
    {
        for (const auto& f : fields)
            if (f.first == key)
                return f.second;
        return "<missing>";
    }
};

inline IProtocol& Codecs()
{
    static std::unique_ptr<IProtocol> protocol(CreateProtocol());
    return *protocol;
}

// Decode for the binary chain, DecodeTrans for trading text (object id 6 or 18).
inline std::vector<Record> DecodeAnswer(const exsim::Packet& p)
{
    NET_PACK pack;
    pack.flag = p.flag;
    pack.objectId = static_cast<int8_t>(p.objectId);
    pack.serviceKind = static_cast<int8_t>(p.kind);
    pack.command = p.command;
    if (!p.body.empty())
        pack.SetData(p.body.data(), static_cast<unsigned>(p.body.size()));
    NET_PACK_PARSE* records = nullptr;
    int count = 0;
    const bool text = p.objectId == exsim::kObjectTrade || p.objectId == exsim::kObjectTransfer;
    if (text)
        Codecs().DecodeTrans(&pack, &records, &count);
    else
        Codecs().Decode(&pack, &records, &count);
    std::vector<Record> out;
    for (int i = 0; records && i < count; ++i) {
        Record r;
        r.command = records[i].command;
        for (unsigned k = 0; k < records[i].Count(); ++k)
            r.fields.emplace_back(records[i].Name(k), records[i].Value(k));
        out.push_back(std::move(r));
    }
    Codecs().ReleaseArray(records);
    return out;
}

// A trading request of internal command `command`, encoded by the client's codec.
inline std::unique_ptr<NET_PACK, void (*)(NET_PACK*)> EncodeRequest(
    int command, int objectId, const std::vector<std::pair<std::string, std::string>>& pairs)
{
    NET_PACK_PARSE request;
    request.objectId = objectId;
    request.serviceKind = exsim::kKindTrade;
    request.command = command;
    for (const auto& [k, v] : pairs)
        request.AddField(k, v);
    return {Codecs().Encode(&request), [](NET_PACK* p) { Codecs().ReleasePack(p); }};
}

inline std::vector<std::pair<std::string, std::string>> LoginPairs(const std::string& account,
                                                                   const std::string& password)
{
    return {{"version", "1"},       {"password", password}, {"account_content", account},
            {"identity_type", ""},  {"op_branch_no", "1"},  {"op_entrust_way", "7"},
            {"op_station", ""},     {"branch_no", "1"},     {"functiion_id", ""},
            {"input_content", "1"}, {"content_type", "0"}};
}

} // namespace simtest

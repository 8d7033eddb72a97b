#pragma once
// The one IProtocol: an ordered chain of stateless parsers, asked in order.
// The session and quote parsers look at the command only and never see
// object ids 6 and 18: those are the trading text codec's alone.
#include "protocol/IProtocol.h"
#include "protocol/ParserBase.h"

#include <memory>
#include <vector>

class ParserTrans;

class IProtocolImple final : public IProtocol {
public:
    IProtocolImple();
    ~IProtocolImple() override;

    int Decode(const NET_PACK* pack, NET_PACK_PARSE** records, int* count) override;
    int DecodeTrans(const NET_PACK* pack, NET_PACK_PARSE** records, int* count) override;
    NET_PACK* Encode(const NET_PACK_PARSE* request) override;
    void ReleaseArray(NET_PACK_PARSE* records) override;
    void ReleasePack(NET_PACK* pack) override;

    // The chain in the order decoding asks it.
    const std::vector<std::unique_ptr<ParserBase>>& Chain() const { return chain_; }
    const ParserTrans& Trans() const { return *trans_; }

private:
    void RegisterParsers();
    static int Run(const ParserBase& parser, const NET_PACK* pack, NET_PACK_PARSE** records, int* count);

    std::vector<std::unique_ptr<ParserBase>> chain_;
    ParserTrans* trans_ = nullptr; // owned by chain_, its last element
};

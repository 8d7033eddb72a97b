/*
 * Hands each received pack to the first parser in an ordered chain that accepts it, and sends
 * trading requests to the trading text codec. The constructor fills the chain once, and decoding
 * and encoding afterwards only read it. Decode and DecodeTrans both end in Run, which settles who
 * owns the record array. The codec is reached in two ways, as the last chain element and through
 * trans_, which the constructor sets before any call can use it.
 */
#include "protocol/IProtocolImple.h"

#include "protocol/HistoryParsers.h"
#include "protocol/ParserTrans.h"
#include "protocol/QuoteListParsers.h"
#include "protocol/SessionParsers.h"

namespace {
// The object ids of trading text answers.
constexpr int kObjectTransfer = 6;
constexpr int kObjectTrade = 18;
} // namespace

IProtocol* CreateProtocol() { return new IProtocolImple(); }

IProtocolImple::IProtocolImple() { RegisterParsers(); }

IProtocolImple::~IProtocolImple() = default;

void IProtocolImple::RegisterParsers()
{
    chain_.push_back(std::make_unique<ParserSys001>());
    chain_.push_back(std::make_unique<ParserSys005>());
    chain_.push_back(std::make_unique<ParserSys006>());
    chain_.push_back(std::make_unique<ParserSys007>());
    chain_.push_back(std::make_unique<ParserSys021>());
    chain_.push_back(std::make_unique<ParserSys022>());
    chain_.push_back(std::make_unique<ParserSys024>());
    chain_.push_back(std::make_unique<ParserSys025>());
    chain_.push_back(std::make_unique<ParserSys101>());
    chain_.push_back(std::make_unique<ParserSys103>());
    chain_.push_back(std::make_unique<ParserSys105>());
    chain_.push_back(std::make_unique<ParserSys107>());
    chain_.push_back(std::make_unique<ParserSys121>());
    chain_.push_back(std::make_unique<ParserSys123>());
    chain_.push_back(std::make_unique<ParserSys125>());
    chain_.push_back(std::make_unique<ParserSys127>());
    chain_.push_back(std::make_unique<ParserSys129>());
    chain_.push_back(std::make_unique<ParserSys12B>());
    chain_.push_back(std::make_unique<ParserSys12D>());
    chain_.push_back(std::make_unique<ParserSys131>());
    chain_.push_back(std::make_unique<ParserSys141>());
    chain_.push_back(std::make_unique<ParserSys143>());
    chain_.push_back(std::make_unique<ParserSys146>());
    chain_.push_back(std::make_unique<ParserSys145>());
    chain_.push_back(std::make_unique<ParserSys173>());
    chain_.push_back(std::make_unique<ParserSys183>());
    // The plain pointer is taken before the move empties trans. Moving a unique_ptr leaves the
    // object where it is, so trans_ stays valid for as long as chain_ keeps the element.
    auto trans = std::make_unique<ParserTrans>();
    trans_ = trans.get();
    chain_.push_back(std::move(trans));
}

int IProtocolImple::Run(const ParserBase& parser, const NET_PACK* pack, NET_PACK_PARSE** records, int* count)
{
    int n = 0;
    NET_PACK_PARSE* result = parser.Decode(pack, &n);
    // The array passes to the caller, who gives it back through ReleaseArray. Without a place to
    // put it, it is freed here, so a caller may ask for the count alone.
    if (records)
        *records = result;
    else
        delete[] result;
    if (count && result)
        *count = n;
    // Reports that a parser took the pack, even when its body gave no records.
    return 1;
}

int IProtocolImple::Decode(const NET_PACK* pack, NET_PACK_PARSE** records, int* count)
{
    // Trading and transfer answers carry function numbers that can equal a
    // binary command (301 is 0x12D): only the trading codec may read them.
    if (pack != nullptr && (pack->objectId == kObjectTransfer || pack->objectId == kObjectTrade))
        return DecodeTrans(pack, records, count);
    for (const auto& parser : chain_)
        if (parser->CanDecode(pack))
            return Run(*parser, pack, records, count);
    return 0;
}

int IProtocolImple::DecodeTrans(const NET_PACK* pack, NET_PACK_PARSE** records, int* count)
{
    // Returning before Run leaves both outputs as the caller set them.
    if (!trans_->CanDecode(pack))
        return 0;
    return Run(*trans_, pack, records, count);
}

NET_PACK* IProtocolImple::Encode(const NET_PACK_PARSE* request)
{
    if (!trans_->CanEncode(request))
        return nullptr;
    return trans_->Encode(request);
}

void IProtocolImple::ReleaseArray(NET_PACK_PARSE* records) { delete[] records; }

void IProtocolImple::ReleasePack(NET_PACK* pack) { delete pack; }

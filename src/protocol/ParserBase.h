#pragma once
// One stateless parser of the chain. Only the trading text codec encodes.
#include "common/NetPack.h"

class ParserBase {
public:
    ParserBase() = default;
    virtual ~ParserBase() = default;
    ParserBase(const ParserBase&) = delete;
    ParserBase& operator=(const ParserBase&) = delete;

    virtual bool CanDecode(const NET_PACK* pack) const = 0;
    virtual bool CanEncode(const NET_PACK_PARSE* request) const = 0;
    // Records as one new[] array, or null; *count is set to 0 first and to
    // the number of records when an array is returned.
    virtual NET_PACK_PARSE* Decode(const NET_PACK* pack, int* count) const = 0;
    // A new raw pack the caller owns, or null.
    virtual NET_PACK* Encode(const NET_PACK_PARSE* request) const = 0;

protected:
    // The encoding answer of every parser that does not encode.
    static bool RejectAll(const NET_PACK_PARSE*) { return false; }
};

// Declares a binary parser that accepts exactly one command, whatever the
// object id. It derives ParserBase directly and holds no data.
#define VELMORA_DECLARE_SYS_PARSER(Name, Code)                                          \
    class Name final : public ParserBase {                                              \
    public:                                                                             \
        static constexpr int kCode = (Code);                                            \
        bool CanDecode(const NET_PACK* pack) const override                             \
        {                                                                               \
            return pack != nullptr && pack->command == kCode;                           \
        }                                                                               \
        bool CanEncode(const NET_PACK_PARSE* request) const override { return RejectAll(request); } \
        NET_PACK_PARSE* Decode(const NET_PACK* pack, int* count) const override;        \
        NET_PACK* Encode(const NET_PACK_PARSE*) const override { return nullptr; }      \
    }

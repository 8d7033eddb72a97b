#pragma once
// The protocol service: turns received packets into named-field records and
// trading requests into sendable packets.
//
// Decode results are one array made with new[] (use ReleaseArray). Every record
// has form 1. Binary decoders copy object id, service kind and flag byte from
// the pack; trading text records carry 0 in all three.
//
// Session packets (commands 0x01 to 0x25) are decoded by command alone, on
// either connection: on the trade connection they travel with object id 5, so
// that the controller (which hands object id 18 to DecodeTrans) passes them to
// Decode and they reach the session parsers.
#include "common/NetPack.h"

class IProtocol {
public:
    virtual ~IProtocol() = default;

    // 1 when a parser of the chain accepted the pack (records may still be
    // null, count 0), 0 when none did (outputs untouched). A pack of object
    // id 6 or 18 goes to the trading text codec alone.
    virtual int Decode(const NET_PACK* pack, NET_PACK_PARSE** records, int* count) = 0;
    // The same through the trading text codec alone.
    virtual int DecodeTrans(const NET_PACK* pack, NET_PACK_PARSE** records, int* count) = 0;
    // A raw pack (form 0) for a trading request of command 513 to 768, or null
    // when the command does not map or a field cannot be sent (see ParserTrans).
    virtual NET_PACK* Encode(const NET_PACK_PARSE* request) = 0;
    // Frees a decode result; null is accepted.
    virtual void ReleaseArray(NET_PACK_PARSE* records) = 0;
    // Frees an Encode result; null is accepted.
    virtual void ReleasePack(NET_PACK* pack) = 0;
};

// A new service with the whole parser chain; the caller deletes it.
IProtocol* CreateProtocol();

#pragma once
// Category 1: packets. INTER_PACK_NET is both the base of the family and a
// message of its own (an item of IPCS_RECV_LIST); INTER_PACK_NET_SEND is a
// packet the controller sends; the two receive messages carry a packet from
// a socket thread to the controller through its receive rings.
#include "common/InterPack.h"
#include "common/NetPack.h"

#include <memory>

class INetObj; // a network connection (network transport)

class INTER_PACK_NET : public INTER_PACK {
public:
    INTER_PACK_NET() : INTER_PACK(IPC_CATEGORY_NET, IPC_NET) {}
    INTER_PACK* Clone() const override { return ClonePack(*this); }
    // The own packet is replaced by a clone of the source's (none when the
    // source has none).
    void CopyFrom(const INTER_PACK& source) override;
    int NeedsUIThread() const override { return 0; }

    std::unique_ptr<NET_PACK> pack;

protected:
    explicit INTER_PACK_NET(int code) : INTER_PACK(IPC_CATEGORY_NET, code) {}
    void CopyPack(const INTER_PACK_NET& source);
};

class INTER_PACK_NET_SEND : public INTER_PACK_NET {
public:
    INTER_PACK_NET_SEND() : INTER_PACK_NET(IPC_NET_SEND) {}
    INTER_PACK* Clone() const override { return ClonePack(*this); }
    void CopyFrom(const INTER_PACK& source) override;

    // Replaces the packet by a new NET_PACK_PARSE (object id 0, flag 0) with
    // the service kind and command; when n > 0 and both arrays are given it
    // is filled with their n pairs (a null entry becomes an empty text).
    void SetRequest(int serviceKind, int command, unsigned n, const char* const* names,
                    const char* const* values);

    // Two words that travel with the message; nothing reads them.
    int word1 = -1;
    int word2 = 0;
    // Who waits for the answer (AnswerRouting); 0: nobody in particular.
    int requester = 0;
};

class IPCS_NET_RECV_QUOTA : public INTER_PACK_NET {
public:
    IPCS_NET_RECV_QUOTA() : INTER_PACK_NET(IPC_NET_RECV_QUOTA) {}
    INTER_PACK* Clone() const override { return ClonePack(*this); }
    void CopyFrom(const INTER_PACK& source) override;

    INetObj* connection = nullptr; // the quote connection it came from; not owned
};

class IPCS_NET_RECV_TRANS : public INTER_PACK_NET {
public:
    IPCS_NET_RECV_TRANS() : INTER_PACK_NET(IPC_NET_RECV_TRANS) {}
    INTER_PACK* Clone() const override { return ClonePack(*this); }
    void CopyFrom(const INTER_PACK& source) override;

    INetObj* connection = nullptr; // the trade connection it came from; not owned
};

/*
 * Copies packet messages and builds outgoing requests. Each CopyFrom asks CopySource for the
 * source as its own class and, only when it gets one, clones the packet and copies the extra
 * members.
 */
#include "common/NetMessages.h"

void INTER_PACK_NET::CopyPack(const INTER_PACK_NET& source)
{
    // Clone before replacing: the source's packet must survive until copied.
    std::unique_ptr<NET_PACK> copy(source.pack ? source.pack->Clone() : nullptr);
    pack = std::move(copy);
}

void INTER_PACK_NET::CopyFrom(const INTER_PACK& source)
{
    if (const auto* s = CopySource(this, source))
        CopyPack(*s);
}

void INTER_PACK_NET_SEND::CopyFrom(const INTER_PACK& source)
{
    if (const auto* s = CopySource(this, source)) {
        CopyPack(*s);
        word1 = s->word1;
        word2 = s->word2;
        requester = s->requester;
    }
}

void INTER_PACK_NET_SEND::SetRequest(int serviceKind, int command, unsigned n, const char* const* names,
                                     const char* const* values)
{
    auto request = std::make_unique<NET_PACK_PARSE>();
    request->serviceKind = serviceKind;
    request->command = command;
    // With n = 0 or an array missing, the request still replaces the old packet but carries no
    // pairs.
    if (n > 0 && names != nullptr && values != nullptr)
        request->SetFields(n, names, values);
    pack = std::move(request);
}

void IPCS_NET_RECV_QUOTA::CopyFrom(const INTER_PACK& source)
{
    if (const auto* s = CopySource(this, source)) {
        CopyPack(*s);
        // Just the pointer is copied, so the connection has to outlive every copy that is used to
        // reach it.
        connection = s->connection;
    }
}

void IPCS_NET_RECV_TRANS::CopyFrom(const INTER_PACK& source)
{
    if (const auto* s = CopySource(this, source)) {
        CopyPack(*s);
        connection = s->connection;
    }
}

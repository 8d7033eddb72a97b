/*
 * Copies the payloads of the frame broadcasts, field by field, into a clone or an existing message
 * of the same class. CopySource filters out a foreign source and the message itself before any
 * field is touched.
 */
#include "common/FrameMessages.h"

void IPCS_MAIN_INIT::CopyFrom(const INTER_PACK& source)
{
    if (const auto* s = CopySource(this, source)) {
        mainFrameHandle = s->mainFrameHandle;
        // Only the pointer is copied, so each clone refers to the same frame and does not keep it
        // alive.
        mainFrame = s->mainFrame;
    }
}

void IPCS_SWITCH_VIEW_COMPLETE::CopyFrom(const INTER_PACK& source)
{
    // Messages cannot be assigned, so the nested one copies itself.
    if (const auto* s = CopySource(this, source))
        view.CopyFrom(s->view);
}

void IPCS_SVR_TYPE::CopyFrom(const INTER_PACK& source)
{
    if (const auto* s = CopySource(this, source)) {
        serverType = s->serverType;
        sequence = s->sequence;
    }
}

void IPCS_NET_CON_STATUS::CopyFrom(const INTER_PACK& source)
{
    if (const auto* s = CopySource(this, source)) {
        connected = s->connected;
        link = s->link;
    }
}

void IPCS_TRANS_TREE_NODE::CopyFrom(const INTER_PACK& source)
{
    if (const auto* s = CopySource(this, source))
        node = s->node;
}

void IPCS_PACK_TREE_SELECTITEM::CopyFrom(const INTER_PACK& source)
{
    if (const auto* s = CopySource(this, source)) {
        rootIndex = s->rootIndex;
        childIndex = s->childIndex;
    }
}

void IPCS_LOGIN::CopyFrom(const INTER_PACK& source)
{
    if (const auto* s = CopySource(this, source))
        loggedIn = s->loggedIn;
}

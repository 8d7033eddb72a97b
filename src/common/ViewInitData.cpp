/*
 * Copies the login record when CopySource yields a source.
 */
#include "common/ViewInitData.h"

void IPCS_VIEW_INIT_DATA::CopyFrom(const INTER_PACK& source)
{
    if (const auto* s = CopySource(this, source))
        loginData.CopyFrom(s->loginData);
}

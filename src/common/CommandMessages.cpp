/*
 * Copies the payloads of the command messages and manages the byte buffer of the log message.
 * ClonePack calls CopyFrom on a new object, so a field left out here would reach the receiver with
 * its default value. The log message's bytes are replaced through SetData, which drops the old
 * ones through FreeBytes, so that pointer and count change together.
 */
#include "common/CommandMessages.h"

#include "platform/SecureWipe.h"

#include <cstring>

void IPCS_SWITCH_TRANS_VIEW::CopyFrom(const INTER_PACK& source)
{
    if (const auto* s = CopySource(this, source))
        viewId = s->viewId;
}

void IPCS_SWITCH_QUOTA_VIEW::CopyFrom(const INTER_PACK& source)
{
    if (const auto* s = CopySource(this, source)) {
        targetView = s->targetView;
        sourceView = s->sourceView;
        SetString(marketCode, s->marketCode.Get());
        SetString(commodityCode, s->commodityCode.Get());
    }
}

void IPCS_CON_DIS::CopyFrom(const INTER_PACK& source)
{
    if (const auto* s = CopySource(this, source))
        link = s->link;
}

void IPCS_PASS_LOCK::CopyFrom(const INTER_PACK& source)
{
    if (const auto* s = CopySource(this, source))
        lock = s->lock;
}

void IPCS_PASS_CHANGE::CopyFrom(const INTER_PACK& source)
{
    if (const auto* s = CopySource(this, source)) {
        SetString(password, s->password.Get());
    }
}

IPCS_LOG_MES::~IPCS_LOG_MES() { FreeBytes(); }

void IPCS_LOG_MES::FreeBytes()
{
    // Wipe first: the old count gives the number of bytes to clear.
    platform::SecureWipe(bytes_.get(), static_cast<size_t>(byteCount_));
    bytes_.reset();
    byteCount_ = 0;
}

void IPCS_LOG_MES::CopyFrom(const INTER_PACK& source)
{
    if (const auto* s = CopySource(this, source)) {
        SetString(title, s->title.Get());
        SetString(text, s->text.Get());
        SetData(s->bytes_.get(), s->byteCount_);
        form = s->form;
        module = s->module;
        level = s->level;
    }
}

void IPCS_LOG_MES::GetData(char* out, unsigned* len) const
{
    if (len == nullptr)
        return;
    const unsigned count = static_cast<unsigned>(byteCount_);
    // With 10 bytes held, a capacity of 4 copies the first 4, and a capacity of 20 copies all 10.
    const unsigned n = *len < count ? *len : count;
    if (out == nullptr) {
        *len = 0;
        return;
    }
    if (n > 0)
        std::memcpy(out, bytes_.get(), n);
    *len = n;
}

void IPCS_LOG_MES::SetData(const char* bytes, int len)
{
    // Copied before FreeBytes, since bytes may point into the buffer it wipes; a failed allocation
    // also leaves the old bytes in place.
    std::unique_ptr<char[]> copy;
    if (bytes != nullptr && len > 0) {
        copy = std::make_unique<char[]>(static_cast<size_t>(len));
        std::memcpy(copy.get(), bytes, static_cast<size_t>(len));
    }
    FreeBytes();
    if (copy) {
        bytes_ = std::move(copy);
        byteCount_ = len;
    }
}

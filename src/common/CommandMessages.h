#pragma once
// Category 2: commands the controller executes. The five that act on windows
// (view switches, lost connection, screen lock, password change) run on the
// UI thread; the log message runs on the background thread.
#include "common/InterPack.h"

#include <memory>

class IPCS_SWITCH_TRANS_VIEW : public INTER_PACK_COMMAND {
public:
    IPCS_SWITCH_TRANS_VIEW() : INTER_PACK_COMMAND(IPC_SWITCH_TRANS_VIEW) {}
    INTER_PACK* Clone() const override { return ClonePack(*this); }
    void CopyFrom(const INTER_PACK& source) override;
    int NeedsUIThread() const override { return 1; }

    int viewId = 0; // a ViewId of the main frame
};

class IPCS_SWITCH_QUOTA_VIEW : public INTER_PACK_COMMAND {
public:
    IPCS_SWITCH_QUOTA_VIEW() : INTER_PACK_COMMAND(IPC_SWITCH_QUOTA_VIEW) {}
    INTER_PACK* Clone() const override { return ClonePack(*this); }
    void CopyFrom(const INTER_PACK& source) override;
    int NeedsUIThread() const override { return 1; }

    int targetView = 0; // 1 quotation board, 5 transfer board
    int sourceView = 0;
    PackString marketCode;
    PackString commodityCode;
};

class IPCS_CON_DIS : public INTER_PACK_COMMAND {
public:
    IPCS_CON_DIS() : INTER_PACK_COMMAND(IPC_CON_DIS) {}
    INTER_PACK* Clone() const override { return ClonePack(*this); }
    void CopyFrom(const INTER_PACK& source) override;
    int NeedsUIThread() const override { return 1; }

    int link = 0; // 1 the quote connection was lost, 0 the trade connection
};

class IPCS_PASS_LOCK : public INTER_PACK_COMMAND {
public:
    IPCS_PASS_LOCK() : INTER_PACK_COMMAND(IPC_PASS_LOCK) {}
    INTER_PACK* Clone() const override { return ClonePack(*this); }
    void CopyFrom(const INTER_PACK& source) override;
    int NeedsUIThread() const override { return 1; }

    int lock = 0; // 1 lock the screen, 0 unlock
};

// The new trading password after a change; wiped when freed (PackString).
class IPCS_PASS_CHANGE : public INTER_PACK_COMMAND {
public:
    IPCS_PASS_CHANGE() : INTER_PACK_COMMAND(IPC_PASS_CHANGE) {}
    INTER_PACK* Clone() const override { return ClonePack(*this); }
    void CopyFrom(const INTER_PACK& source) override;
    int NeedsUIThread() const override { return 1; }

    PackString password;
};

class IPCS_LOG_MES : public INTER_PACK_COMMAND {
public:
    IPCS_LOG_MES() : INTER_PACK_COMMAND(IPC_LOG_MES) {}
    ~IPCS_LOG_MES() override;
    INTER_PACK* Clone() const override { return ClonePack(*this); }
    void CopyFrom(const INTER_PACK& source) override;
    int NeedsUIThread() const override { return 0; }

    // Length of the text, 0 when none.
    int GetTextLength() const { return static_cast<int>(text.Length()); }
    // Copies min(*len, byte count) bytes and stores that count in *len.
    void GetData(char* out, unsigned* len) const;
    // Replaces the bytes by a copy (none when len <= 0 or bytes is null).
    void SetData(const char* bytes, int len);
    int ByteCount() const { return byteCount_; }
    const char* Bytes() const { return bytes_.get(); }

    int form = 0;   // 0 text, 1 bytes
    int module = 0; // one module bit of the log settings
    int level = 0;  // one level bit
    PackString title;
    PackString text;

private:
    void FreeBytes();

    int byteCount_ = 0;
    std::unique_ptr<char[]> bytes_;
};

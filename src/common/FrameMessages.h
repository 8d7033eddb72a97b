/*
 * Defines the broadcasts that tell receivers what has happened to the frame, its views, the
 * connections and the login. Each class sets its code on construction and is cloned by building a
 * default object and calling CopyFrom on it. A new payload field therefore needs a line in
 * CopyFrom as well, or clones carry its default. None of these messages asks for the UI thread.
 */
#pragma once
// Broadcasts of the main frame and the controller: frame creation and size,
// quote pane switches, server type, connection state, function tree, login.
#include "common/CommandMessages.h"
#include "common/InterPack.h"
#include "platform/WindowRegistry.h"

// A declaration is enough, as only a pointer to the frame is held here.
class CMainFrame;

class IPCS_MAIN_INIT : public INTER_PACK_TRANSMIT {
public:
    IPCS_MAIN_INIT() : INTER_PACK_TRANSMIT(IPC_MAIN_INIT) {}
    INTER_PACK* Clone() const override { return ClonePack(*this); }
    void CopyFrom(const INTER_PACK& source) override;
    int NeedsUIThread() const override { return 0; }

    platform::HWND mainFrameHandle = 0;
    // Clones share this pointer, so the frame must outlive any message whose receiver still uses
    // it.
    CMainFrame* mainFrame = nullptr; // not owned
};

// Carries no payload: the code alone is the message, so CopyFrom has nothing to copy and a clone
// is complete once constructed.
class IPCS_MAIN_MAX_SIZE : public INTER_PACK_TRANSMIT {
public:
    IPCS_MAIN_MAX_SIZE() : INTER_PACK_TRANSMIT(IPC_MAIN_MAX_SIZE) {}
    INTER_PACK* Clone() const override { return ClonePack(*this); }
    void CopyFrom(const INTER_PACK&) override {}
    int NeedsUIThread() const override { return 0; }
};

class IPCS_MAIN_RESTORE_SIZE : public INTER_PACK_TRANSMIT {
public:
    IPCS_MAIN_RESTORE_SIZE() : INTER_PACK_TRANSMIT(IPC_MAIN_RESTORE_SIZE) {}
    INTER_PACK* Clone() const override { return ClonePack(*this); }
    void CopyFrom(const INTER_PACK&) override {}
    int NeedsUIThread() const override { return 0; }
};

class IPCS_SWITCH_VIEW_COMPLETE : public INTER_PACK_TRANSMIT {
public:
    IPCS_SWITCH_VIEW_COMPLETE() : INTER_PACK_TRANSMIT(IPC_SWITCH_VIEW_COMPLETE) {}
    INTER_PACK* Clone() const override { return ClonePack(*this); }
    void CopyFrom(const INTER_PACK& source) override;
    int NeedsUIThread() const override { return 0; }

    // Held by value as a record of the switch. Its own command category and UI-thread answer play
    // no part in how this broadcast describes itself; the outer class reports the transmit
    // category and 0.
    IPCS_SWITCH_QUOTA_VIEW view; // the switch that was made
};

class IPCS_SVR_TYPE : public INTER_PACK_TRANSMIT {
public:
    IPCS_SVR_TYPE() : INTER_PACK_TRANSMIT(IPC_SVR_TYPE) {}
    INTER_PACK* Clone() const override { return ClonePack(*this); }
    void CopyFrom(const INTER_PACK& source) override;
    int NeedsUIThread() const override { return 0; }

    int serverType = 0;
    int sequence = 0;
};

class IPCS_NET_CON_STATUS : public INTER_PACK_TRANSMIT {
public:
    IPCS_NET_CON_STATUS() : INTER_PACK_TRANSMIT(IPC_NET_CON_STATUS) {}
    INTER_PACK* Clone() const override { return ClonePack(*this); }
    void CopyFrom(const INTER_PACK& source) override;
    int NeedsUIThread() const override { return 0; }

    // The defaults of this field and the next together say that the trade connection is down, so a
    // sender reporting anything else must set them.
    int connected = 0; // 1 up, 0 down
    // Same numbering as the link of IPCS_CON_DIS.
    int link = 0;      // 1 quote, 0 trade
};

class IPCS_TRANS_TREE_NODE : public INTER_PACK_TRANSMIT {
public:
    IPCS_TRANS_TREE_NODE() : INTER_PACK_TRANSMIT(IPC_TRANS_TREE_NODE) {}
    INTER_PACK* Clone() const override { return ClonePack(*this); }
    void CopyFrom(const INTER_PACK& source) override;
    int NeedsUIThread() const override { return 0; }

    int node = 0;
};

class IPCS_PACK_TREE_SELECTITEM : public INTER_PACK_TRANSMIT {
public:
    IPCS_PACK_TREE_SELECTITEM() : INTER_PACK_TRANSMIT(IPC_PACK_TREE_SELECTITEM) {}
    INTER_PACK* Clone() const override { return ClonePack(*this); }
    void CopyFrom(const INTER_PACK& source) override;
    int NeedsUIThread() const override { return 0; }

    int rootIndex = 0;
    int childIndex = 0;
};

class IPCS_LOGIN : public INTER_PACK_TRANSMIT {
public:
    IPCS_LOGIN() : INTER_PACK_TRANSMIT(IPC_LOGIN) {}
    INTER_PACK* Clone() const override { return ClonePack(*this); }
    void CopyFrom(const INTER_PACK& source) override;
    int NeedsUIThread() const override { return 0; }

    // Starts at 1, so a message sent as constructed announces a login; a logout must set 0
    // explicitly.
    int loggedIn = 1; // 1 the trade login succeeded, 0 the trade side logged out
};

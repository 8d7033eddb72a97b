#pragma once
// Inter-module messages. Modules never call each other across threads: they
// hand each other INTER_PACK objects, identified by a category and a code.
// Whoever hands a message over keeps its own object; the receiving side stores
// a clone (Clone), and a message taken off a queue belongs to the taker.
#include "common/PackString.h"

enum InterPackCategory {
    IPC_CATEGORY_NET = 1,       // packets to send or received
    IPC_CATEGORY_COMMAND = 2,   // executed by the controller
    IPC_CATEGORY_TRANSMIT = 3,  // broadcast to every registered receiver
    IPC_CATEGORY_FIGURE = 4,    // pushed straight into a view's queue
};

// The message codes; each identifies one class.
enum InterPackCode {
    IPC_NET = 1,
    IPC_NET_SEND = 2,
    IPC_NET_RECV_QUOTA = 3,
    IPC_NET_RECV_TRANS = 4,
    IPC_SWITCH_TRANS_VIEW = 6,
    IPC_SWITCH_QUOTA_VIEW = 8,
    IPC_CON_DIS = 9,
    IPC_PASS_LOCK = 10,
    IPC_PASS_CHANGE = 11,
    IPC_LOG_MES = 12,
    IPC_TRANSMIT_BASE = 13, // set by INTER_PACK_TRANSMIT before the class's own code
    IPC_MAIN_INIT = 14,
    IPC_MAIN_MAX_SIZE = 15,
    IPC_MAIN_RESTORE_SIZE = 16,
    IPC_SWITCH_VIEW_COMPLETE = 17,
    IPC_SVR_TYPE = 18,
    IPC_NET_CON_STATUS = 19,
    IPC_STATUS_COMM = 20,
    IPC_STATUS_SET = 21,
    IPC_TRANS_TREE_NODE = 22,
    IPC_PACK_TREE_SELECTITEM = 23,
    IPC_PACK_CONSIGN = 24,
    IPC_LOGIN = 26,
    IPC_QUOTA_MARK = 28,
    IPC_QUOTA_DATA_REQUEST = 29,
    IPC_QUOTA_DATA_RESPOND = 30,
    IPC_QUOTA_FONT = 32,
    IPC_QUOTA_COLOR = 33,
    IPC_QUOTA_REFRESH_TIME = 34,
    IPC_ERROR = 35,
    IPC_RECV_LIST = 36,
    IPC_VIEW_INIT_DATA = 37,
    IPC_TIME_CORRE = 38,
    IPC_LOG_SET = 39,
    IPC_COMM_SYNC_SHOW = 40,
    IPC_COMM_SYNC_TRANSFER = 41,
    IPC_COMM_CURR_SHOW = 42,
    IPC_QUOTA_FIGURE_INIT = 44,
};

class INTER_PACK {
public:
    virtual ~INTER_PACK() = default;
    INTER_PACK& operator=(const INTER_PACK&) = delete;

    // A new object of this class with the default payload, filled by CopyFrom.
    // The caller owns it.
    virtual INTER_PACK* Clone() const = 0;
    // Copies the payload of a message of the same class (a source of another
    // class changes nothing); category and code stay as constructed. Copying
    // a message onto itself changes nothing.
    virtual void CopyFrom(const INTER_PACK& source) = 0;
    // 1 for the commands that act on windows and must run on the UI thread.
    virtual int NeedsUIThread() const = 0;

    int Category() const { return category_; }
    int Code() const { return code_; }

    // A null text leaves the member unchanged; an empty text makes it null;
    // otherwise the member becomes a copy of the text.
    static void SetString(PackString& member, const char* text);
    // Bounded copy of source into out (capacity *len in and out); a null
    // source or output sets *len to 0 and copies nothing.
    static void CopyString(const char* source, char* out, unsigned* len);

protected:
    INTER_PACK(int category, int code) : category_(category), code_(code) {}
    // Lets the classes that have a copying constructor build their base.
    INTER_PACK(const INTER_PACK&) = default;
    void SetCode(int code) { code_ = code; }

private:
    int category_;
    int code_;
};

class INTER_PACK_COMMAND : public INTER_PACK {
protected:
    explicit INTER_PACK_COMMAND(int code) : INTER_PACK(IPC_CATEGORY_COMMAND, code) {}
    INTER_PACK_COMMAND(const INTER_PACK_COMMAND&) = default;
};

class INTER_PACK_TRANSMIT : public INTER_PACK {
protected:
    explicit INTER_PACK_TRANSMIT(int code) : INTER_PACK(IPC_CATEGORY_TRANSMIT, IPC_TRANSMIT_BASE) { SetCode(code); }
    INTER_PACK_TRANSMIT(const INTER_PACK_TRANSMIT&) = default;
};

class INTER_PACK_TRANSMIT_FIGURE : public INTER_PACK {
protected:
    explicit INTER_PACK_TRANSMIT_FIGURE(int code) : INTER_PACK(IPC_CATEGORY_FIGURE, code) {}
    INTER_PACK_TRANSMIT_FIGURE(const INTER_PACK_TRANSMIT_FIGURE&) = default;
};

// Clone of a class with a default constructor: a fresh object filled by CopyFrom.
template <class T>
INTER_PACK* ClonePack(const T& self)
{
    auto* copy = new T();
    copy->CopyFrom(self);
    return copy;
}

// The source as the target's class, or null when it is another class or the
// target itself (nothing to copy).
template <class T>
const T* CopySource(const T* self, const INTER_PACK& source)
{
    const auto* typed = dynamic_cast<const T*>(&source);
    return typed == self ? nullptr : typed;
}

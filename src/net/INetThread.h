#pragma once
// A socket event thread as the login service and the controller drive it.
#include "net/NetEvent.h"

#include <cstdint>

class INetObj;
class INetThread;

// Runs on the socket event thread, one event at a time. Pointer arguments
// (the packet, the raw bytes) are valid only during the call. The result is
// not used.
using NetCallback = int (*)(INetThread* thread, INetObj* connection, int event, intptr_t a, intptr_t b);

class INetThread {
public:
    virtual ~INetThread() = default;
    // Read anew for every event; null: events are dropped.
    virtual void SetCallback(NetCallback callback) = 0;
    // Whether the callback is given RawData events (yes until told
    // otherwise). Without them each body is decrypted straight into its
    // packet, which saves a copy of every received byte.
    virtual void SetRawDataWanted(bool wanted) = 0;
    // 1 when the thread runs; 0 when already running or its set-up failed.
    virtual int Start() = 0;
    virtual int Stop(int milliseconds) = 0;
    // While paused, registrations are served but no socket is read.
    virtual void Pause() = 0;
    virtual void Resume() = 0;
    // A connection is registered at most once: adding it again is refused
    // (ThreadEvent AddFailed with the value EEXIST).
    //
    // Queue a registration request: 1 queued, 0 queue full.
    virtual int AddAsync(INetObj* connection) = 0;
    virtual int RemoveAsync(INetObj* connection) = 0;
    // Block until the thread served the request: 1 done, 0 refused (also at
    // once when the thread is not running). From this thread's callback they
    // return 0 at once without doing anything (the thread would wait for
    // itself).
    //
    // A connection may be deleted once a RemoveSync from another thread has
    // returned (1, or 0 because it was no longer registered: removals are
    // served in order, so an earlier RemoveAsync is done too), or once the
    // thread is stopped. A callback that is done with its connection calls
    // RemoveAsync and leaves the deleting to another thread; it never deletes
    // it itself.
    virtual int AddSync(INetObj* connection) = 0;
    virtual int RemoveSync(INetObj* connection) = 0;
    // At once on the caller's thread; only while the thread is not running:
    // 0 otherwise, from this thread's callback too.
    virtual int AddDirect(INetObj* connection) = 0;
    virtual int RemoveDirect(INetObj* connection) = 0;
    virtual int GetActiveCount() = 0;
    virtual intptr_t GetUserData() = 0;
    virtual void SetUserData(intptr_t value) = 0;
    virtual int GetMaxSockets() = 0;
};

// A new socket event thread, not started. Deleting it stops and joins it;
// deleting it from its own callback aborts the program (it cannot join
// itself, and going on would run the thread on freed memory).
INetThread* CreateNetThread();

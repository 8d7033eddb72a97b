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
    // 1 when the thread runs; 0 when already running or its set-up failed.
    virtual int Start() = 0;
    virtual int Stop(int milliseconds) = 0;
    // While paused, registrations are served but no socket is read.
    virtual void Pause() = 0;
    virtual void Resume() = 0;
    // Queue a registration request: 1 queued, 0 queue full.
    virtual int AddAsync(INetObj* connection) = 0;
    virtual int RemoveAsync(INetObj* connection) = 0;
    // Block until the thread served the request: 1 done, 0 refused (also at
    // once when the thread is not running). Never from this thread's callback.
    virtual int AddSync(INetObj* connection) = 0;
    virtual int RemoveSync(INetObj* connection) = 0;
    // At once on the caller's thread; only while the thread is not running.
    virtual int AddDirect(INetObj* connection) = 0;
    virtual int RemoveDirect(INetObj* connection) = 0;
    virtual int GetActiveCount() = 0;
    virtual intptr_t GetUserData() = 0;
    virtual void SetUserData(intptr_t value) = 0;
    virtual int GetMaxSockets() = 0;
};

// A new socket event thread, not started. Deleting it stops and joins it.
INetThread* CreateNetThread();

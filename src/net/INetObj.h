#pragma once
// What the rest of the program sees of a network object.
#include <cstdint>

class SockObject;

class INetObj {
public:
    virtual ~INetObj() = default;
    // 1 TCP connection, 3 listening socket.
    virtual int GetKind() const = 0;
    virtual intptr_t GetUserData() const = 0;
    virtual void SetUserData(intptr_t value) = 0;
    virtual bool IsConnected() const = 0;
    // Outcome of the last add or remove request: 0 pending, 1 done, -1 refused.
    virtual int GetRegisterResult() const = 0;
    virtual int GetSocketError() const = 0;
    virtual int Close() = 0;
    // The socket that a socket event thread registers.
    virtual SockObject* GetSockObject() = 0;
};

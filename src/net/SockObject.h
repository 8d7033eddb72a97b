#pragma once
// A socket handle with what the socket event thread needs to register it:
// the events it wants, its owner, and the outcome of the last add or remove
// request. Sockets are non-blocking POSIX sockets.
#include "net/NetData.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <sys/socket.h>

class INetObj;
class SockThread;

// Network events a socket may be registered for.
namespace SockMask {
enum : uint32_t { Read = 0x01, Write = 0x02, Accept = 0x08, Close = 0x20 };
}

class SockObject : public NetByteSource {
public:
    explicit SockObject(uint32_t eventMask);
    ~SockObject() override; // closes the socket
    SockObject(const SockObject&) = delete;
    SockObject& operator=(const SockObject&) = delete;

    // 1 TCP, 2 datagram.
    virtual int GetKind() const = 0;
    // Closes the socket when one is open; always 1.
    virtual int Close();

    int Handle() const { return handle_.load(std::memory_order_acquire); }
    // Changes each time a new handle is taken, so that state kept about an
    // earlier socket (a reported close) is not applied to a later one.
    unsigned Generation() const { return generation_.load(std::memory_order_acquire); }

    int SetOption(int level, int option, const void* value, socklen_t length);
    // The bound IPv4 address as "%d.%d.%d.%d" (text holds 16 bytes) and port.
    int QueryLocalAddress(char* text, uint16_t* port);
    const char* LocalAddressText() const { return localAddress_; }
    uint16_t LocalPort() const { return localPort_; }

    // FIONREAD; 0 when no socket is open or the call fails (error recorded).
    int GetPendingBytes() override;
    // recv; the result as the system gives it (error recorded on -1).
    int ReadBytes(unsigned char* out, int len) override;

    uint32_t EventMask() const { return eventMask_; }
    INetObj* Owner() const { return owner_; }
    void SetOwner(INetObj* owner) { owner_ = owner; }

    int LastError() const { return lastError_.load(std::memory_order_relaxed); }
    void SetLastError(int error) { lastError_.store(error, std::memory_order_relaxed); }
    int RegisterResult() const { return registerResult_.load(std::memory_order_acquire); }
    void SetRegisterResult(int result) { registerResult_.store(result, std::memory_order_release); }

    // The "writable" notice is given once after registration (or a new
    // connection) and again only after a send found the buffer full.
    void ArmWriteNotice() { writeNotice_.store(true, std::memory_order_release); }
    bool WriteNoticeArmed() const { return writeNotice_.load(std::memory_order_acquire); }
    bool TakeWriteNotice() { return writeNotice_.exchange(false, std::memory_order_acq_rel); }

    // Likewise a listening socket's "connection waiting" notice: given once,
    // and again only after the next accept call, so that an owner that does
    // not accept at once does not keep the loop spinning.
    void ArmAcceptNotice() { acceptNotice_.store(true, std::memory_order_release); }
    bool AcceptNoticeArmed() const { return acceptNotice_.load(std::memory_order_acquire); }
    bool TakeAcceptNotice() { return acceptNotice_.exchange(false, std::memory_order_acq_rel); }

    // The loop whose table holds this socket (null: none); written by that
    // loop as it registers, deregisters and clears its table.
    SockThread* RegisteredLoop() const { return registeredLoop_.load(std::memory_order_acquire); }
    void SetRegisteredLoop(SockThread* loop) { registeredLoop_.store(loop, std::memory_order_release); }

protected:
    // Takes ownership of fd (closing any socket held before).
    void SetHandle(int fd);
    // Held around every system call on the handle and around closing it, so
    // that a socket closed on one thread is never used by number on another
    // (where the number may already name a new socket).
    std::mutex& IoMutex() const { return ioMutex_; }
    void ClearLocalAddress();
    // Fills the local address text and port from the bound socket.
    void RefreshLocalAddress();

private:
    const uint32_t eventMask_;
    mutable std::mutex ioMutex_;
    std::atomic<int> handle_{-1};
    std::atomic<unsigned> generation_{0};
    char localAddress_[16] = {};
    uint16_t localPort_ = 0;
    INetObj* owner_ = nullptr;
    std::atomic<int> lastError_{0};
    std::atomic<int> registerResult_{0};
    std::atomic<bool> writeNotice_{false};
    std::atomic<bool> acceptNotice_{false};
    std::atomic<SockThread*> registeredLoop_{nullptr};
};

/*
 * Opens IPv4 stream connections without blocking and writes whole buffers to them. The connect
 * calls end in ConnectBefore, which makes one attempt against an absolute deadline and stores the
 * descriptor in the object only once connected; a failed attempt closes it. Address texts and host
 * names become socket addresses first, and several addresses share one deadline through
 * ConnectFirst. SendAll takes sendMutex_ before the I/O mutex and drops the latter while it waits
 * for room.
 */
#include "net/TcpClient.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kStopPollMs = 20; // how often a waiting connect looks at its stop flag

// Null text leaves the address part zero, which is INADDR_ANY. Other text must be a dotted IPv4
// address; a host name gives false.
bool MakeAddress(const char* text, uint16_t port, sockaddr_in* out)
{
    std::memset(out, 0, sizeof(*out));
    out->sin_family = AF_INET;
    out->sin_port = htons(port);
    if (text == nullptr)
        return true;
    return inet_pton(AF_INET, text, &out->sin_addr) == 1;
}

// Cuts toward zero, so 0.9 ms left counts as 0, a time-out to WaitWritable. The result must not be
// negative: poll would then wait without limit.
int RemainingMs(Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left <= 0 ? 0 : static_cast<int>(left);
}

bool Stopped(const std::atomic<bool>* stop) { return stop != nullptr && stop->load(std::memory_order_acquire); }

// Waits until fd is writable; 1 ready, 0 time-out, -1 stopped, -2 poll failed.
int WaitWritable(int fd, Clock::time_point deadline, const std::atomic<bool>* stop)
{
    for (;;) {
        // Looked at before the deadline, so a stop that is already set wins over a time-out. With
        // no time left poll is not called at all.
        if (Stopped(stop))
            return -1;
        const int left = RemainingMs(deadline);
        if (left == 0)
            return 0;
        pollfd p{fd, POLLOUT, 0};
        // A stop flag cuts the wait into slices: 500 ms left polls for 20 ms, 7 ms left for 7. An
        // empty slice or a signal goes round again against the same deadline.
        const int r = poll(&p, 1, stop ? std::min(left, kStopPollMs) : left);
        // Errors and hang-ups also make poll return 1, so ready only means the wait is over. The
        // callers learn the outcome from SO_ERROR or the next send.
        if (r > 0)
            return 1;
        if (r < 0 && errno != EINTR)
            return -2;
    }
}

} // namespace

int TcpClient::ConnectTo(const sockaddr_in& remote, const sockaddr_in* local, int timeoutMs,
                         const std::atomic<bool>* stop)
{
    return ConnectBefore(remote, local, Clock::now() + std::chrono::milliseconds(timeoutMs > 0 ? timeoutMs : 0),
                         stop);
}

int TcpClient::ConnectBefore(const sockaddr_in& remote, const sockaddr_in* local, Clock::time_point deadline,
                             const std::atomic<bool>* stop)
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        SetLastError(errno);
        return 0;
    }
    // The error is passed by value and recorded before close, which could overwrite errno.
    auto fail = [&](int error) {
        SetLastError(error);
        ::close(fd);
        return 0;
    };
    // Requests are small and each waits for its answer: none may sit in the
    // kernel until the previous one's acknowledgement comes back. Only a
    // latency matter, so a refusal does not stop the connection.
    const int noDelay = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &noDelay, sizeof noDelay);
    if (local && bind(fd, reinterpret_cast<const sockaddr*>(local), sizeof(*local)) != 0)
        return fail(errno);
    if (connect(fd, reinterpret_cast<const sockaddr*>(&remote), sizeof(remote)) != 0) {
        if (errno != EINPROGRESS)
            return fail(errno);
        const int ready = WaitWritable(fd, deadline, stop);
        if (ready == 0)
            return fail(ETIMEDOUT);
        if (ready == -1)
            return fail(ECANCELED);
        if (ready < 0)
            return fail(errno);
        // A writable socket only says the attempt has ended. A refused connection shows up here,
        // as ECONNREFUSED.
        int error = 0;
        socklen_t len = sizeof(error);
        if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &len) != 0)
            return fail(errno);
        if (error != 0)
            return fail(error);
    }
    // From here the object holds the descriptor, so fail must not be used below: it would close a
    // number the object still keeps.
    SetHandle(fd);
    ArmWriteNotice();
    RefreshLocalAddress();
    return 1;
}

int TcpClient::Connect(const char* address, uint16_t port, const char* localAddress, uint16_t localPort,
                       int timeoutMs, const std::atomic<bool>* stop)
{
    sockaddr_in remote{};
    sockaddr_in local{};
    if (address == nullptr || !MakeAddress(address, port, &remote)) {
        SetLastError(EINVAL);
        return 0;
    }
    // A null local address skips bind, and the kernel then picks both address and port.
    const bool withLocal = localAddress != nullptr;
    if (withLocal && !MakeAddress(localAddress, localPort, &local)) {
        SetLastError(EINVAL);
        return 0;
    }
    return ConnectTo(remote, withLocal ? &local : nullptr, timeoutMs, stop);
}

int TcpClient::ConnectHost(const char* host, uint16_t port, const char* localAddress, uint16_t localPort,
                           int timeoutMs, const std::atomic<bool>* stop)
{
    if (host == nullptr)
        return 0;
    sockaddr_in local{};
    const bool withLocal = localAddress != nullptr;
    if (withLocal && !MakeAddress(localAddress, localPort, &local)) {
        SetLastError(EINVAL);
        return 0;
    }
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    // An address text is taken as it is; only a name goes to the resolver,
    // which neither the limit nor the stop flag can cut short.
    hints.ai_flags = AI_PASSIVE | AI_NUMERICHOST;
    addrinfo* list = nullptr;
    int resolved = getaddrinfo(host, nullptr, &hints, &list);
    // With AI_NUMERICHOST this error means the text is not a numeric address, so the name is
    // looked up next. The flag is read just before that call because it may block for long.
    if (resolved == EAI_NONAME) {
        if (Stopped(stop)) {
            SetLastError(ECANCELED);
            return 0;
        }
        hints.ai_flags = AI_PASSIVE;
        resolved = getaddrinfo(host, nullptr, &hints, &list);
    }
    if (resolved != 0 || list == nullptr)
        return 0;
    // The IPv4 results are copied so the list can be freed before the connects start. getaddrinfo
    // got no service name, so the port is filled in here.
    std::vector<sockaddr_in> remotes;
    for (const addrinfo* ai = list; ai != nullptr; ai = ai->ai_next) {
        if (ai->ai_family != AF_INET || ai->ai_addrlen < sizeof(sockaddr_in))
            continue;
        sockaddr_in remote{};
        std::memcpy(&remote, ai->ai_addr, sizeof(remote));
        remote.sin_port = htons(port);
        remotes.push_back(remote);
    }
    freeaddrinfo(list);
    return ConnectFirst(remotes.data(), remotes.size(), withLocal ? &local : nullptr, timeoutMs, stop);
}

int TcpClient::ConnectFirst(const sockaddr_in* remotes, size_t count, const sockaddr_in* local, int timeoutMs,
                            const std::atomic<bool>* stop)
{
    // One deadline for the whole list: with 3000 ms, a first address that fails after 2900 leaves
    // 100 for the next.
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs > 0 ? timeoutMs : 0);
    for (size_t i = 0; i < count; ++i) {
        if (Stopped(stop)) {
            SetLastError(ECANCELED);
            return 0;
        }
        // The first address is always tried; later ones only while time is left.
        if (i > 0 && Clock::now() >= deadline) {
            SetLastError(ETIMEDOUT);
            return 0;
        }
        if (ConnectBefore(remotes[i], local, deadline, stop))
            return 1;
    }
    // The recorded error is that of the last address tried.
    return 0;
}

// The descriptor must be non-blocking, as TcpListener::AcceptSocket returns it. On a blocking one,
// send could wait past the time limit with the I/O mutex held.
void TcpClient::Adopt(int fd)
{
    SetHandle(fd);
    ArmWriteNotice();
    RefreshLocalAddress();
}

bool TcpClient::SendAll(const unsigned char* bytes, size_t length, int timeoutMs)
{
    std::lock_guard lock(sendMutex_);
    const int fd = Handle();
    // The system reuses descriptor numbers, so an equal fd may be a newer connection. The
    // generation tells the two apart.
    const unsigned generation = Generation();
    if (fd < 0) {
        SetLastError(ENOTCONN);
        return false;
    }
    // Starts after sendMutex_ is taken, so time spent behind another send does not count.
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs > 0 ? timeoutMs : 0);
    size_t sent = 0;
    int error = 0;
    while (sent < length) {
        ssize_t r = 0;
        {
            // One lock covers both the check and the send, so the bytes go to the socket that was
            // checked.
            std::lock_guard io(IoMutex());
            if (Handle() != fd || Generation() != generation) {
                error = ENOTCONN; // closed (or replaced) while this send waited
                break;
            }
            // MSG_NOSIGNAL: a peer that has gone away gives EPIPE, not SIGPIPE.
            r = send(fd, bytes + sent, length - sent, MSG_NOSIGNAL);
            if (r < 0)
                error = errno;
        }
        if (r > 0) {
            // A short write is normal: if 4096 of 10000 bytes are taken, the next round sends 5904
            // from offset 4096.
            sent += static_cast<size_t>(r);
            continue;
        }
        if (r < 0 && error == EINTR)
            continue;
        if (r < 0 && (error == EAGAIN || error == EWOULDBLOCK)) {
            ArmWriteNotice();
            // The I/O mutex is free during this wait, which is why the handle is checked again
            // before the next send.
            const int ready = WaitWritable(fd, deadline, nullptr);
            if (ready == 1)
                continue;
            error = ready == 0 ? ETIMEDOUT : errno;
            break;
        }
        if (r == 0)
            error = EIO;
        break;
    }
    if (sent == length)
        return true;
    SetLastError(error);
    // With nothing sent the stream is still whole and the connection stays up. Otherwise it is
    // shut down, not closed, so the object keeps its handle; the check spares a connection that
    // has replaced this one.
    if (sent > 0) {
        std::lock_guard io(IoMutex());
        if (Handle() == fd && Generation() == generation)
            shutdown(fd, SHUT_RDWR);
    }
    return false;
}

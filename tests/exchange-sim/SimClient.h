/*
 * Gives a test a blocking connection that speaks the project's frames. Outgoing packets are
 * encoded by NetData and written in one send. Incoming bytes are read only inside Next, which
 * waits on the socket and lets NetData pull bytes from this object and report back to it; finished
 * packets land in a queue from which Next takes the oldest. Connect has to succeed before anything
 * is sent or awaited. There is no locking, so one client belongs to one thread at a time.
 */
#pragma once
// A minimal client connection for the exchange's tests: the project's frame
// layer over a TCP socket to 127.0.0.1.
#include "SimPacket.h"

#include "common/NetPack.h"
#include "net/NetData.h"

#include <arpa/inet.h>
#include <chrono>
#include <deque>
#include <netinet/in.h>
#include <optional>
#include <poll.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace simtest {

// The object is both the source NetData reads from and the sink it reports to. Private inheritance
// keeps those callbacks out of the tests' reach.
class SimClient : private NetReceiveSink, private NetByteSource {
public:
    explicit SimClient(const FrameKey& key = CurrentFrameKey()) : net_(key) {}
    ~SimClient()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    SimClient(const SimClient&) = delete;
    SimClient& operator=(const SimClient&) = delete;

    // Call it once per object, as the destructor closes only the descriptor held last. After a
    // failed connect the socket stays in fd_ and is closed there.
    bool Connect(uint16_t port)
    {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = htons(port);
        return fd_ >= 0 && ::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    }

    bool Send(uint8_t objectId, uint8_t kind, uint16_t command, const std::string& body, uint8_t flag = 1)
    {
        NET_PACK pack;
        pack.objectId = objectId;
        pack.serviceKind = kind;
        pack.command = command;
        pack.flag = flag;
        if (!body.empty())
            pack.SetData(body.data(), static_cast<unsigned>(body.size()));
        return SendPack(pack);
    }
    bool SendPack(const NET_PACK& pack)
    {
        const auto frame = net_.EncodeFrame(&pack);
        // MSG_NOSIGNAL turns a write to a closed connection into a false result instead of a
        // SIGPIPE that would end the test program. A partial write also counts as failure.
        return !frame.empty() && ::send(fd_, frame.data(), frame.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(frame.size());
    }
    // The hello as the client sends it (login type 5 quote, 6 trade).
    bool SendHello(uint8_t loginType)
    {
        // The login type sits at index 7, where the smoke test looks for it in the recorded body.
        const unsigned char body[12] = {2, 1, 5, 3, 8, 0, 18, loginType, 0, 0, 0, 0};
        return Send(1, exsim::kKindBinary, 1, std::string(reinterpret_cast<const char*>(body), 12));
    }

    // The next whole packet, or nullopt after the timeout or when the peer closed.
    std::optional<exsim::Packet> Next(std::chrono::milliseconds timeout = std::chrono::milliseconds(3000))
    {
        // The deadline is fixed once, so partial frames and empty wakeups do not extend the wait.
        const auto end = std::chrono::steady_clock::now() + timeout;
        while (packets_.empty() && !closed_) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                break;
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(left.count())) <= 0)
                continue;
            // Readable with nothing pending usually means that the peer closed. The peek confirms
            // it with a 0, leaves a byte that arrived meanwhile in place, and cannot block.
            if (GetPendingBytes() == 0) {
                char c;
                if (::recv(fd_, &c, 1, MSG_PEEK | MSG_DONTWAIT) == 0)
                    closed_ = true;
                continue;
            }
            // One call need not complete a packet; the loop goes on until the queue has one.
            net_.Receive(*this, *this);
        }
        if (packets_.empty())
            return std::nullopt;
        auto p = std::move(packets_.front());
        packets_.pop_front();
        return p;
    }
    // The next packet with this command, skipping others.
    std::optional<exsim::Packet> NextOf(uint16_t command, std::chrono::milliseconds timeout = std::chrono::milliseconds(3000))
    {
        // The time is shared by all the packets skipped, and skipped packets are lost to later
        // calls.
        const auto end = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                return std::nullopt;
            auto p = Next(left);
            if (!p || p->command == command)
                return p;
        }
    }

    bool Closed() const { return closed_; }
    int FrameErrors() const { return frameErrors_; }
    int RawFrames() const { return rawEvents_; }

private:
    // For a packet event, a carries a pointer to the NET_PACK. Its contents are copied, so the
    // queue keeps no pointer into the frame layer.
    void OnReceiveEvent(int event, intptr_t a, intptr_t) override
    {
        if (event == NetEvent::Packet) {
            const auto& pack = *reinterpret_cast<const NET_PACK*>(a);
            exsim::Packet p;
            p.flag = pack.flag;
            p.objectId = static_cast<uint8_t>(pack.objectId);
            p.kind = static_cast<uint8_t>(pack.serviceKind);
            p.command = static_cast<uint16_t>(pack.command);
            p.body.assign(reinterpret_cast<const char*>(pack.Data()), pack.Length());
            packets_.push_back(std::move(p));
        } else if (event == NetEvent::FrameError) {
            ++frameErrors_;
        } else if (event == NetEvent::RawData) {
            ++rawEvents_;
        }
    }
    int GetPendingBytes() override
    {
        int n = 0;
        return ioctl(fd_, FIONREAD, &n) == 0 ? n : 0;
    }
    // Passes the result of recv on unchanged, including -1 on failure. A 0 marks the connection
    // closed, which ends the loop in Next.
    int ReadBytes(unsigned char* out, int len) override
    {
        const auto r = ::recv(fd_, out, static_cast<size_t>(len), 0);
        if (r == 0)
            closed_ = true;
        return static_cast<int>(r);
    }

    int fd_ = -1;
    NetData net_;
    std::deque<exsim::Packet> packets_;
    // Never cleared once set. Packets already queued are still handed out afterwards.
    bool closed_ = false;
    int frameErrors_ = 0;
    int rawEvents_ = 0;
};

} // namespace simtest

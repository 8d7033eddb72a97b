/*
 * Runs a loopback exchange server inside the calling process. One background thread polls a quote
 * and a trade listener, decodes packets from its connections, has the quote or trade service
 * answer them and queues the encoded bytes for timed writing. Other threads steer it by changing
 * fault settings, stall flags or the push queue under a lock and then waking the poll through a
 * pipe; the connections themselves belong to the server thread. A successful Start must come
 * before the control calls have an effect, and Stop joins the thread before its state is freed.
 */
#include "ExchangeSim.h"

#include "FrameWriter.h"
#include "QuoteAnswers.h"
#include "QuoteService.h"

#include "common/NetPack.h"
#include "net/NetData.h"
#include "protocol/TradeFunctionMap.h"

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <mutex>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace exsim {

const char* ServiceName(Service s) { return s == Service::Quote ? "quote" : "trade"; }

namespace {

using SteadyClock = std::chrono::steady_clock;

// These command numbers count only for packets that are not of a text kind: a trade or transfer
// packet with command 1 goes to the trade service, not to Hello.
constexpr uint16_t kHello = 1;
constexpr uint16_t kHeartbeat = 4;
constexpr uint16_t kTimeSync = 5;
constexpr std::chrono::milliseconds kAcceptPause{100};

// Start and Loop also use literal 0 for quote and 1 for trade in the two-element arrays, so this
// mapping has to agree with them.
size_t Index(Service s) { return static_cast<size_t>(s); }

// A file descriptor that closes itself.
class Fd {
public:
    Fd() = default;
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() { Reset(); }
    // The source is left at -1, so its destructor does not close the descriptor that has moved
    // here.
    Fd(Fd&& o) noexcept : fd_(std::exchange(o.fd_, -1)) {}
    Fd& operator=(Fd&& o) noexcept
    {
        // Without this test a self-move would close the descriptor and leave the object empty.
        if (this != &o) {
            Reset();
            fd_ = std::exchange(o.fd_, -1);
        }
        return *this;
    }
    int Get() const { return fd_; }
    void Reset()
    {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_ = -1;
};

void SetNonBlocking(int fd) { fcntl(fd, F_SETFL, fcntl(fd, F_GETFL, 0) | O_NONBLOCK); }

// Listens on 127.0.0.1 only.
Fd Listen(uint16_t port, uint16_t* bound, std::string* error)
{
    Fd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (fd.Get() < 0) {
        *error = std::string("socket: ") + std::strerror(errno);
        return {};
    }
    const int on = 1;
    // Lets a restarted server bind a fixed port while connections of the previous run still linger
    // in TIME_WAIT.
    setsockopt(fd.Get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(port);
    if (::bind(fd.Get(), reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(fd.Get(), SOMAXCONN) != 0) {
        *error = "cannot listen on 127.0.0.1:" + std::to_string(port) + ": " + std::strerror(errno);
        return {};
    }
    // With port 0 the system picks a free port, so the number handed back is read from the socket
    // rather than taken from the argument.
    socklen_t len = sizeof addr;
    getsockname(fd.Get(), reinterpret_cast<sockaddr*>(&addr), &len);
    *bound = ntohs(addr.sin_port);
    // Accept calls accept4 until it fails; on a blocking listener that last call would hang the
    // server thread.
    SetNonBlocking(fd.Get());
    return fd;
}

// One answer, with all its frames in one buffer. It may not leave before due, and sent marks where
// a partial write resumes: after 400 of 1000 bytes, the next send starts at offset 400 with 600
// left.
struct Outgoing {
    SteadyClock::time_point due;
    std::vector<unsigned char> bytes;
    size_t sent = 0;
};

// Settings of one service, guarded by Impl::mutex. drop and corrupt count down, one for each
// answer they hit; the other settings last until they are changed. A split of 0 means whole
// writes.
struct Faults {
    std::chrono::milliseconds delay{0};
    int drop = 0;
    int corrupt = 0;
    int split = 0;
    int maxFragmentBody = kMaxFrameBody;
    HelloMode hello = HelloMode::Accept;
    int helloErrorNo = 1;
    std::string helloInfo;
    // Only ever grows. A connection whose closeSeen differs from it is closed, so no list of
    // connections has to be shared with the controlling thread.
    int closeRequests = 0;
};

} // namespace

struct ExchangeSim::Impl {
    // Held by unique_ptr in conns, so a Conn& stays valid when the vector grows.
    struct Conn {
        Fd fd;
        int id = 0;
        Service service = Service::Quote;
        std::unique_ptr<NetData> net;
        bool helloDone = false;
        bool helloSeen = false; // any hello, answered or refused
        SteadyClock::time_point connectedAt{};
        // Only a mark: the loop erases dead connections at the end of a pass, because until then
        // positions in conns must match those in the poll set.
        bool dead = false;
        std::deque<Outgoing> out;
        size_t queuedBytes = 0; // unsent bytes in out
        SteadyClock::time_point nextWrite{};
        int closeSeen = 0;
        std::vector<ReceivedPacket> inbox; // read under the stall lock, answered after it
        // The storage of the last answer written, for the next one to reuse.
        std::vector<unsigned char> spare;
    };

    class SocketSource : public NetByteSource {
    public:
        explicit SocketSource(int fd) : fd_(fd) {}
        // A failed ioctl reads as nothing pending; ReadFrom then finds the cause by peeking at the
        // socket.
        int GetPendingBytes() override
        {
            int n = 0;
            return ioctl(fd_, FIONREAD, &n) == 0 ? n : 0;
        }
        int ReadBytes(unsigned char* out, int len) override
        {
            // An end of stream or a real error is kept in failed, apart from a read that would
            // merely block, so that ReadFrom can tell them apart once Receive has returned.
            const ssize_t r = ::recv(fd_, out, static_cast<size_t>(len), 0);
            if (r == 0 || (r < 0 && errno != EAGAIN && errno != EWOULDBLOCK))
                failed = true;
            return static_cast<int>(r);
        }
        bool failed = false;

    private:
        int fd_;
    };

    // Turns the receiver's events into inbox entries and log lines. It runs with stallMutex held,
    // so it must neither answer nor call the test's callbacks.
    class Sink : public NetReceiveSink {
    public:
        Sink(Impl& impl, Conn& conn) : impl_(impl), conn_(conn) {}
        void OnReceiveEvent(int event, intptr_t a, intptr_t b) override
        {
            if (event == NetEvent::Packet)
                conn_.inbox.push_back(impl_.Record(conn_, *reinterpret_cast<const NET_PACK*>(a)));
            else if (event == NetEvent::FrameError)
                impl_.Log(conn_, "bad frame trailer: " + std::to_string(b) + " bytes dropped");
            else if (event == NetEvent::FragmentError)
                impl_.Log(conn_, "fragment error " + std::to_string(b));
            else if (event == NetEvent::BufferOverflow)
                impl_.Log(conn_, "receive buffer overflow");
        }

    private:
        Impl& impl_;
        Conn& conn_;
    };

    SimOptions options;
    // Not owned: it points at the Market held by ExchangeSim, which must outlive the server
    // thread.
    Market* market = nullptr;
    std::unique_ptr<QuoteService> quote;
    std::unique_ptr<TradeService> trade;
    FrameKey key{};
    Fd listeners[2];
    // Out of descriptors: the listener leaves the poll set until then, rather
    // than waking the loop at once again and again.
    SteadyClock::time_point acceptPausedUntil[2]{};
    Fd wakeRead, wakeWrite;
    std::thread thread;
    std::atomic<bool> stopping{false};

    // Held across every read and write of a connection, so that once Stall()
    // returns nothing more is read or written on the stalled service.
    std::mutex stallMutex;
    bool stalled[2] = {false, false};
    // WriteTo takes this lock while stallMutex is held. Code holding this one must therefore never
    // take stallMutex, or the two threads could deadlock.
    mutable std::mutex mutex; // faults, queued unsolicited packets, the record
    mutable std::condition_variable received_cv;
    Faults faults[2];
    std::vector<std::pair<Service, Packet>> unsolicited;
    AnswerFilter filters[2];
    std::deque<ReceivedPacket> received;
    std::vector<HeartbeatStamp> heartbeats;
    int connectionCount[2] = {0, 0};

    std::vector<std::unique_ptr<Conn>> conns; // server thread only
    int nextConnId = 1;
    // Log lines of the server thread wait here until no lock is held.
    mutable std::vector<std::string> pendingLog;

    time_t Now() const { return options.clock ? options.clock() : time(nullptr); }

    void Wake()
    {
        const char c = 1;
        // The result may be ignored: the write end does not block, and if the pipe is full, the
        // bytes already in it wake the poll anyway.
        [[maybe_unused]] const auto r = ::write(wakeWrite.Get(), &c, 1);
    }

    // Server thread only.
    void Log(const std::string& line) const
    {
        if (options.log)
            pendingLog.push_back(line);
    }
    void FlushLog()
    {
        // Log stores nothing when there is no log callback, so the loop below never calls an empty
        // function.
        std::vector<std::string> lines;
        lines.swap(pendingLog);
        for (const auto& line : lines)
            options.log(line);
    }
    void Log(const Conn& c, const std::string& line) const
    {
        Log(std::string(ServiceName(c.service)) + " #" + std::to_string(c.id) + " " + line);
    }

    void Loop();
    void Accept(Service s);
    void ReadFrom(Conn& c, short revents);
    void WriteTo(Conn& c, SteadyClock::time_point now);
    ReceivedPacket Record(const Conn& c, const NET_PACK& pack);
    void OnPacket(Conn& c, const ReceivedPacket& r);
    void Hello(Conn& c, const ReceivedPacket& request);
    // Queues an answer under the service's faults (drop, delay, trailer, fragment size).
    // request is null for unsolicited packets, which skip drop, delay and the filter.
    void SendAnswer(Conn& c, const Packet& p, const std::string& note, const ReceivedPacket* request);
    void SendOne(Conn& c, const Packet& p, const std::string& note, bool answer);
    // Keeps a written answer's storage for the next answer (one buffer a
    // connection, the larger one, and none past kMaxSpareBytes, so that idle
    // connections under load do not hold much).
    static void KeepSpare(Conn& c, std::vector<unsigned char> bytes);
};

void ExchangeSim::Impl::Accept(Service s)
{
    // Takes every waiting connection in one go. The usual way out is accept4 failing because none
    // is left.
    for (;;) {
        Fd fd(::accept4(listeners[Index(s)].Get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC));
        if (fd.Get() < 0) {
            if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
                acceptPausedUntil[Index(s)] = SteadyClock::now() + kAcceptPause;
                Log(std::string(ServiceName(s)) + " cannot accept: " + std::strerror(errno) +
                    "; the listener rests " + std::to_string(kAcceptPause.count()) + " ms");
            }
            return;
        }
        const int on = 1;
        // Small writes leave at once instead of being gathered by the kernel, which would join the
        // pieces that a split setting keeps apart.
        setsockopt(fd.Get(), IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        auto c = std::make_unique<Conn>();
        c->fd = std::move(fd);
        c->id = nextConnId++;
        c->service = s;
        c->connectedAt = SteadyClock::now();
        c->net = std::make_unique<NetData>(key);
        {
            std::lock_guard lock(mutex);
            // Starting from the current count keeps earlier close requests off the new connection:
            // if two were made before, it starts at 2 and closes only when the count reaches 3.
            c->closeSeen = faults[Index(s)].closeRequests;
            ++connectionCount[Index(s)];
        }
        Log(*c, "connected");
        conns.push_back(std::move(c));
    }
}

// Called with stallMutex held. Packets complete before the peer closed are already in the inbox,
// so they are still recorded, though SendOne queues no answer on a dead connection.
void ExchangeSim::Impl::ReadFrom(Conn& c, short revents)
{
    SocketSource source(c.fd.Get());
    Sink sink(*this, c);
    const bool pending = source.GetPendingBytes() > 0;
    if (pending)
        c.net->Receive(source, sink);
    // Zero pending bytes can mean either an idle socket or a closed one. A one-byte peek decides:
    // 0 is the end of the stream, and the byte, if there is one, stays for the next Receive.
    if (source.failed || (!pending && (revents & (POLLIN | POLLHUP | POLLERR)))) {
        char byte;
        const ssize_t r = ::recv(c.fd.Get(), &byte, 1, MSG_PEEK | MSG_DONTWAIT);
        if (source.failed || r == 0 || (r < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) {
            Log(c, "closed by the peer");
            c.dead = true;
        }
    }
}

// Sends what is due from the front of the queue; the caller holds stallMutex. SendOne keeps the
// due times in rising order, so looking at the front alone is enough.
void ExchangeSim::Impl::WriteTo(Conn& c, SteadyClock::time_point now)
{
    int split;
    {
        std::lock_guard lock(mutex);
        split = faults[Index(c.service)].split;
    }
    while (!c.out.empty() && c.out.front().due <= now && now >= c.nextWrite) {
        Outgoing& o = c.out.front();
        size_t n = o.bytes.size() - o.sent;
        // With a split of 3, a 10-byte answer leaves as 3, 3, 3 and 1 bytes, in four calls at
        // least a millisecond apart.
        if (split > 0)
            n = std::min(n, static_cast<size_t>(split));
        // MSG_NOSIGNAL makes a write to a closed peer come back as an error here instead of
        // raising SIGPIPE, which would end the process.
        const ssize_t r = ::send(c.fd.Get(), o.bytes.data() + o.sent, n, MSG_NOSIGNAL);
        if (r < 0) {
            // A full socket buffer is no failure: the rest stays queued, and the loop polls for
            // POLLOUT while the front is due.
            if (errno != EAGAIN && errno != EWOULDBLOCK) {
                Log(c, std::string("send failed: ") + std::strerror(errno));
                c.dead = true;
            }
            return;
        }
        o.sent += static_cast<size_t>(r);
        c.queuedBytes -= static_cast<size_t>(r);
        if (o.sent == o.bytes.size()) {
            KeepSpare(c, std::move(o.bytes));
            c.out.pop_front();
        }
        if (split > 0) {
            // One piece per pass, a moment apart, so that each travels on its own.
            c.nextWrite = now + std::chrono::milliseconds(1);
            return;
        }
    }
}

void ExchangeSim::Impl::SendAnswer(Conn& c, const Packet& p, const std::string& note, const ReceivedPacket* request)
{
    // The filter is copied under the lock and called after it is released, because it may call
    // back into methods that take the same mutex.
    AnswerFilter filter;
    if (request) {
        std::lock_guard lock(mutex);
        filter = filters[Index(c.service)];
    }
    if (!filter) {
        SendOne(c, p, note, request != nullptr);
        return;
    }
    const auto packets = filter(*request, p);
    if (packets.empty())
        Log(c, "-> cmd=" + std::to_string(p.command) + " withheld by the test's filter");
    // Each packet the filter returns counts as an answer of its own: with one drop pending and two
    // packets returned, the first is dropped and the second is sent.
    for (const auto& out : packets)
        SendOne(c, out, note + " (filtered)", true);
}

void ExchangeSim::Impl::KeepSpare(Conn& c, std::vector<unsigned char> bytes)
{
    // This is 4,194,304 bytes. A buffer with more capacity is freed when this function returns,
    // and so is one no larger than the spare already kept.
    constexpr size_t kMaxSpareBytes = 4u << 20;
    if (bytes.capacity() <= kMaxSpareBytes && bytes.capacity() > c.spare.capacity()) {
        bytes.clear();
        c.spare = std::move(bytes);
    }
}

// Applies the fault counters, encodes, checks the queue limit and then queues; nothing is written
// to the socket here. Unsolicited packets pass answer as false and leave the drop and corrupt
// counts alone.
void ExchangeSim::Impl::SendOne(Conn& c, const Packet& p, const std::string& note, bool answer)
{
    FrameFaults ff;
    std::chrono::milliseconds delay{0};
    int maxFragment;
    {
        std::lock_guard lock(mutex);
        Faults& f = faults[Index(c.service)];
        // Checked before corrupt, so a dropped answer uses up no bad trailer: with both counts at
        // 1, the first answer vanishes and the second goes out with the bad trailer.
        if (answer && f.drop > 0) {
            --f.drop;
            Log(c, "-> cmd=" + std::to_string(p.command) + " dropped (fault) " + note);
            return;
        }
        if (answer && f.corrupt > 0) {
            --f.corrupt;
            ff.corruptTrailer = true;
        }
        if (answer)
            delay = f.delay;
        maxFragment = f.maxFragmentBody;
    }
    // Takes over the spare's storage to save an allocation. Setting spare to an empty vector
    // afterwards gives it a known state, since KeepSpare compares its capacity.
    std::vector<unsigned char> bytes = std::move(c.spare);
    c.spare = {};
    const int frames = EncodeAnswerFramesInto(*c.net, p, maxFragment, ff, &bytes);
    if (frames == 0) {
        KeepSpare(c, std::move(bytes));
        Log(c, "-> cmd=" + std::to_string(p.command) + " len=" + std::to_string(p.body.size()) +
                   " too large for one fragment set, not sent");
        return;
    }
    Log(c, "-> cmd=" + std::to_string(p.command) + " obj=" + std::to_string(p.objectId) +
               " len=" + std::to_string(p.body.size()) + " frames=" + std::to_string(frames) +
               (ff.corruptTrailer ? " bad-trailer" : "") + (note.empty() ? "" : " " + note));
    if (c.dead)
        return;
    // The inner min keeps the unsigned subtraction from wrapping below zero. With a limit of 100
    // and 30 bytes queued the room is 70: an answer of 70 bytes fits, one of 71 closes the
    // connection.
    if (bytes.size() > options.maxQueuedBytes - std::min(options.maxQueuedBytes, c.queuedBytes)) {
        Log(c, "-> cmd=" + std::to_string(p.command) + " would queue more than " +
                   std::to_string(options.maxQueuedBytes) + " unsent bytes: the peer does not read, closed");
        c.dead = true;
        std::deque<Outgoing>().swap(c.out); // its memory goes now, not with the connection
        std::vector<unsigned char>().swap(c.spare);
        c.queuedBytes = 0;
        return;
    }
    c.queuedBytes += bytes.size();
    Outgoing o;
    o.due = SteadyClock::now() + delay;
    // An answer queued after the delay was lowered, or a push without delay, waits behind earlier
    // ones: if the last is due in 500 ms, a new one due now is moved to 500 ms too.
    if (!c.out.empty())
        o.due = std::max(o.due, c.out.back().due); // answers keep their order
    o.bytes = std::move(bytes);
    c.out.push_back(std::move(o));
}

// Builds the reply for the mode set on this service. The settings are copied first, because
// SendAnswer takes the same mutex again.
void ExchangeSim::Impl::Hello(Conn& c, const ReceivedPacket& request)
{
    HelloMode mode;
    int errorNo;
    std::string info;
    {
        std::lock_guard lock(mutex);
        const Faults& f = faults[Index(c.service)];
        mode = f.hello;
        errorNo = f.helloErrorNo;
        info = f.helloInfo;
    }
    Packet p;
    p.objectId = kObjectSession; // never 18: the client's login chain would not see it
    p.kind = kKindBinary;
    p.command = kHello;
    switch (mode) {
    case HelloMode::Accept:
        // Set in this mode alone. After the other modes OnPacket goes on recording requests, but
        // answers nothing except another hello.
        c.helloDone = true;
        p.body = EncodeHelloReply(1, kBourseId, static_cast<uint32_t>(c.id), 0, "");
        break;
    case HelloMode::RefuseZero:
        p.body = EncodeHelloReply(0, kBourseId, 0, 0, "");
        break;
    case HelloMode::RefuseError:
        // The error number travels in one byte, so it has to lie within 0 to 255.
        p.body = EncodeHelloReply(0, kBourseId, 0, static_cast<uint8_t>(errorNo), info);
        break;
    case HelloMode::WrongBourse:
        // Reports success but names bourse 5 instead of kBourseId; helloDone stays false.
        p.body = EncodeHelloReply(1, 5, 0, 0, "");
        break;
    case HelloMode::Silent:
        Log(c, "-> hello not answered (fault)");
        return;
    }
    SendAnswer(c, p, "hello", &request);
}

// Makes a packet that owns its bytes, so that it can wait in the inbox after the receive call has
// returned.
ReceivedPacket ExchangeSim::Impl::Record(const Conn& c, const NET_PACK& pack)
{
    ReceivedPacket r;
    r.service = c.service;
    r.connection = c.id;
    r.flag = pack.flag;
    r.objectId = static_cast<uint8_t>(pack.objectId);
    r.kind = static_cast<uint8_t>(pack.serviceKind);
    r.command = static_cast<uint16_t>(pack.command);
    if (pack.Length() > 0)
        r.body.assign(reinterpret_cast<const char*>(pack.Data()), pack.Length());
    return r;
}

// Records a packet and then picks who answers it. The order of the tests matters: hello and
// heartbeat are handled before the helloDone check, everything else after it.
void ExchangeSim::Impl::OnPacket(Conn& c, const ReceivedPacket& r)
{
    {
        std::lock_guard lock(mutex);
        // Recorded before it is answered, so a test woken by WaitFor may run before the answer is
        // queued.
        received.push_back(r);
        // A limit of 0 keeps every packet. With 100, the 101st pushes out the oldest.
        if (options.maxReceived > 0 && received.size() > options.maxReceived)
            received.pop_front();
    }
    received_cv.notify_all();

    const bool text = r.kind == kKindTrade || r.kind == kKindTransfer;
    uint32_t requestId = 0;
    // The id lies in bytes 1 to 4 of the body, hence the minimum of 5 bytes; a shorter body shows
    // as id 0. It is copied because that offset is not aligned for a direct read.
    if (!text && r.body.size() >= 5)
        std::memcpy(&requestId, r.body.data() + 1, 4);
    Log(c, "<- cmd=" + std::to_string(r.command) + " obj=" + std::to_string(r.objectId) +
               " kind=" + std::to_string(r.kind) + " len=" + std::to_string(r.body.size()) +
               (text || r.command == kHello || r.command == kHeartbeat ? "" : " id=" + std::to_string(requestId)));

    if (!text && r.command == kHello) {
        c.helloSeen = true;
        Hello(c, r);
        return;
    }
    // A heartbeat is stamped and gets no reply. It does not set helloSeen, so a connection that
    // sends only heartbeats still runs into the hello timeout.
    if (!text && r.command == kHeartbeat) {
        const int64_t ms = options.heartbeatClock
                               ? options.heartbeatClock()
                               : std::chrono::duration_cast<std::chrono::milliseconds>(
                                     SteadyClock::now().time_since_epoch()).count();
        {
            std::lock_guard lock(mutex);
            heartbeats.push_back({c.service, c.id, ms});
        }
        received_cv.notify_all();
        return;
    }
    if (!c.helloDone) {
        Log(c, "   before an accepted hello: not answered");
        return;
    }
    // Text requests go to the trade service whichever port they arrive on.
    if (text) {
        std::string note;
        const Packet answer = trade->Answer(r.command, r.kind, r.body, &note);
        SendAnswer(c, answer, note, &r);
        return;
    }
    // On a trade connection, time sync is the one binary request passed to the quote service. If
    // that service returns false, control falls through to the log line below.
    if (c.service == Service::Quote || r.command == kTimeSync) {
        Packet answer;
        std::string note;
        if (quote->Answer(r.command, r.body, &answer, &requestId, &note)) {
            SendAnswer(c, answer, "id=" + std::to_string(requestId) + (note.empty() ? "" : " " + note), &r);
            return;
        }
    }
    Log(c, "   not a request of this server: not answered");
}

void ExchangeSim::Impl::Loop()
{
    auto last = SteadyClock::now();
    auto lastRoll = last;
    double carry = 0;
    // A negative setting means three moves a second for each commodity: 50 commodities give 150.
    const double rate = options.quoteMovesPerSecond < 0 ? 3.0 * market->Count() : options.quoteMovesPerSecond;
    std::vector<pollfd> fds;
    while (!stopping.load()) {
        const auto now = SteadyClock::now();
        // Poll no longer than until the next timed write.
        auto wait = std::chrono::milliseconds(20);
        fds.clear();
        // Slot 0 is the wake pipe, 1 the quote listener, 2 the trade listener, and connection i
        // sits at i + 3. The code after the poll relies on this layout.
        fds.push_back({wakeRead.Get(), POLLIN, 0});
        for (size_t s = 0; s < 2; ++s) {
            const bool resting = now < acceptPausedUntil[s];
            if (resting)
                wait = std::min(wait, std::chrono::ceil<std::chrono::milliseconds>(acceptPausedUntil[s] - now));
            // poll skips a negative descriptor and reports no events for it, so a resting listener
            // keeps its slot and the later positions do not shift.
            fds.push_back({resting ? -1 : listeners[s].Get(), POLLIN, 0});
        }
        bool stalledNow[2];
        {
            std::lock_guard lock(stallMutex);
            stalledNow[0] = stalled[0];
            stalledNow[1] = stalled[1];
        }
        for (auto& c : conns) {
            short events = 0;
            if (!stalledNow[Index(c->service)]) {
                events = POLLIN;
                if (!c->out.empty()) {
                    // The time left is rounded up below: 0.4 ms becomes 1. Rounded down it would
                    // be 0, and the loop would spin until the write is due.
                    const auto due = std::max(c->out.front().due, c->nextWrite);
                    if (due <= now)
                        events |= POLLOUT;
                    else
                        wait = std::min(wait, std::chrono::ceil<std::chrono::milliseconds>(due - now));
                }
            }
            // A stalled connection leaves the poll set, so that a peer's hang-up
            // does not wake the loop over and over.
            fds.push_back({stalledNow[Index(c->service)] ? -1 : c->fd.Get(), events, 0});
        }
        ::poll(fds.data(), fds.size(), static_cast<int>(wait.count()));
        if (fds[0].revents & POLLIN) {
            char buf[64];
            // Emptied completely, since a byte left behind would make the next poll return at
            // once.
            while (::read(wakeRead.Get(), buf, sizeof buf) > 0) {
            }
        }
        if (fds[1].revents & POLLIN)
            Accept(Service::Quote);
        if (fds[2].revents & POLLIN)
            Accept(Service::Trade);

        // Requests from the controlling thread.
        std::vector<std::pair<Service, Packet>> pushes;
        int closeRequests[2];
        {
            // All requests are taken in one short lock and carried out after it, because
            // SendAnswer needs the same mutex.
            std::lock_guard lock(mutex);
            pushes.swap(unsolicited);
            closeRequests[0] = faults[0].closeRequests;
            closeRequests[1] = faults[1].closeRequests;
        }
        for (auto& c : conns) {
            // Tested for difference only, so several close requests between two passes close a
            // connection once.
            if (c->closeSeen != closeRequests[Index(c->service)]) {
                Log(*c, "closed (fault)");
                c->dead = true;
            } else if (!c->dead && !c->helloSeen && now - c->connectedAt >= options.helloTimeout) {
                Log(*c, "no hello within " + std::to_string(options.helloTimeout.count()) + " ms: closed");
                c->dead = true;
            }
        }
        // Runs over the poll set, not over conns: connections accepted in this pass were appended
        // at the end, have no slot yet and are read from the next pass on.
        for (size_t k = 3; k < fds.size(); ++k) {
            Conn& c = *conns[k - 3];
            {
                std::lock_guard lock(stallMutex);
                // The stall flag is read again under the lock, since Stall may have been called
                // while the poll was waiting.
                if (!c.dead && fds[k].revents && !stalled[Index(c.service)])
                    ReadFrom(c, fds[k].revents);
            }
            // Answered with no lock held: the test's filter and log may call
            // back into the exchange. Answers only queue; writes wait for WriteTo.
            std::vector<ReceivedPacket> inbox;
            inbox.swap(c.inbox);
            for (const auto& r : inbox)
                OnPacket(c, r);
        }
        for (auto& [service, packet] : pushes)
            for (auto& c : conns)
                if (!c->dead && c->service == service)
                    SendAnswer(*c, packet, "unsolicited", nullptr);
        FlushLog();

        // Taken after the answers were queued, so one without delay is already due by this time
        // and can be written in the same pass.
        const auto after = SteadyClock::now();
        if (after - lastRoll >= std::chrono::seconds(1)) {
            market->Roll(Now()); // a new market day starts on its own
            lastRoll = after;
        }
        // Carries fractions of a move between passes. At 30 moves a second and 20 ms a pass, each
        // adds 0.6: the first pass makes no move, the second reaches 1.2, makes one and keeps 0.2.
        carry += rate * std::chrono::duration<double>(after - last).count();
        last = after;
        if (carry >= 1) {
            // The bound keeps the cast within the range of int; whatever exceeds it stays in
            // carry.
            const int n = static_cast<int>(std::min(carry, 1e6));
            carry -= n;
            const time_t t = Now();
            // Moves that fall outside the session are used up, not saved, so the market does not
            // open with a burst.
            if (options.alwaysOpen || market->InSession(t))
                market->Move(n, t);
        }

        for (auto& c : conns) {
            std::lock_guard lock(stallMutex);
            if (!c->dead && !stalled[Index(c->service)])
                WriteTo(*c, after);
        }
        // Moves the dead connections to the tail intact, so that their service can still be read
        // for the counts, and keeps the living in order.
        const auto gone = std::stable_partition(conns.begin(), conns.end(), [](const auto& c) { return !c->dead; });
        if (gone != conns.end()) {
            std::lock_guard lock(mutex);
            for (auto it = gone; it != conns.end(); ++it)
                --connectionCount[Index((*it)->service)];
        }
        conns.erase(gone, conns.end());
        FlushLog();
    }
    conns.clear();
    FlushLog();
}

ExchangeSim::ExchangeSim() = default;

ExchangeSim::~ExchangeSim() { Stop(); }

// Builds the server in a local object and stores it in impl_ only once both ports listen and the
// thread runs. On failure the local object closes whatever was opened. A second call while running
// returns false and leaves the running server alone.
bool ExchangeSim::Start(const SimOptions& options, std::string* error)
{
    std::string why;
    if (impl_) {
        why = "already started";
    } else {
        auto impl = std::make_unique<Impl>();
        impl->options = options;
        impl->key = options.frameKey.value_or(CurrentFrameKey());
        const time_t now = impl->Now();
        market_ = std::make_unique<Market>(options.market, now);
        impl->market = market_.get();
        // Holds its own copy of the clock function, so the services do not depend on the caller's
        // options object staying alive.
        auto clock = [opt = options.clock] { return opt ? opt() : time(nullptr); };
        impl->quote = std::make_unique<QuoteService>(*market_, clock);
        // Function numbers are the ones the client's maps know.
        impl->trade = std::make_unique<TradeService>(
            options.accounts, clock,
            [](int objectId, int function) {
                // Only whether the lookup returns 1 matters; the two numbers it fills in are
                // discarded.
                int summary = 0, detail = 0;
                return TradeFunctionToCommand(objectId, function, &summary, &detail) == 1;
            },
            market_->Code(), market_->NameGbk());
        intents_ = std::make_unique<IntentBook>(*market_, now, options.market.seed);
        impl->trade->SetIntentBook(intents_.get());
        // The accounts' lists hold this market's commodities.
        impl->trade->SetMarket(MarketCommodities(*market_), options.market.seed);
        int pipeFds[2];
        if (!impl->trade->Orders().SetSignerCertificates(options.signerCertFiles, &why)) {
            why = "signer certificates: " + why;
        } else if (::pipe2(pipeFds, O_NONBLOCK | O_CLOEXEC) != 0) {
            why = std::string("pipe: ") + std::strerror(errno);
        } else {
            // Each end gets its owner at once, so a failure to listen further down closes both.
            impl->wakeRead = Fd(pipeFds[0]);
            impl->wakeWrite = Fd(pipeFds[1]);
            impl->listeners[0] = Listen(options.quotePort, &quotePort_, &why);
            if (impl->listeners[0].Get() >= 0)
                impl->listeners[1] = Listen(options.tradePort, &tradePort_, &why);
            if (impl->listeners[1].Get() >= 0) {
                // Queued before the thread starts: every log line comes from it.
                impl->Log("listening on 127.0.0.1 quote=" + std::to_string(quotePort_) +
                          " trade=" + std::to_string(tradePort_));
                // Moving the unique_ptr into impl_ does not move the object it owns, so this
                // pointer stays valid for the thread.
                Impl* raw = impl.get();
                impl->thread = std::thread([raw] { raw->Loop(); });
                impl_ = std::move(impl);
                return true;
            }
        }
    }
    if (error)
        *error = why;
    return false;
}

// Joins the server thread, so it must not be called from a callback running on that thread.
// Calling it again, or before Start, does nothing.
void ExchangeSim::Stop()
{
    if (!impl_)
        return;
    // Set before the wake-up: in the other order the loop could wake, find it still false and wait
    // out another poll.
    impl_->stopping = true;
    impl_->Wake();
    if (impl_->thread.joinable())
        impl_->thread.join();
    impl_.reset();
}

// Changes one service's settings under the lock and wakes the loop to act on them. Before Start
// nothing is kept, so faults have to be set on a running server.
template <typename F>
void ExchangeSim::WithFaults(Service s, F f)
{
    if (!impl_)
        return;
    {
        std::lock_guard lock(impl_->mutex);
        f(impl_->faults[Index(s)]);
    }
    impl_->Wake();
}

void ExchangeSim::CloseConnections(Service s) { WithFaults(s, [](Faults& f) { ++f.closeRequests; }); }
// Once the lock is gained, no read or write is in progress. Packets already read are still
// answered into the queue, which waits there until the stall ends.
void ExchangeSim::Stall(Service s, bool on)
{
    if (!impl_)
        return;
    {
        std::lock_guard lock(impl_->stallMutex);
        impl_->stalled[Index(s)] = on;
    }
    impl_->Wake();
}
// The due time is fixed when an answer is queued, so a new delay does not move those already
// waiting.
void ExchangeSim::SetAnswerDelay(Service s, std::chrono::milliseconds d)
{
    WithFaults(s, [d](Faults& f) { f.delay = d; });
}
// Sets the count rather than adding to it: 3 followed by 1 leaves one answer to drop, if none has
// gone yet.
void ExchangeSim::DropAnswers(Service s, int n) { WithFaults(s, [n](Faults& f) { f.drop = n; }); }
void ExchangeSim::CorruptTrailers(Service s, int n) { WithFaults(s, [n](Faults& f) { f.corrupt = n; }); }
void ExchangeSim::SplitWrites(Service s, int bytes) { WithFaults(s, [bytes](Faults& f) { f.split = bytes; }); }
void ExchangeSim::SetMaxFragmentBody(Service s, int bytes)
{
    // Held between 1 and kMaxFrameBody, so 0 or a negative size becomes one byte a fragment.
    WithFaults(s, [bytes](Faults& f) { f.maxFragmentBody = std::clamp(bytes, 1, kMaxFrameBody); });
}
void ExchangeSim::SetHelloMode(Service s, HelloMode mode, int errorNo, const std::string& infoGbk)
{
    WithFaults(s, [&](Faults& f) {
        f.hello = mode;
        f.helloErrorNo = errorNo;
        f.helloInfo = infoGbk;
    });
}

void ExchangeSim::SetAnswerFilter(Service s, AnswerFilter filter)
{
    if (!impl_)
        return;
    std::lock_guard lock(impl_->mutex);
    impl_->filters[Index(s)] = std::move(filter);
}

void ExchangeSim::RefuseLogins(int errorNo, const std::string& infoGbk)
{
    if (impl_)
        impl_->trade->RefuseLogins(errorNo, infoGbk);
}

void ExchangeSim::ResetAccounts()
{
    if (impl_)
        impl_->trade->ResetAccounts();
}

// The packet goes to the service's live connections on the loop's next pass. If there are none, it
// is discarded, not kept for a later one.
void ExchangeSim::SendUnsolicited(Service s, const Packet& packet)
{
    if (!impl_)
        return;
    {
        std::lock_guard lock(impl_->mutex);
        impl_->unsolicited.emplace_back(s, packet);
    }
    impl_->Wake();
}

void ExchangeSim::SendNotice(Service s, uint16_t command, const std::string& body)
{
    Packet p;
    p.objectId = kObjectSession;
    p.kind = kKindBinary;
    p.command = command;
    p.body = body;
    SendUnsolicited(s, p);
}

void ExchangeSim::SendBurst(Service s, const std::vector<Packet>& packets)
{
    if (!impl_)
        return;
    {
        // One lock for the whole list, so the loop takes all of it in the same pass; separate
        // SendUnsolicited calls could be spread over several.
        std::lock_guard lock(impl_->mutex);
        for (const Packet& p : packets)
            impl_->unsolicited.emplace_back(s, p);
    }
    impl_->Wake();
}

std::vector<HeartbeatStamp> ExchangeSim::Heartbeats() const
{
    if (!impl_)
        return {};
    std::lock_guard lock(impl_->mutex);
    return impl_->heartbeats;
}

// n is the total since Start, not the number still to come: waiting for one more after 4
// heartbeats means passing 5.
bool ExchangeSim::WaitForHeartbeats(Service s, size_t n, std::chrono::milliseconds timeout) const
{
    if (!impl_)
        return false;
    std::unique_lock lock(impl_->mutex);
    return impl_->received_cv.wait_for(lock, timeout, [&] {
        return static_cast<size_t>(std::count_if(impl_->heartbeats.begin(), impl_->heartbeats.end(),
                                                 [&](const HeartbeatStamp& h) { return h.service == s; })) >= n;
    });
}

std::vector<ReceivedPacket> ExchangeSim::Received() const
{
    if (!impl_)
        return {};
    std::lock_guard lock(impl_->mutex);
    return {impl_->received.begin(), impl_->received.end()};
}

// Packets already on record count too, so a match may come at once. match runs with the mutex held
// and must not call methods that lock it, such as Received.
bool ExchangeSim::WaitFor(const std::function<bool(const ReceivedPacket&)>& match,
                          std::chrono::milliseconds timeout) const
{
    if (!impl_)
        return false;
    std::unique_lock lock(impl_->mutex);
    return impl_->received_cv.wait_for(lock, timeout, [&] {
        return std::any_of(impl_->received.begin(), impl_->received.end(), match);
    });
}

// Needs a started server, and the reference ends with Stop.
OrderDesk& ExchangeSim::Orders() { return impl_->trade->Orders(); }

// Falls only when the loop erases a dead connection, so it may still show the old number right
// after CloseConnections.
int ExchangeSim::ConnectionCount(Service s) const
{
    if (!impl_)
        return 0;
    std::lock_guard lock(impl_->mutex);
    return impl_->connectionCount[Index(s)];
}

} // namespace exsim

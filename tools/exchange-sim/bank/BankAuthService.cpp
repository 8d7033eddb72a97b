/*
 * Serves bank login checks over TLS on the loopback address. Start loads the keys and opens the
 * socket, then one thread accepts connections and gives each to a worker. The worker reads a
 * single HTTP request, has Answer verify the signed package against the user keys, and sends back
 * a verdict signed with the bank key. The configuration is written only in Start, after Stop has
 * ended all threads, so workers read it without a lock. Stop wakes the accepting thread through a
 * pipe, and that thread ends and joins the workers before it returns.
 */
#include "BankAuthService.h"

#include "banksafe/SignedText.h"

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <optional>
#include <cstring>

namespace exchange {
namespace {

constexpr const char* kPath = "/AuthServlet/AuthServlet";
constexpr const char* kLoginPrefix = "Action=loginreq&Token=";
// Reading stops once this many bytes have arrived. A request that is still incomplete by then is
// answered with 400.
constexpr size_t kMaxRequest = 64 * 1024;

struct SslCtxFree {
    void operator()(SSL_CTX* c) const { SSL_CTX_free(c); }
};
struct SslFree {
    void operator()(SSL* s) const { SSL_free(s); }
};

// Each connection carries one request, hence "Connection: close". Content-Length counts bytes of
// the body, which may be empty.
std::string Reply(int status, const char* reason, const std::string& body)
{
    return "HTTP/1.1 " + std::to_string(status) + " " + reason
        + "\r\nContent-Type: text/plain\r\nConnection: close\r\nContent-Length: " + std::to_string(body.size())
        + "\r\n\r\n" + body;
}

// The body length the head announces: "Content-Length: 120" gives 120. No such header, or a value
// that does not start with a digit, gives 0, which means an empty body. The head must include the
// line break before the header's name.
size_t ContentLength(const std::string& head)
{
    // Header names are case-insensitive.
    std::string lower(head);
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // The leading line break keeps a longer name such as X-Content-Length from matching. Lowering
    // the case keeps every position, so the index found here also fits head; 17 is the length of
    // the searched text.
    const auto at = lower.find("\r\ncontent-length:");
    if (at == std::string::npos)
        return 0;
    auto p = at + 17;
    while (p < head.size() && head[p] == ' ')
        ++p;
    size_t value = 0;
    std::from_chars(head.data() + p, head.data() + head.size(), value);
    return value;
}

} // namespace

// Only builds paths, so a missing file first shows when Start loads it. Fields not set here keep
// their defaults.
BankAuthConfig BankAuthConfigFromCertDir(const std::string& dir)
{
    BankAuthConfig config;
    config.serverCertFile = dir + "/server.crt";
    config.serverKeyFile = dir + "/server.key";
    config.bankKeyFile = dir + "/bank.key";
    config.userCertFiles = {dir + "/user.crt"};
    return config;
}

// One connection and its thread. The worker uses fd but does not close it; Reap does that after
// the join, so the descriptor number cannot be reused while the thread still works with it.
struct BankAuthService::Worker {
    std::thread thread;
    int fd = -1;
    // Set as the thread's last step, so joining a worker marked done hardly waits.
    std::atomic<bool> done{false};
};

struct BankAuthService::Impl {
    std::unique_ptr<SSL_CTX, SslCtxFree> ctx;
    banksafe::KeyPtr bankKey;
    std::vector<banksafe::KeyPtr> userKeys;
    std::set<std::string> refused;
    // Lets one Answer run at a time. The other fields are not guarded by it.
    std::mutex mutex;
    std::chrono::milliseconds requestTimeout{5000};
    int maxConcurrent = 16;
    std::function<void(const std::string&)> log;
    // A list because each thread holds a reference to its own entry, which must stay in place
    // while others are added and erased.
    std::list<Worker> workers; // the accepting thread only
    int nextId = 1;
};

// Workers call this without a lock, so the configured function can run on several threads at once.
// An unset function drops the line.
void BankAuthService::Log(const std::string& line) const
{
    if (impl_->log)
        impl_->log("bank " + line);
}

// Joins finished workers and frees their descriptors; with all set, it also cuts off the running
// ones and waits for them. Only the accepting thread may call it, since the list has no lock.
void BankAuthService::Reap(bool all)
{
    for (auto it = impl_->workers.begin(); it != impl_->workers.end();) {
        // Without the shutdown, the join below could wait until a silent client's time limit ran
        // out.
        if (all && !it->done.load())
            ::shutdown(it->fd, SHUT_RDWR); // ends its reads and writes at once
        if (all || it->done.load()) {
            it->thread.join();
            ::close(it->fd);
            it = impl_->workers.erase(it);
        } else {
            ++it;
        }
    }
}

BankAuthService::BankAuthService() : impl_(std::make_unique<Impl>()) {}

BankAuthService::~BankAuthService()
{
    Stop();
}

std::string BankAuthService::HostAndPort() const
{
    return "127.0.0.1:" + std::to_string(port_);
}

// On failure it returns false with *error filled, so error must not be null. A service that was
// running is stopped first in either case.
bool BankAuthService::Start(const BankAuthConfig& config, std::string* error)
{
    Stop();
    impl_->bankKey = banksafe::LoadPrivateKey(config.bankKeyFile, error);
    if (!impl_->bankKey)
        return false;
    // Cleared so that a restart does not go on accepting users of the earlier configuration.
    impl_->userKeys.clear();
    for (const auto& file : config.userCertFiles) {
        const auto cert = banksafe::LoadCertificate(file, error);
        if (!cert)
            return false;
        // X509_get_pubkey hands out a reference of its own, which the KeyPtr takes over, so the
        // key outlives the certificate.
        impl_->userKeys.emplace_back(X509_get_pubkey(cert.get()));
    }
    impl_->refused = config.refusedIdentities;
    impl_->requestTimeout = config.requestTimeout;
    // At least one, because with 0 the accept loop would count as full from the start and take no
    // connection.
    impl_->maxConcurrent = std::max(1, config.maxConcurrent);
    impl_->log = config.log;

    impl_->ctx.reset(SSL_CTX_new(TLS_server_method()));
    // The certificate is loaded before the key so that OpenSSL can refuse a key that does not
    // belong to it.
    if (!impl_->ctx || SSL_CTX_set_min_proto_version(impl_->ctx.get(), TLS1_2_VERSION) != 1
        || SSL_CTX_use_certificate_chain_file(impl_->ctx.get(), config.serverCertFile.c_str()) != 1
        || SSL_CTX_use_PrivateKey_file(impl_->ctx.get(), config.serverKeyFile.c_str(), SSL_FILETYPE_PEM) != 1) {
        *error = "cannot set up TLS with " + config.serverCertFile;
        ERR_clear_error();
        return false;
    }

    listenFd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listenFd_ < 0) {
        *error = "socket failed";
        return false;
    }
    const int one = 1;
    // Lets a restart bind the same port while old connections are still in TIME_WAIT.
    setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr {};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(config.port);
    socklen_t len = sizeof addr;
    // With port 0 the system picks a free one, and getsockname reads back which. The steps run in
    // this order and stop at the first failure, whose errno goes into the message before Stop can
    // change it.
    if (bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(listenFd_, SOMAXCONN) != 0
        || getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0 || pipe2(wakePipe_, O_CLOEXEC) != 0) {
        *error = std::string("cannot listen on 127.0.0.1: ") + std::strerror(errno);
        Stop();
        return false;
    }
    port_ = ntohs(addr.sin_port);
    // Started last, because Run uses the listening socket and the pipe at once.
    thread_ = std::thread([this] { Run(); });
    return true;
}

// Can be called repeatedly or before Start. It must not run on a worker, for example from the log
// function: it waits for the accepting thread, which in turn waits for that worker.
void BankAuthService::Stop()
{
    if (thread_.joinable()) {
        const char b = 'x';
        [[maybe_unused]] const auto n = write(wakePipe_[1], &b, 1);
        // The descriptors are closed only after this join, since Run still polls them until it
        // ends.
        thread_.join();
    }
    for (int* fd : {&listenFd_, &wakePipe_[0], &wakePipe_[1]}) {
        if (*fd >= 0)
            close(*fd);
        *fd = -1;
    }
    port_ = 0;
}

void BankAuthService::Run()
{
    // A client that hangs up mid-answer must not end the process: with
    // SIGPIPE blocked on this thread a write to it just fails.
    sigset_t blocked;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGPIPE);
    // Threads inherit the signal mask of their creator, so blocking it here, before any worker
    // starts, covers the workers that do the writing.
    pthread_sigmask(SIG_BLOCK, &blocked, nullptr);
    // Each connection on a worker of its own, so a slow client holds only
    // itself; at most maxConcurrent at once, the rest wait to be accepted.
    for (;;) {
        Reap(false);
        const bool full = static_cast<int>(impl_->workers.size()) >= impl_->maxConcurrent;
        // poll skips a negative descriptor. When full, new connections therefore stay in the
        // listen queue, and the shorter wait of 20 ms notices a freed place sooner than the usual
        // 200 ms.
        pollfd fds[2] = {{full ? -1 : listenFd_, POLLIN, 0}, {wakePipe_[0], POLLIN, 0}};
        // Woken now and then to join the workers that are done.
        if (poll(fds, 2, full ? 20 : 200) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        // Checked before accepting, so a stop request wins over waiting connections.
        if (fds[1].revents)
            break;
        if (fds[0].revents & POLLIN) {
            const int fd = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) {
                if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM)
                    poll(nullptr, 0, 100); // out of descriptors: rest instead of spinning
                continue;
            }
            // The entry exists and has its descriptor before the thread starts, because the thread
            // reads fd through the reference.
            Worker& w = impl_->workers.emplace_back();
            w.fd = fd;
            const int id = impl_->nextId++;
            w.thread = std::thread([this, &w, id] {
                Serve(w.fd, id);
                ::shutdown(w.fd, SHUT_RDWR); // the peer sees the end now; closed when joined
                w.done = true;
            });
        }
    }
    // Reached on a stop as well as on a poll failure, so no worker outlives this thread.
    Reap(true);
}

namespace {

// Gives each socket operation what is left of the request's time.
bool ArmTimeout(int fd, std::chrono::steady_clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline - std::chrono::steady_clock::now());
    // Zero must end here, since a zero timeval means no timeout at all to the socket. With 1.25 s
    // left, the value set is 1 s and 250000 µs.
    if (left.count() <= 0)
        return false;
    const timeval tv{static_cast<time_t>(left.count() / 1000000), static_cast<suseconds_t>(left.count() % 1000000)};
    return setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv) == 0 &&
           setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv) == 0;
}

} // namespace

void BankAuthService::Serve(int fd, int id)
{
    // The whole request has one time limit, so a client that trickles bytes
    // cannot hold its worker longer than a silent one.
    const auto deadline = std::chrono::steady_clock::now() + impl_->requestTimeout;
    const std::string who = "#" + std::to_string(id) + " ";
    // SSL_set_fd leaves the descriptor's ownership with the caller, so freeing the SSL object on
    // return does not close it.
    std::unique_ptr<SSL, SslFree> ssl(SSL_new(impl_->ctx.get()));
    if (!ssl || !ArmTimeout(fd, deadline) || SSL_set_fd(ssl.get(), fd) != 1 || SSL_accept(ssl.get()) != 1) {
        ERR_clear_error();
        Log(who + (std::chrono::steady_clock::now() >= deadline ? "timed out in the TLS handshake"
                                                                  : "TLS handshake failed"));
        return;
    }
    std::string request;
    size_t headEnd = std::string::npos;
    size_t need = 0;
    char buf[4096];
    bool late = false;
    while (request.size() < kMaxRequest) {
        if (!ArmTimeout(fd, deadline)) {
            late = true;
            break;
        }
        const int n = SSL_read(ssl.get(), buf, sizeof buf);
        if (n <= 0)
            break;
        request.append(buf, static_cast<size_t>(n));
        if (headEnd == std::string::npos) {
            // Searched from the start after each read, because the blank line may arrive split
            // over two reads.
            headEnd = request.find("\r\n\r\n");
            // The total size to wait for. A head ending at position 180 with a length of 320 gives
            // 180 + 4 + 320 = 504 bytes.
            if (headEnd != std::string::npos)
                need = headEnd + 4 + ContentLength(request.substr(0, headEnd + 2));
        }
        if (headEnd != std::string::npos && request.size() >= need)
            break;
    }
    // A read that ran into its timeout returns like a closed connection, so the clock tells the
    // two apart. A late request gets no HTTP reply, even if it is complete.
    if (std::chrono::steady_clock::now() >= deadline)
        late = true;
    std::string reply;
    std::string note;
    if (late) {
        Log(who + "timed out reading the request");
        SSL_shutdown(ssl.get());
        ERR_clear_error();
        return;
    }
    if (headEnd == std::string::npos || request.size() < need) {
        reply = Reply(400, "Bad Request", "");
        note = "400 incomplete request";
    } else {
        const std::string line = request.substr(0, request.find("\r\n"));
        // Takes exactly the announced length, 320 bytes in the example above; anything sent after
        // it is ignored.
        const std::string body = request.substr(headEnd + 4, need - headEnd - 4);
        // The whole request line must match, so another method or an added query string gets 404.
        if (line != std::string("POST ") + kPath + " HTTP/1.1" && line != std::string("POST ") + kPath + " HTTP/1.0") {
            reply = Reply(404, "Not Found", "");
            note = "404 not the authentication path";
        } else if (body.rfind(kLoginPrefix, 0) != 0) {
            reply = Reply(400, "Bad Request", "");
            note = "400 not a login request";
        } else {
            std::string verdict;
            // A refused login is still HTTP 200. The refusal stands inside the signed answer,
            // where the client can verify it.
            reply = Reply(200, "OK", Answer(body, &verdict));
            note = "200 login request " + verdict;
        }
    }
    Log(who + note);
    // The log line is written before sending, so it records the decision even when the client
    // never receives it.
    if (ArmTimeout(fd, deadline))
        SSL_write(ssl.get(), reply.data(), static_cast<int>(reply.size()));
    SSL_shutdown(ssl.get());
    ERR_clear_error();
}

std::string BankAuthService::Answer(const std::string& requestBody)
{
    return Answer(requestBody, nullptr);
}

// Checks the package and builds the signed verdict: 0 accepted, 1 signature not verified, 2
// unknown application, 3 identity refused. The first failing check decides. verdict may be null;
// otherwise it gets a summary for the log. Start must have loaded the keys.
std::string BankAuthService::Answer(const std::string& requestBody, std::string* verdict)
{
    std::lock_guard lock(impl_->mutex);
    // The package follows the prefix verbatim (base64, not form-encoded).
    const std::string package = requestBody.rfind(kLoginPrefix, 0) == 0
        ? requestBody.substr(std::strlen(kLoginPrefix)) : std::string();
    std::optional<std::string> login;
    // The first user key that opens the package wins. With no keys configured, login stays empty
    // and the result is 1.
    for (const auto& key : impl_->userKeys) {
        login = banksafe::OpenSignedText(key.get(), package);
        if (login)
            break;
    }
    std::string result = "0";
    std::string message;
    std::string identity;
    if (!login) {
        result = "1";
        message = "signature not verified";
    } else {
        // Read before the checks, so refusals 2 and 3 also name the identity. With result 1 it
        // stays empty, as nothing was verified.
        identity = banksafe::XmlElement(*login, "IDCNUM").value_or("");
        if (banksafe::XmlElement(*login, "APPID").value_or("") != "1010") {
            result = "2";
            message = "unknown application";
        } else if (identity.empty() || impl_->refused.count(identity)) {
            result = "3";
            message = "identity refused";
        }
    }
    (result == "0" ? accepted_ : refused_)++;
    if (verdict)
        *verdict = result == "0" ? "accepted" : "refused (" + result + ": " + message + ")";
    // The hash covers the package as received, still in base64, which ties the answer to this one
    // request.
    const std::string payload = "<RESULT>" + result + "</RESULT><MSG>" + message + "</MSG><IDCNUM>" + identity
        + "</IDCNUM><PKGHASH>" + banksafe::Sha256Hex(package) + "</PKGHASH>";
    // If signing fails the body is empty, and Serve still sends it with status 200.
    return banksafe::MakeSignedText(impl_->bankKey.get(), payload).value_or("");
}

} // namespace exchange

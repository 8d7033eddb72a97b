#pragma once
// The test exchange's bank authentication service: HTTPS on 127.0.0.1,
// POST /AuthServlet/AuthServlet with "Action=loginreq&Token=<package>". The
// package's signature is checked against the registered user certificates;
// the answer is a token signed with the bank's key, accepting or refusing.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace exchange {

struct BankAuthConfig {
    std::string serverCertFile;   // TLS certificate (PEM) for 127.0.0.1
    std::string serverKeyFile;
    std::string bankKeyFile;      // signs the tokens
    std::vector<std::string> userCertFiles;   // whose packages are accepted
    std::set<std::string> refusedIdentities;  // IDCNUM values the bank refuses
    uint16_t port = 0;            // 0: an ephemeral port
    // A whole request (handshake, request, answer) must be done in this time.
    std::chrono::milliseconds requestTimeout{5000};
    // Connections served at once; further ones wait in the listen queue.
    int maxConcurrent = 16;
    // One line per request (never the package or the token); null: silent.
    std::function<void(const std::string&)> log;
};

// The certificate set scripts/make-demo-certs.sh writes into dir: server.crt
// and server.key for TLS, bank.key for the tokens, user.crt accepted.
BankAuthConfig BankAuthConfigFromCertDir(const std::string& dir);

class BankAuthService {
public:
    BankAuthService();
    ~BankAuthService();
    BankAuthService(const BankAuthService&) = delete;
    BankAuthService& operator=(const BankAuthService&) = delete;

    bool Start(const BankAuthConfig& config, std::string* error);
    void Stop();
    uint16_t Port() const { return port_; }
    // host:port as the client's auth_servlet_host takes it.
    std::string HostAndPort() const;

    int AcceptedCount() const { return accepted_.load(); }
    int RefusedCount() const { return refused_.load(); }

    // Exposed for tests: the answer body for a request body.
    std::string Answer(const std::string& requestBody);
    // The same, with what the bank decided for the log.
    std::string Answer(const std::string& requestBody, std::string* verdict);

private:
    struct Impl;
    struct Worker;
    void Run();
    void Serve(int fd, int id);
    void Log(const std::string& line) const;
    // Joins the workers that are done; all of them when `all`.
    void Reap(bool all);

    std::unique_ptr<Impl> impl_;
    std::thread thread_;
    int listenFd_ = -1;
    int wakePipe_[2] = {-1, -1};
    uint16_t port_ = 0;
    std::atomic<int> accepted_{0};
    std::atomic<int> refused_{0};
};

} // namespace exchange

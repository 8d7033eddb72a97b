#pragma once
// The rules of the password change: the input checks, the request (function
// 201, answer 567) and its answer. One request at a time; the new password of
// each request sent is kept until its own answer arrives, so the password
// published is always the one the server just accepted. Every kept copy is
// wiped when it is no longer needed.
#include <cstdint>
#include <deque>
#include <memory>
#include <string>

class INTER_PACK;
class INTER_PACK_NET_SEND;

inline constexpr int kPasswordChangeCommand = 567;
inline constexpr int kPasswordChangeFunction = 201;
inline constexpr size_t kPasswordMinBytes = 6;
inline constexpr size_t kPasswordMaxBytes = 20;

class PasswordChangeModel {
public:
    enum class Check {
        Ok,
        EmptyOld,     // "请输入原密码!"
        BadLength,    // the length message
        Mismatch,     // the confirmation message
        Pending,      // a request waits for its answer
        NoServerType, // no trading server yet: nothing is sent, nothing said
    };

    PasswordChangeModel() = default;
    ~PasswordChangeModel();
    PasswordChangeModel(const PasswordChangeModel&) = delete;
    PasswordChangeModel& operator=(const PasswordChangeModel&) = delete;

    // The message (UTF-8) of a failed check; empty for Ok, Pending and NoServerType.
    static std::string CheckText(Check check);

    // Texts are GBK bytes as typed. On Ok *request is the request to send,
    // and the new password is kept for its answer.
    Check Submit(const std::string& oldPassword, const std::string& newPassword, const std::string& confirmation,
                 const char* fundAccount, std::unique_ptr<INTER_PACK_NET_SEND>* request);

    // The request could not be handed over: forget it.
    void SendFailed();

    struct Result {
        bool success = false;
        int64_t errorNo = 0;
        std::string text;        // GBK: the server's error_info, or the fixed text
        std::string newPassword; // on success: the password to publish (wipe after use)
    };
    // True when message is the answer of a request of this view (a list
    // holding a 567 record while one is in flight).
    bool TakeAnswer(const INTER_PACK* message, Result* out);

    void SetServerType(int type) { serverType_ = type; }
    int ServerType() const { return serverType_; }
    bool Pending() const { return pending_; }
    // The view was shown again. A request still unanswered keeps the view
    // pending: a second one would race it for the password published.
    void Activate() { pending_ = !inFlight_.empty(); }
    size_t InFlight() const { return inFlight_.size(); }
    // A trade login or logout: requests of the old session are forgotten.
    void ForgetRequests();

private:
    int serverType_ = 0;
    bool pending_ = false;
    std::deque<std::string> inFlight_; // new passwords, oldest request first
};

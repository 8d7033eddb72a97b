#pragma once
// What the server attempts report to whoever shows them (the login dialog).
// Every call may come from the login worker or a socket event thread, so an
// implementation only stores and posts; it never touches a widget directly.
#include <cstdint>
#include <string>

class LoginAttemptsListener {
public:
    // The status line text (GBK).
    virtual void SetStatusText(const std::string& gbkText) = 0;
    // The prompt carries the tag of the attempt whose answer asked for it.
    virtual void PostUpdatePrompt(intptr_t tag) = 0;
    virtual void PostLoginDone() = 0;
    virtual void PostNewCaptcha() = 0;

protected:
    ~LoginAttemptsListener() = default; // never deleted through this interface
};

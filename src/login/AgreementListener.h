#pragma once
// What the agreement worker reports to whoever shows it (the agreement
// dialog). Called on the worker thread: an implementation only posts.
class AgreementListener {
public:
    // The result of one attempt (SignResult).
    virtual void PostSignResult(int result) = 0;

protected:
    ~AgreementListener() = default; // never deleted through this interface
};

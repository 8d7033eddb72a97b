#pragma once
// What the controller's connection control works with besides the login
// service: the quote data manager (as a handle, so the controller does not
// depend on how the manager is built) and the bank step with its boxes.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

class IPackRegist;

// The quote data manager as the controller drives it: a receiver that is
// started online or offline and released (worker stopped, stores dropped).
class DataMgrHandle {
public:
    virtual ~DataMgrHandle() = default;
    virtual IPackRegist* Receiver() = 0;
    virtual int Start(int online) = 0;
    virtual void Release() = 0;
};

// A handle over any manager type with Start(int) and Release() that is a
// receiver itself; the handle owns it.
template <class Manager>
class OwnedDataMgr final : public DataMgrHandle {
public:
    explicit OwnedDataMgr(std::unique_ptr<Manager> manager) : manager_(std::move(manager)) {}
    IPackRegist* Receiver() override { return manager_.get(); }
    int Start(int online) override { return manager_->Start(online); }
    void Release() override { manager_->Release(); }
    Manager* Get() const { return manager_.get(); }

private:
    std::unique_ptr<Manager> manager_;
};

template <class Manager>
std::unique_ptr<DataMgrHandle> MakeDataMgrHandle(std::unique_ptr<Manager> manager)
{
    if (!manager)
        return nullptr;
    return std::make_unique<OwnedDataMgr<Manager>>(std::move(manager));
}

// The bank step after every trade login and the error boxes it shows. The
// window layer implements it over the bank signing client; tests fake it.
class ConnectHooks {
public:
    virtual ~ConnectHooks() = default;
    virtual bool CheckCertificateDate(int* code, std::string* message) = 0;
    virtual bool SsoLogin(const std::string& identityCode, const std::string& idNo, const std::string& serverTime,
                          int* code, std::string* message) = 0;
    // An error box (stop icon) with GBK text; modal.
    virtual void ShowError(const std::string& gbkText) = 0;
};

// The single sign-on's identity code for an account's identity type.
std::string IdentityTypeCode(int identityType);

// The server time text of the single sign-on: the date, then the time as six
// digits (20120305 and 93005 give "20120305093005").
std::string SsoServerTime(int64_t serverDate, int64_t serverTime);

// "Error: [code],Msg:[message]," (the message as the bank gave it).
std::string BankErrorText(int code, const std::string& message);

#pragma once
// The bank's security library, loaded from the program directory. Every
// call on a module that is not loaded does nothing and gives -3 (numbers),
// false or an empty text.
#include "banksafe/BankLibraryApi.h"
#include "login/SharedLibrary.h"

#include <string>

class SecurityModule {
public:
    SecurityModule() = default;
    ~SecurityModule() { Release(); }
    SecurityModule(const SecurityModule&) = delete;
    SecurityModule& operator=(const SecurityModule&) = delete;

    // Loads libraryPath and calls Init(configPath); -3 when the library
    // cannot be loaded or lacks one of its functions.
    int Init(const std::string& libraryPath, const std::string& configPath);
    void Release();
    bool IsLoaded() const { return library_.IsLoaded(); }
    const std::string& LoadError() const { return loadError_; }

    // notAfter receives the expiry text (at most BANKSAFE_CERT_DATE_SIZE - 1 chars).
    int GetCertDates(std::string* notBefore, std::string* notAfter);
    int CreateSSOPkg(const std::string& loginXml, std::string* package);
    int VerifySSOToken(const std::string& answer);
    int CreateTokenSign(const std::string& signXml, std::string* signature);
    std::string GetLastErrorMsg();

private:
    SharedLibrary library_;
    std::string loadError_;
    BankSafeInitFn init_ = nullptr;
    BankSafeReleaseFn release_ = nullptr;
    BankSafeGetLastErrorMsgFn getLastErrorMsg_ = nullptr;
    BankSafeGetCertDatesFn getCertDates_ = nullptr;
    BankSafeCreateSSOPkgFn createSsoPkg_ = nullptr;
    BankSafeVerifySSOTokenFn verifySsoToken_ = nullptr;
    BankSafeCreateBankSSOTokenSignFn createTokenSign_ = nullptr;
};

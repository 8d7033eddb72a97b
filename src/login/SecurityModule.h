#pragma once
// The bank's security library, loaded from the program directory. Every
// call on a module that is not loaded does nothing and gives -3 (numbers),
// false or an empty text.
//
// The library's C header stays out of this one: its exports have generic
// names (Init, Release) that must not reach every file of the client.
#include "login/SharedLibrary.h"

#include <memory>
#include <string>

class SecurityModule {
public:
    SecurityModule();
    ~SecurityModule();
    SecurityModule(const SecurityModule&) = delete;
    SecurityModule& operator=(const SecurityModule&) = delete;

    // Loads libraryPath and calls Init(configPath); -3 when the library
    // cannot be loaded or lacks one of its functions.
    int Init(const std::string& libraryPath, const std::string& configPath);
    void Release();
    bool IsLoaded() const { return library_.IsLoaded(); }
    const std::string& LoadError() const { return loadError_; }

    // notAfter receives the expiry text (at most 18 characters).
    int GetCertDates(std::string* notBefore, std::string* notAfter);
    int CreateSSOPkg(const std::string& loginXml, std::string* package);
    int VerifySSOToken(const std::string& answer);
    int CreateTokenSign(const std::string& signXml, std::string* signature);
    std::string GetLastErrorMsg();

private:
    struct Exports;

    SharedLibrary library_;
    std::string loadError_;
    std::unique_ptr<Exports> fn_;   // all resolved while loaded
};

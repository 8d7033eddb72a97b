#include "login/SecurityModule.h"

#include <cstring>
#include <vector>

namespace {

constexpr int kNotLoaded = -3;
constexpr int kTextBufferSize = 4096;
constexpr int kMessageBufferSize = 1024;

// The library's text in buf, never read past size bytes even when it left
// no terminator.
std::string BoundedText(const char* buf, size_t size)
{
    return std::string(buf, strnlen(buf, size));
}

} // namespace

int SecurityModule::Init(const std::string& libraryPath, const std::string& configPath)
{
    Release();
    loadError_.clear();
    if (!library_.Load(libraryPath, &loadError_))
        return kNotLoaded;
    // Resolve everything now: a library lacking a function is refused here
    // rather than failing on a null pointer later.
    const bool complete = library_.Resolve("Init", &init_, &loadError_)
        && library_.Resolve("Release", &release_, &loadError_)
        && library_.Resolve("GetLastErrorMsg", &getLastErrorMsg_, &loadError_)
        && library_.Resolve("GetCertDates", &getCertDates_, &loadError_)
        && library_.Resolve("CreateSSOPkg", &createSsoPkg_, &loadError_)
        && library_.Resolve("VerifySSOToken", &verifySsoToken_, &loadError_)
        && library_.Resolve("CreateBankSSOTokenSign", &createTokenSign_, &loadError_);
    if (!complete) {
        init_ = nullptr;
        release_ = nullptr;
        library_.Unload();
        return kNotLoaded;
    }
    return init_(configPath.c_str());
}

void SecurityModule::Release()
{
    if (!library_.IsLoaded())
        return;
    if (release_)
        release_();
    library_.Unload();
    init_ = nullptr;
    release_ = nullptr;
    getLastErrorMsg_ = nullptr;
    getCertDates_ = nullptr;
    createSsoPkg_ = nullptr;
    verifySsoToken_ = nullptr;
    createTokenSign_ = nullptr;
}

int SecurityModule::GetCertDates(std::string* notBefore, std::string* notAfter)
{
    if (!library_.IsLoaded())
        return kNotLoaded;
    char first[BANKSAFE_CERT_DATE_SIZE] = {};
    char second[BANKSAFE_CERT_DATE_SIZE] = {};
    const int rc = getCertDates_(first, second);
    *notBefore = BoundedText(first, sizeof first);
    *notAfter = BoundedText(second, sizeof second);
    return rc;
}

int SecurityModule::CreateSSOPkg(const std::string& loginXml, std::string* package)
{
    if (!library_.IsLoaded())
        return kNotLoaded;
    std::vector<char> buf(kTextBufferSize, '\0');
    int length = kTextBufferSize;
    const int rc = createSsoPkg_(loginXml.c_str(), buf.data(), &length);
    *package = rc == 0 ? BoundedText(buf.data(), buf.size()) : std::string();
    return rc;
}

int SecurityModule::VerifySSOToken(const std::string& answer)
{
    if (!library_.IsLoaded())
        return kNotLoaded;
    return verifySsoToken_(answer.c_str());
}

int SecurityModule::CreateTokenSign(const std::string& signXml, std::string* signature)
{
    if (!library_.IsLoaded())
        return kNotLoaded;
    std::vector<char> buf(kTextBufferSize, '\0');
    int length = kTextBufferSize;
    const int rc = createTokenSign_(signXml.c_str(), buf.data(), &length);
    *signature = rc > 0 ? BoundedText(buf.data(), buf.size()) : std::string();
    return rc;
}

std::string SecurityModule::GetLastErrorMsg()
{
    if (!library_.IsLoaded())
        return {};
    char buf[kMessageBufferSize] = {};
    int length = kMessageBufferSize;
    if (getLastErrorMsg_(buf, &length) < 0)
        return {};
    return BoundedText(buf, sizeof buf);
}

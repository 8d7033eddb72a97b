/*
 * Wraps the bank library's C functions in calls that take and return std::string. Init loads the
 * library, resolves its functions into a local table and stores that table in fn_ only when it is
 * complete; the other calls test fn_ and then go straight through its pointers. Release undoes
 * this in reverse order. The library's own result codes are passed on unchanged, so callers must
 * know what success means for each call.
 */
#include "login/SecurityModule.h"

#include "banksafe/BankLibraryApi.h"

#include <cstring>
#include <vector>

// Filled completely before it is stored in fn_, so a non-null fn_ means that each pointer here can
// be called.
struct SecurityModule::Exports {
    BankSafeInitFn init = nullptr;
    BankSafeReleaseFn release = nullptr;
    BankSafeGetLastErrorMsgFn getLastErrorMsg = nullptr;
    BankSafeGetCertDatesFn getCertDates = nullptr;
    BankSafeCreateSSOPkgFn createSsoPkg = nullptr;
    BankSafeVerifySSOTokenFn verifySsoToken = nullptr;
    BankSafeCreateBankSSOTokenSignFn createTokenSign = nullptr;
};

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

SecurityModule::SecurityModule() = default;

SecurityModule::~SecurityModule()
{
    Release();
}

int SecurityModule::Init(const std::string& libraryPath, const std::string& configPath)
{
    // A second Init starts from nothing: the earlier library gets its release call and is unloaded
    // before the new one is loaded.
    Release();
    loadError_.clear();
    if (!library_.Load(libraryPath, &loadError_))
        return kNotLoaded;
    // Resolve everything now: a library lacking a function is refused here
    // rather than failing on a null pointer later.
    auto fn = std::make_unique<Exports>();
    // The && chain stops at the first missing function, so loadError_ names that one.
    const bool complete = library_.Resolve("Init", &fn->init, &loadError_)
        && library_.Resolve("Release", &fn->release, &loadError_)
        && library_.Resolve("GetLastErrorMsg", &fn->getLastErrorMsg, &loadError_)
        && library_.Resolve("GetCertDates", &fn->getCertDates, &loadError_)
        && library_.Resolve("CreateSSOPkg", &fn->createSsoPkg, &loadError_)
        && library_.Resolve("VerifySSOToken", &fn->verifySsoToken, &loadError_)
        && library_.Resolve("CreateBankSSOTokenSign", &fn->createTokenSign, &loadError_);
    if (!complete) {
        library_.Unload();
        return kNotLoaded;
    }
    fn_ = std::move(fn);
    // A failure code from the library itself leaves it loaded, so GetLastErrorMsg can still be
    // asked for the reason and Release still calls the library's release.
    return fn_->init(configPath.c_str());
}

void SecurityModule::Release()
{
    if (!library_.IsLoaded())
        return;
    // The release call and the dropping of the pointers come before the unload, since the pointers
    // lead into code that dlclose may unmap.
    if (fn_)
        fn_->release();
    fn_.reset();
    library_.Unload();
}

int SecurityModule::GetCertDates(std::string* notBefore, std::string* notAfter)
{
    if (!fn_)
        return kNotLoaded;
    // Zeroed, so that a call that writes nothing yields empty texts; both outputs are set whatever
    // the result code is.
    char first[BANKSAFE_CERT_DATE_SIZE] = {};
    char second[BANKSAFE_CERT_DATE_SIZE] = {};
    const int rc = fn_->getCertDates(first, second);
    *notBefore = BoundedText(first, sizeof first);
    *notAfter = BoundedText(second, sizeof second);
    return rc;
}

int SecurityModule::CreateSSOPkg(const std::string& loginXml, std::string* package)
{
    if (!fn_)
        return kNotLoaded;
    std::vector<char> buf(kTextBufferSize, '\0');
    // Tells the library the buffer's capacity. The value it leaves here is not used: the text ends
    // at the first NUL or at the buffer's end.
    int length = kTextBufferSize;
    const int rc = fn_->createSsoPkg(loginXml.c_str(), buf.data(), &length);
    *package = rc == 0 ? BoundedText(buf.data(), buf.size()) : std::string();
    return rc;
}

int SecurityModule::VerifySSOToken(const std::string& answer)
{
    if (!fn_)
        return kNotLoaded;
    return fn_->verifySsoToken(answer.c_str());
}

int SecurityModule::CreateTokenSign(const std::string& signXml, std::string* signature)
{
    if (!fn_)
        return kNotLoaded;
    std::vector<char> buf(kTextBufferSize, '\0');
    int length = kTextBufferSize;
    // Success is a positive result here, unlike CreateSSOPkg, where it is 0; a result of 0 gives
    // an empty signature.
    const int rc = fn_->createTokenSign(signXml.c_str(), buf.data(), &length);
    *signature = rc > 0 ? BoundedText(buf.data(), buf.size()) : std::string();
    return rc;
}

std::string SecurityModule::GetLastErrorMsg()
{
    if (!fn_)
        return {};
    char buf[kMessageBufferSize] = {};
    int length = kMessageBufferSize;
    if (fn_->getLastErrorMsg(buf, &length) < 0)
        return {};
    return BoundedText(buf, sizeof buf);
}

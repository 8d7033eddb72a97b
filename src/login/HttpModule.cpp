/*
 * Posts HTTP requests through a library whose functions are looked up by name at run time. Init
 * loads it, resolves the functions, starts it and passes the settings; Post then sends a body, and
 * the two getters read the answer through Fetch. fn_ says whether there are functions to call, and
 * initialised_ whether the library was started and so needs its own release before it is unloaded.
 */
#include "login/HttpModule.h"

#include "banksafe/BankLibraryApi.h"

#include <climits>
#include <cstring>
#include <string>
#include <vector>

// The pointers lead into the loaded library and are valid only until it is unloaded. setOption and
// getLastError may be null and are tested before use.
struct HttpModule::Exports {
    HttpDllInitFn init = nullptr;
    HttpDllSetOptionFn setOption = nullptr;
    HttpDllPostFn post = nullptr;
    HttpDllGetResponseFn getHeader = nullptr;
    HttpDllGetResponseFn getContent = nullptr;
    HttpDllReleaseFn release = nullptr;
    HttpDllGetLastErrorMsgFn getLastError = nullptr; // optional
};

namespace {
constexpr int kFirstBufferSize = 4096;
}

HttpModule::HttpModule() = default;

HttpModule::~HttpModule()
{
    Release();
}

bool HttpModule::Init(const std::string& libraryPath, const HttpOptions& options)
{
    Release();
    loadError_.clear();
    if (!library_.Load(libraryPath, &loadError_))
        return false;
    auto fn = std::make_unique<Exports>();
    // The chain stops at the first function that cannot be resolved, so later lookups do not touch
    // loadError_ any more.
    const bool complete = library_.Resolve("DLL_Init", &fn->init, &loadError_)
        && library_.Resolve("DLL_Post", &fn->post, &loadError_)
        && library_.Resolve("DLL_GetResponseHeader", &fn->getHeader, &loadError_)
        && library_.Resolve("DLL_GetResponseContent", &fn->getContent, &loadError_)
        && library_.Resolve("DLL_Release", &fn->release, &loadError_);
    // fn is still local here, so fn_ stays null and a later Post reports that the library is not
    // loaded.
    if (!complete) {
        library_.Unload();
        return false;
    }
    // Optional: a library without it keeps its own CA store and time-outs.
    std::string ignored;
    if (!library_.Resolve("DLL_SetOption", &fn->setOption, &ignored))
        fn->setOption = nullptr;
    if (!library_.Resolve("DLL_GetLastErrorMsg", &fn->getLastError, &ignored))
        fn->getLastError = nullptr;
    fn_ = std::move(fn);
    // DLL_Init reports success with a nonzero value, whereas the option and post calls report it
    // with 0. initialised_ is set only after this test, so Release does not call the release
    // function of a library that never started.
    if (fn_->init() == 0) {
        loadError_ = "the HTTP library did not start";
        return false;
    }
    initialised_ = true;
    // Options travel as text, so 5000 is passed as "5000". The strings are named variables because
    // their c_str pointers must live through the calls below.
    const std::string connect = std::to_string(options.connectTimeoutMs);
    const std::string total = std::to_string(options.totalTimeoutMs);
    if (fn_->setOption
        && (fn_->setOption("cafile", options.caFile.c_str()) != 0
        || fn_->setOption("connect_timeout_ms", connect.c_str()) != 0
        || fn_->setOption("timeout_ms", total.c_str()) != 0)) {
        loadError_ = "the HTTP library refused its settings";
        return false;
    }
    return true;
}

void HttpModule::Release()
{
    if (!library_.IsLoaded())
        return;
    // The library's release function must run while its code is still loaded, and the pointers are
    // dropped before the unload.
    if (fn_ && initialised_)
        fn_->release();
    initialised_ = false;
    fn_.reset();
    library_.Unload();
}

bool HttpModule::Post(const std::string& url, const std::string& body)
{
    lastPostResult_ = 0;
    lastPostError_.clear();
    // The library takes the length as an int. The -1 for a missing library or an oversized body is
    // set here and does not come from the library.
    if (!fn_ || body.size() > INT_MAX) {
        lastPostResult_ = -1;
        lastPostError_ = fn_ ? "the request is too large" : "the HTTP library is not loaded";
        return false;
    }
    lastPostResult_ = fn_->post(url.c_str(), body.data(), static_cast<int>(body.size()));
    if (lastPostResult_ == 0)
        return true;
    // The zeroed buffer and strnlen bound the text even if the library leaves out the terminator;
    // the length it reports is not used.
    char text[1024] = {};
    int length = sizeof text;
    if (fn_->getLastError && fn_->getLastError(text, &length) >= 0)
        lastPostError_.assign(text, strnlen(text, sizeof text));
    // A failed post thus has a reason to show even when the library gives none.
    if (lastPostError_.empty())
        lastPostError_ = "the HTTP post failed";
    return false;
}

bool HttpModule::Fetch(bool header, std::string* text)
{
    // Cleared first, so that a failed fetch does not leave the text of an earlier answer.
    text->clear();
    if (!fn_)
        return false;
    const HttpDllGetResponseFn get = header ? fn_->getHeader : fn_->getContent;
    std::vector<char> buf(kFirstBufferSize, '\0');
    int length = kFirstBufferSize;
    if (get(buf.data(), &length) == 0) {
        *text = std::string(buf.data(), strnlen(buf.data(), buf.size()));
        return true;
    }
    if (length < 0 || length >= kFirstBufferSize)
        return false;
    // The size needed was reported: one more try with room for the terminator.
    buf.assign(static_cast<size_t>(length) + 1, '\0');
    length += 1;
    if (get(buf.data(), &length) != 0)
        return false;
    *text = std::string(buf.data(), strnlen(buf.data(), buf.size()));
    return true;
}

bool HttpModule::GetResponseContent(std::string* text)
{
    return Fetch(false, text);
}

bool HttpModule::GetResponseHeader(std::string* text)
{
    return Fetch(true, text);
}

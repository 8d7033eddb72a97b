#include "login/HttpModule.h"

#include <climits>
#include <cstring>
#include <string>
#include <vector>

namespace {
constexpr int kFirstBufferSize = 4096;
}

bool HttpModule::Init(const std::string& libraryPath, const HttpOptions& options)
{
    Release();
    loadError_.clear();
    if (!library_.Load(libraryPath, &loadError_))
        return false;
    const bool complete = library_.Resolve("DLL_Init", &init_, &loadError_)
        && library_.Resolve("DLL_SetOption", &setOption_, &loadError_)
        && library_.Resolve("DLL_Post", &post_, &loadError_)
        && library_.Resolve("DLL_GetResponseHeader", &getHeader_, &loadError_)
        && library_.Resolve("DLL_GetResponseContent", &getContent_, &loadError_)
        && library_.Resolve("DLL_Release", &release_, &loadError_);
    if (!complete) {
        library_.Unload();
        return false;
    }
    if (init_() == 0) {
        loadError_ = "the HTTP library did not start";
        return false;
    }
    initialised_ = true;
    const std::string connect = std::to_string(options.connectTimeoutMs);
    const std::string total = std::to_string(options.totalTimeoutMs);
    if (setOption_("cafile", options.caFile.c_str()) != 0 || setOption_("connect_timeout_ms", connect.c_str()) != 0
        || setOption_("timeout_ms", total.c_str()) != 0) {
        loadError_ = "the HTTP library refused its settings";
        return false;
    }
    return true;
}

void HttpModule::Release()
{
    if (!library_.IsLoaded())
        return;
    if (initialised_)
        release_();
    initialised_ = false;
    library_.Unload();
    init_ = nullptr;
    setOption_ = nullptr;
    post_ = nullptr;
    getHeader_ = nullptr;
    getContent_ = nullptr;
    release_ = nullptr;
}

bool HttpModule::Post(const std::string& url, const std::string& body)
{
    if (!library_.IsLoaded() || body.size() > INT_MAX)
        return false;
    return post_(url.c_str(), body.data(), static_cast<int>(body.size())) == 0;
}

bool HttpModule::Fetch(HttpDllGetResponseFn fn, std::string* text)
{
    text->clear();
    if (!library_.IsLoaded())
        return false;
    std::vector<char> buf(kFirstBufferSize, '\0');
    int length = kFirstBufferSize;
    if (fn(buf.data(), &length) == 0) {
        *text = std::string(buf.data(), strnlen(buf.data(), buf.size()));
        return true;
    }
    if (length < 0 || length >= kFirstBufferSize)
        return false;
    // The size needed was reported: one more try with room for the terminator.
    buf.assign(static_cast<size_t>(length) + 1, '\0');
    length += 1;
    if (fn(buf.data(), &length) != 0)
        return false;
    *text = std::string(buf.data(), strnlen(buf.data(), buf.size()));
    return true;
}

bool HttpModule::GetResponseContent(std::string* text)
{
    return Fetch(getContent_, text);
}

bool HttpModule::GetResponseHeader(std::string* text)
{
    return Fetch(getHeader_, text);
}

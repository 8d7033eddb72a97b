#pragma once
// The HTTP library, loaded from the program directory. One post at a time;
// the answer's texts are fetched after it.
#include "login/SharedLibrary.h"

#include <memory>
#include <string>

struct HttpOptions {
    std::string caFile;   // empty: the system's CA store
    long connectTimeoutMs = 5000;
    long totalTimeoutMs = 15000;
};

class HttpModule {
public:
    HttpModule();
    ~HttpModule();
    HttpModule(const HttpModule&) = delete;
    HttpModule& operator=(const HttpModule&) = delete;

    // Loads libraryPath, calls DLL_Init and applies the options; false when
    // the library cannot be loaded, lacks a function or refuses.
    bool Init(const std::string& libraryPath, const HttpOptions& options);
    void Release();
    bool IsLoaded() const { return library_.IsLoaded(); }
    const std::string& LoadError() const { return loadError_; }

    bool Post(const std::string& url, const std::string& body);
    // Of the last Post that failed: the library's result and why (the
    // library's own text, libcurl's reason for a connection failure).
    int LastPostResult() const { return lastPostResult_; }
    const std::string& LastPostError() const { return lastPostError_; }
    bool GetResponseContent(std::string* text);
    bool GetResponseHeader(std::string* text);

private:
    struct Exports;
    bool Fetch(bool header, std::string* text);

    SharedLibrary library_;
    std::string loadError_;
    bool initialised_ = false;
    int lastPostResult_ = 0;
    std::string lastPostError_;
    std::unique_ptr<Exports> fn_;   // all resolved while loaded
};

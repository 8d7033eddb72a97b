// Stand-in for the HTTP library: one POST at a time over libcurl, its
// answer kept until the next post. TLS peer and host are always verified;
// the CA bundle and the time-outs are settings. Callable from any thread,
// one call at a time.
#include "banksafe/BankLibraryApi.h"

#include <curl/curl.h>

#include <charconv>
#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>

namespace {

// The one state of the process. Each exported function holds the mutex for its whole run, so a
// query or a setting made during a post waits until that post ends. header and content belong to
// the last post and are empty after a failed one.
struct State {
    std::mutex mutex;
    bool ready = false;
    std::string caFile;
    long connectTimeoutMs = 5000;
    long timeoutMs = 15000;
    std::string header;
    std::string content;
    std::string lastError; // of the last post that failed; empty after a good one
};

State& TheState()
{
    static State state;
    return state;
}

// Largest answer body or header kept: a bank token is a few KiB.
constexpr size_t kMaxAnswerBytes = 1024 * 1024;

// One receiving end of a transfer. text points into State; over records that the size limit, not
// some other write error, ended the transfer.
struct Sink {
    std::string* text;
    bool over = false;
};

// libcurl's callback for both body and header data, called once per piece. Returning anything but
// the size offered makes libcurl abort.
size_t Collect(char* data, size_t size, size_t count, void* target)
{
    auto* sink = static_cast<Sink*>(target);
    const size_t n = size * count;
    // Compares with the room left instead of adding, so the sum cannot overflow; the min keeps
    // that room from going below zero. With 1048000 bytes held, 576 more fit and 577 do not.
    if (n > kMaxAnswerBytes - std::min(kMaxAnswerBytes, sink->text->size())) {
        sink->over = true;
        return 0; // ends the transfer with a write error
    }
    sink->text->append(data, n);
    return n;
}

// libcurl's reason, with its code and the detail of its error buffer.
std::string CurlError(CURLcode rc, const char* detail)
{
    std::string text = std::string("libcurl error ") + std::to_string(static_cast<int>(rc)) + ": " +
                       curl_easy_strerror(rc);
    // libcurl does not fill the buffer for every error, so the detail may be empty.
    if (detail && *detail)
        text += " (" + std::string(detail) + ")";
    return text;
}

// Accepts only a whole positive decimal number: "5000" passes, while "5000ms", "-1" and an empty
// text fail and leave *out unchanged. 0 is refused because libcurl takes it as no limit for the
// whole transfer.
bool ParseMs(const char* text, long* out)
{
    const char* end = text + std::strlen(text);
    long value = 0;
    const auto [p, ec] = std::from_chars(text, end, value);
    if (ec != std::errc() || p != end || value <= 0)
        return false;
    *out = value;
    return true;
}

struct CurlFree {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct SlistFree {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

// Returns 0 when copied, 1 when the buffer is missing or too small, and 2 without a length
// pointer. On 1, *length is the text's size without the terminator: a text of 10 bytes needs a
// buffer of 11 but reports 10, so the caller must add one. Passing a null buffer is the way to ask
// for the size.
int GetText(const std::string& text, char* buffer, int* length)
{
    if (!length)
        return 2;
    if (!buffer || *length <= 0 || text.size() + 1 > static_cast<size_t>(*length)) {
        *length = static_cast<int>(std::min<size_t>(text.size(), 0x7FFFFFFF));
        return 1;
    }
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    *length = static_cast<int>(text.size());
    return 0;
}

} // namespace

extern "C" {

int DLL_Init(void)
{
    State& s = TheState();
    std::lock_guard lock(s.mutex);
    // Further calls succeed without initialising libcurl again, so a single DLL_Release undoes any
    // number of them. A failed start leaves ready false and can be tried again.
    if (!s.ready) {
        if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK)
            return 0;
        s.ready = true;
    }
    return 1;
}

int DLL_SetOption(const char* name, const char* value)
{
    State& s = TheState();
    std::lock_guard lock(s.mutex);
    if (!s.ready || !name || !value)
        return 1;
    // Storing the path may throw on lack of memory, and no exception may leave a C interface.
    try {
        if (std::strcmp(name, "cafile") == 0) {
            s.caFile = value;
            return 0;
        }
        if (std::strcmp(name, "connect_timeout_ms") == 0)
            return ParseMs(value, &s.connectTimeoutMs) ? 0 : 1;
        if (std::strcmp(name, "timeout_ms") == 0)
            return ParseMs(value, &s.timeoutMs) ? 0 : 1;
    } catch (...) {
    }
    return 1;
}

int DLL_Post(const char* url, const char* body, int bodyLength)
{
    State& s = TheState();
    std::lock_guard lock(s.mutex);
    // Cleared before the arguments are checked, so even a refused post leaves no earlier answer to
    // be read.
    s.header.clear();
    s.content.clear();
    s.lastError.clear();
    if (!s.ready || !url || !body || bodyLength < 0) {
        s.lastError = !s.ready ? "the HTTP library is not initialised" : "no address or body to post";
        return 1;
    }
    try {
        std::unique_ptr<CURL, CurlFree> curl(curl_easy_init());
        if (!curl)
            return 2;
        CURL* c = curl.get();
        curl_easy_setopt(c, CURLOPT_URL, url);
        curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
        // A redirect is not followed; its answer is handed back like any other.
        curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
        curl_easy_setopt(c, CURLOPT_POST, 1L);
        // libcurl keeps this pointer and makes no copy; the caller's body has to stay valid until
        // the transfer ends, which is before this function returns. The explicit size lets it
        // contain zero bytes.
        curl_easy_setopt(c, CURLOPT_POSTFIELDS, body);
        curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE, static_cast<long>(bodyLength));
        curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
        if (!s.caFile.empty()) {
            // Trust the configured CA alone: no system CA directory beside it.
            curl_easy_setopt(c, CURLOPT_CAINFO, s.caFile.c_str());
            curl_easy_setopt(c, CURLOPT_CAPATH, static_cast<const char*>(nullptr));
        }
        // Stops an answer at once when its announced length is too large; Collect catches those
        // that announce none.
        curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(kMaxAnswerBytes));
        curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, s.connectTimeoutMs);
        curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, s.timeoutMs);
        curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);   // safe on a worker thread
        // Separate sinks, so body and header each have the full limit to themselves.
        Sink content{&s.content};
        Sink header{&s.header};
        char detail[CURL_ERROR_SIZE] = {};
        curl_easy_setopt(c, CURLOPT_ERRORBUFFER, detail);
        curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, Collect);
        curl_easy_setopt(c, CURLOPT_WRITEDATA, &content);
        curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, Collect);
        curl_easy_setopt(c, CURLOPT_HEADERDATA, &header);
        // The body goes at once; no waiting for a "100 Continue".
        std::unique_ptr<curl_slist, SlistFree> headers(curl_slist_append(nullptr, "Expect:"));
        curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
        const CURLcode rc = curl_easy_perform(c);
        if (rc != CURLE_OK) {
            // A partly received answer is dropped; only the reason stays.
            s.header.clear();
            s.content.clear();
            // The sinks are asked first because a stop by Collect reaches here as a plain write
            // error.
            s.lastError = content.over || header.over || rc == CURLE_FILESIZE_EXCEEDED
                              ? "the answer is larger than " + std::to_string(kMaxAnswerBytes) + " bytes"
                              : CurlError(rc, detail);
            return 3;
        }
        // Means that an answer arrived, not that the server agreed: the HTTP status is not
        // examined, so a 404 or 500 also ends here and shows only in the header.
        return 0;
    } catch (...) {
        s.header.clear();
        s.content.clear();
        s.lastError = "the post failed: out of memory";
        return 4;
    }
}

int DLL_GetLastErrorMsg(char* buffer, int* length)
{
    State& s = TheState();
    std::lock_guard lock(s.mutex);
    // No stored error and an unusable buffer give the same -1.
    if (s.lastError.empty() || !buffer || !length || *length <= 0)
        return -1;
    // Cut to the buffer, never written past it.
    const size_t n = std::min(s.lastError.size(), static_cast<size_t>(*length) - 1);
    // With *length 10 at most 9 characters are copied, leaving room for the terminator; a cut text
    // still returns 0.
    std::memcpy(buffer, s.lastError.data(), n);
    buffer[n] = '\0';
    *length = static_cast<int>(n);
    return 0;
}

int DLL_GetResponseHeader(char* buffer, int* length)
{
    State& s = TheState();
    std::lock_guard lock(s.mutex);
    return GetText(s.header, buffer, length);
}

int DLL_GetResponseContent(char* buffer, int* length)
{
    State& s = TheState();
    std::lock_guard lock(s.mutex);
    return GetText(s.content, buffer, length);
}

void DLL_Release(void)
{
    State& s = TheState();
    std::lock_guard lock(s.mutex);
    // The CA file, the time-outs and the last error stay, so the settings still hold after another
    // DLL_Init.
    s.header.clear();
    s.content.clear();
    if (s.ready) {
        curl_global_cleanup();
        s.ready = false;
    }
}

} // extern "C"

// Stand-in for the bank's security library: the user's certificate and key
// and the bank's verification certificate, named by banksafecfg.ini, over
// OpenSSL. Every export is callable from any thread, one at a time.
#include "banksafe/BankLibraryApi.h"
#include "banksafe/SignedText.h"

#include <openssl/x509.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <sstream>
#include <map>
#include <mutex>
#include <string>

namespace {

using namespace banksafe;

constexpr size_t kMaxConfigFileSize = 64 * 1024;

// One record shared by the exports, which hold mutex while they touch the rest. ready is true only
// after a complete InitLocked, so the keys and the certificate may be used only once ready has
// been checked.
struct State {
    std::mutex mutex;
    bool ready = false;
    KeyPtr userKey;
    CertPtr userCert;
    KeyPtr bankKey;   // public key of the bank's certificate
    std::string lastError;
    std::string pendingPackageHash;   // the package the next token must answer
};

State& TheState()
{
    static State state;
    return state;
}

// Records the text that GetLastErrorMsg hands out and passes code through, so a function can
// return the result directly. The caller must hold s.mutex.
int Fail(State& s, int code, const std::string& message)
{
    s.lastError = message;
    return code;
}

std::string Trim(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

// "key = value" lines; '#' and ';' start comments, "[section]" lines are ignored.
std::map<std::string, std::string> ReadConfig(std::istream& in)
{
    std::map<std::string, std::string> values;
    std::string line;
    while (std::getline(in, line)) {
        line = Trim(line);
        if (line.empty() || line[0] == '#' || line[0] == ';' || line[0] == '[')
            continue;
        // Only the first '=' splits the line, so "a = b=c" gives key "a" and value "b=c"; a key
        // given twice keeps its last value.
        const auto eq = line.find('=');
        if (eq == std::string::npos)
            continue;
        values[Trim(line.substr(0, eq))] = Trim(line.substr(eq + 1));
    }
    return values;
}

// Takes a relative name from the configuration file's directory, not the working directory:
// "/opt/x/bank.ini" with "user.pem" gives "/opt/x/user.pem". An empty name stays empty, which lets
// InitLocked see a missing value.
std::string Resolve(const std::string& configPath, const std::string& file)
{
    if (file.empty() || file[0] == '/')
        return file;
    const auto slash = configPath.find_last_of('/');
    return slash == std::string::npos ? file : configPath.substr(0, slash + 1) + file;
}

// Copies text and its terminator when they fit in *length bytes.
bool CopyOut(const std::string& text, char* buffer, int* length)
{
    // The + 1 is the terminator: a text of 10 bytes needs a *length of at least 11, and *length
    // comes back as 10. On failure neither buffer nor *length is touched.
    if (!buffer || !length || *length <= 0 || text.size() + 1 > static_cast<size_t>(*length))
        return false;
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    *length = static_cast<int>(text.size());
    return true;
}

// Reads the certificate time as UTC and writes it in the local zone, so 16:00 UTC becomes 00:00 of
// the next day at UTC+8.
bool FormatLocal(const ASN1_TIME* when, char* out)
{
    struct tm utc {};
    if (!out || !when || ASN1_TIME_to_tm(when, &utc) != 1)
        return false;
    const time_t t = timegm(&utc);
    struct tm local {};
    if (!localtime_r(&t, &local))
        return false;
    return std::strftime(out, BANKSAFE_CERT_DATE_SIZE, "%Y%m%d%H%M%S", &local) > 0;
}

// Runs under the mutex taken by Init. The old state goes first and ready is set last, so a failed
// Init, even after an earlier good one, leaves the library refusing work instead of running on the
// earlier keys.
int InitLocked(State& s, const char* configPath)
{
    s.ready = false;
    s.userKey.reset();
    s.userCert.reset();
    s.bankKey.reset();
    s.pendingPackageHash.clear();
    if (!configPath || !*configPath)
        return Fail(s, -1, "no configuration file given");
    std::string error;
    const auto text = ReadRegularFile(configPath, kMaxConfigFileSize, "configuration file", &error);
    if (!text)
        return Fail(s, -1, error);
    std::istringstream in(*text);
    const auto config = ReadConfig(in);
    const auto get = [&](const char* key) {
        const auto it = config.find(key);
        return it == config.end() ? std::string() : Resolve(configPath, it->second);
    };
    const std::string certFile = get("cert_file");
    const std::string keyFile = get("key_file");
    const std::string bankCertFile = get("bank_cert_file");
    if (certFile.empty() || keyFile.empty() || bankCertFile.empty())
        return Fail(s, -2, "the configuration needs cert_file, key_file and bank_cert_file");
    s.userCert = LoadCertificate(certFile, &error);
    if (!s.userCert)
        return Fail(s, -4, error);
    s.userKey = LoadPrivateKey(keyFile, &error);
    if (!s.userKey)
        return Fail(s, -4, error);
    // A mismatched pair would otherwise load without complaint, and signatures made with the key
    // would not verify against this certificate.
    if (X509_check_private_key(s.userCert.get(), s.userKey.get()) != 1)
        return Fail(s, -5, "the private key does not belong to the certificate");
    const CertPtr bankCert = LoadCertificate(bankCertFile, &error);
    if (!bankCert)
        return Fail(s, -4, error);
    // X509_get_pubkey returns an owned reference, so the key outlives bankCert, which is freed on
    // return.
    s.bankKey.reset(X509_get_pubkey(bankCert.get()));
    if (!s.bankKey)
        return Fail(s, -4, "the bank certificate holds no usable key");
    s.ready = true;
    s.lastError.clear();
    return 0;
}

} // namespace

extern "C" {

int Init(const char* configPath)
{
    try {
        State& s = TheState();
        std::lock_guard lock(s.mutex);
        return InitLocked(s, configPath);
    } catch (...) {
        // No C++ exception may cross the C interface, so one such as a failed allocation becomes
        // -9; no message is stored for it.
        return -9;
    }
}

void Release(void)
{
    State& s = TheState();
    std::lock_guard lock(s.mutex);
    s.ready = false;
    s.userKey.reset();
    s.userCert.reset();
    s.bankKey.reset();
    s.pendingPackageHash.clear();
}

int GetLastErrorMsg(char* buffer, int* length)
{
    State& s = TheState();
    std::lock_guard lock(s.mutex);
    // The *length <= 0 test has to come before the subtraction of 1, which would wrap on 0 as an
    // unsigned value. With a 10-byte buffer and a 25-byte message, 9 bytes and the terminator are
    // written and *length becomes 9.
    if (s.lastError.empty() || !buffer || !length || *length <= 0)
        return -1;
    // A message longer than the buffer is cut, never written past it.
    const size_t n = std::min(s.lastError.size(), static_cast<size_t>(*length) - 1);
    std::memcpy(buffer, s.lastError.data(), n);
    buffer[n] = '\0';
    *length = static_cast<int>(n);
    return 0;
}

int GetCertDates(char* notBefore, char* notAfter)
{
    State& s = TheState();
    std::lock_guard lock(s.mutex);
    if (!s.ready)
        return Fail(s, -1, "the security library is not initialised");
    if (!notBefore || !notAfter)
        return Fail(s, -2, "no buffer for the certificate dates");
    if (!FormatLocal(X509_get0_notBefore(s.userCert.get()), notBefore)
        || !FormatLocal(X509_get0_notAfter(s.userCert.get()), notAfter))
        return Fail(s, -3, "the certificate's validity cannot be read");
    return 0;
}

int CreateSSOPkg(const char* loginXml, char* package, int* length)
{
    try {
        State& s = TheState();
        std::lock_guard lock(s.mutex);
        if (!s.ready)
            return Fail(s, -1, "the security library is not initialised");
        if (!loginXml)
            return Fail(s, -2, "no login text");
        const auto signedText = MakeSignedText(s.userKey.get(), loginXml);
        if (!signedText)
            return Fail(s, -3, "the login text cannot be signed");
        if (!CopyOut(*signedText, package, length))
            return Fail(s, -4, "the package buffer is too small");
        // The hash covers the whole package, text and signature, and is what the next bank token
        // must quote. It is stored only once the caller has the package, and replaces that of an
        // earlier one.
        s.pendingPackageHash = Sha256Hex(*signedText);
        return 0;
    } catch (...) {
        return -9;
    }
}

int VerifySSOToken(const char* answer)
{
    try {
        State& s = TheState();
        std::lock_guard lock(s.mutex);
        if (!s.ready)
            return Fail(s, -1, "the security library is not initialised");
        if (!answer)
            return Fail(s, -2, "no answer");
        // Trimming matters because Base64Decode wants a length that divides by 4: one trailing
        // newline would spoil the signature half.
        const auto payload = OpenSignedText(s.bankKey.get(), Trim(answer));
        if (!payload)
            return Fail(s, -3, "the bank's answer is not signed by the bank");
        const TokenVerdict verdict = ReadTokenPayload(*payload, s.pendingPackageHash);
        // A signed token for some other package leaves the pending hash alone, so the right answer
        // can still arrive. A verdict of 0 or 1 uses the hash up, and the same token given again
        // then gets -4.
        if (verdict.code == -4)
            return Fail(s, -4, verdict.message);
        s.pendingPackageHash.clear();
        return verdict.code == 0 ? 0 : Fail(s, verdict.code, verdict.message);
    } catch (...) {
        return -9;
    }
}

int CreateBankSSOTokenSign(const char* signXml, char* signature, int* length)
{
    try {
        State& s = TheState();
        std::lock_guard lock(s.mutex);
        // -2 here, where the exports above use -1, because -1 from this function means declined
        // and is not reported.
        if (!s.ready)
            return Fail(s, -2, "the security library is not initialised");
        if (!signXml)
            return Fail(s, -3, "no text to sign");
        const auto sig = SignBase64(s.userKey.get(), signXml);
        if (!sig)
            return Fail(s, 0, "the text cannot be signed");
        if (!CopyOut(*sig, signature, length))
            return Fail(s, -4, "the signature buffer is too small");
        return static_cast<int>(sig->size());
    } catch (...) {
        return -9;
    }
}

} // extern "C"

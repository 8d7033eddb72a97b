/*
 * Reads PEM keys and certificates and makes and checks signed texts with OpenSSL. Key and
 * certificate files pass through ReadRegularFile and then PemBio, which wraps the text for
 * OpenSSL's PEM readers. MakeSignedText joins the encoded text and its signature; OpenSignedText
 * undoes this and hands out the text only after VerifyBase64 accepts it. ReadTokenPayload does no
 * signature check itself, so its payload must already have come through OpenSignedText.
 */
#include "banksafe/SignedText.h"

#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/sha.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <utility>

namespace banksafe {
namespace {

struct FileClose {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
struct MdCtxFree {
    void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};

// Reports the oldest queued error and empties the queue, which OpenSSL keeps per thread, so that
// leftovers do not turn up in a later message. With nothing queued, the text of what stands alone.
std::string OpenSslError(const std::string& what)
{
    const unsigned long code = ERR_get_error();
    ERR_clear_error();
    if (code == 0)
        return what;
    char text[256];
    ERR_error_string_n(code, text, sizeof text);
    return what + ": " + text;
}

// The pass-phrase callback: none is given, and the caller learns one was asked for.
int RefusePassphrase(char*, int, int, void* asked)
{
    *static_cast<bool*>(asked) = true;
    // A negative result makes the PEM read fail instead of trying an empty pass phrase.
    return -1;
}

struct BioFree {
    void operator()(BIO* b) const { BIO_free(b); }
};

// BIO_new_mem_buf does not copy: the BIO reads straight from *pem, so that string must outlive it
// and stay unchanged while it is read. Both callers declare pem before bio, so it is destroyed
// after it.
std::unique_ptr<BIO, BioFree> PemBio(const std::string& path, const char* what, std::string* pem, std::string* error)
{
    auto text = ReadRegularFile(path, kMaxPemFileSize, what, error);
    if (!text)
        return nullptr;
    *pem = std::move(*text); // the one copy, which LoadPrivateKey wipes
    return std::unique_ptr<BIO, BioFree>(BIO_new_mem_buf(pem->data(), static_cast<int>(pem->size())));
}

} // namespace

std::optional<std::string> ReadRegularFile(const std::string& path, size_t limit, const char* what,
                                           std::string* error)
{
    // Non-blocking open: a FIFO in the file's place must not stall the start.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        *error = std::string("cannot open the ") + what + " " + path;
        return std::nullopt;
    }
    // On success the FILE owns fd and closes it on each return below; only when fdopen fails must
    // fd be closed by hand.
    std::unique_ptr<std::FILE, FileClose> f(::fdopen(fd, "rb"));
    if (!f) {
        ::close(fd);
        *error = std::string("cannot open the ") + what + " " + path;
        return std::nullopt;
    }
    struct stat st {};
    // fstat asks about the file already open, so a path replaced after the open cannot change the
    // answer.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        *error = std::string("the ") + what + " " + path + " is not a regular file";
        return std::nullopt;
    }
    if (static_cast<uint64_t>(st.st_size) > limit) {
        *error = std::string("the ") + what + " " + path + " is larger than " + std::to_string(limit) + " bytes";
        return std::nullopt;
    }
    std::string text(static_cast<size_t>(st.st_size), '\0');
    const size_t got = text.empty() ? 0 : std::fread(text.data(), 1, text.size(), f.get());
    // A file that shrinks after fstat gives a short read and counts as a failure; an empty file
    // yields an empty string, not nullopt.
    if (got != text.size() || std::ferror(f.get())) {
        *error = std::string("cannot read the ") + what + " " + path;
        return std::nullopt;
    }
    return text;
}

KeyPtr LoadPrivateKey(const std::string& path, std::string* error)
{
    std::string pem;
    const auto bio = PemBio(path, "private key file", &pem, error);
    if (!bio)
        return nullptr;
    // Never let OpenSSL ask for a pass phrase on the terminal: the library
    // runs inside a desktop program, and a prompt would hang its start.
    bool asked = false;
    KeyPtr key(PEM_read_bio_PrivateKey(bio.get(), nullptr, RefusePassphrase, &asked));
    if (!key) {
        if (asked) {
            ERR_clear_error();
            *error = "the private key " + path +
                     " is protected by a pass phrase, which this program cannot ask for; store the key without one";
        } else {
            *error = OpenSslError("cannot read the private key " + path);
        }
    }
    // Reached whether or not the key was parsed, so the PEM text does not linger in freed memory.
    // A plain memset just before destruction could be optimised away.
    OPENSSL_cleanse(pem.data(), pem.size());
    return key;
}

CertPtr LoadCertificate(const std::string& path, std::string* error)
{
    std::string pem;
    const auto bio = PemBio(path, "certificate file", &pem, error);
    if (!bio)
        return nullptr;
    bool asked = false;
    CertPtr cert(PEM_read_bio_X509(bio.get(), nullptr, RefusePassphrase, &asked));
    if (!cert)
        *error = OpenSslError("cannot read the certificate " + path);
    return cert;
}

std::string Base64Encode(const std::string& bytes)
{
    // Four characters for each started group of three bytes, plus one for the terminator
    // EVP_EncodeBlock writes: 5 bytes need 4 * 2 + 1 = 9, of which the resize below keeps 8.
    std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                  reinterpret_cast<const unsigned char*>(bytes.data()),
                                  static_cast<int>(bytes.size()));
    out.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return out;
}

std::optional<std::string> Base64Decode(const std::string& text)
{
    if (text.size() % 4 != 0)
        return std::nullopt;
    if (text.empty())
        return std::string();
    std::string out(3 * text.size() / 4, '\0');
    const int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                  reinterpret_cast<const unsigned char*>(text.data()),
                                  static_cast<int>(text.size()));
    if (n < 0)
        return std::nullopt;
    // EVP_DecodeBlock counts the padding as zero bytes.
    size_t len = static_cast<size_t>(n);
    // "QUI=" decodes to 3 bytes, the last a zero from the padding; the one '=' cuts that to the 2
    // bytes "AB".
    if (text.back() == '=')
        --len;
    if (text.size() >= 2 && text[text.size() - 2] == '=')
        --len;
    out.resize(len);
    return out;
}

std::string Sha256Hex(const std::string& bytes)
{
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), digest);
    static const char hex[] = "0123456789abcdef";
    std::string out;
    for (unsigned char b : digest) {
        out.push_back(hex[b >> 4]);
        out.push_back(hex[b & 15]);
    }
    return out;
}

std::optional<std::string> SignBase64(EVP_PKEY* key, const std::string& text)
{
    std::unique_ptr<EVP_MD_CTX, MdCtxFree> ctx(EVP_MD_CTX_new());
    if (!ctx || EVP_DigestSignInit(ctx.get(), nullptr, EVP_sha256(), nullptr, key) != 1)
        return std::nullopt;
    // The first EVP_DigestSign call only asks for the greatest signature size, the second signs.
    // Some key types, ECDSA among them, can produce fewer bytes, hence the resize.
    size_t size = 0;
    const auto* data = reinterpret_cast<const unsigned char*>(text.data());
    if (EVP_DigestSign(ctx.get(), nullptr, &size, data, text.size()) != 1)
        return std::nullopt;
    std::string sig(size, '\0');
    if (EVP_DigestSign(ctx.get(), reinterpret_cast<unsigned char*>(sig.data()), &size, data, text.size()) != 1)
        return std::nullopt;
    sig.resize(size);
    return Base64Encode(sig);
}

bool VerifyBase64(EVP_PKEY* publicKey, const std::string& text, const std::string& signatureBase64)
{
    const auto sig = Base64Decode(signatureBase64);
    if (!sig || sig->empty())
        return false;
    std::unique_ptr<EVP_MD_CTX, MdCtxFree> ctx(EVP_MD_CTX_new());
    if (!ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, EVP_sha256(), nullptr, publicKey) != 1)
        return false;
    const int ok = EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(sig->data()), sig->size(),
                                    reinterpret_cast<const unsigned char*>(text.data()), text.size());
    // A failed check can leave entries in the error queue, which OpenSslError would later report
    // for an unrelated file. Only a result of 1 means verified; 0 and negative values are both
    // rejected.
    ERR_clear_error();
    return ok == 1;
}

std::optional<std::string> MakeSignedText(EVP_PKEY* key, const std::string& text)
{
    auto sig = SignBase64(key, text);
    if (!sig)
        return std::nullopt;
    return Base64Encode(text) + "." + *sig;
}

std::optional<std::string> OpenSignedText(EVP_PKEY* publicKey, const std::string& signedText)
{
    // '.' is not a Base64 character, so the first one is the separator, and a second would make
    // the signature half fail to decode. The signature covers the decoded text, not its Base64
    // form.
    const auto dot = signedText.find('.');
    if (dot == std::string::npos)
        return std::nullopt;
    auto text = Base64Decode(signedText.substr(0, dot));
    if (!text || !VerifyBase64(publicKey, *text, signedText.substr(dot + 1)))
        return std::nullopt;
    return text;
}

// A literal search, not an XML parser: a tag with attributes is not found, entities stay
// undecoded, and the content ends at the first closing tag after the opening one.
std::optional<std::string> XmlElement(const std::string& xml, const std::string& name)
{
    const std::string open = "<" + name + ">";
    const std::string close = "</" + name + ">";
    const auto start = xml.find(open);
    if (start == std::string::npos)
        return std::nullopt;
    const auto from = start + open.size();
    const auto end = xml.find(close, from);
    if (end == std::string::npos)
        return std::nullopt;
    return xml.substr(from, end - from);
}

TokenVerdict ReadTokenPayload(const std::string& payload, const std::string& pendingPackageHash)
{
    // The token answers one package, once.
    const auto hash = XmlElement(payload, "PKGHASH");
    // An empty pending hash means that no package awaits an answer. Without its own test, a token
    // with an empty PKGHASH would match it.
    if (pendingPackageHash.empty() || !hash || *hash != pendingPackageHash)
        return {-4, "the bank's answer does not belong to this login"};
    const auto result = XmlElement(payload, "RESULT");
    // Only the exact text 0 accepts; a missing RESULT, or one such as 00, falls through to a
    // refusal.
    if (result && *result == "0")
        return {0, std::string()};
    const auto message = XmlElement(payload, "MSG");
    return {1, message && !message->empty() ? *message : "the bank refused the login"};
}

} // namespace banksafe

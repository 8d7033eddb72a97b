#pragma once
// The signed texts that pass between the user's security library and the
// bank: "<base64 of the text>.<base64 of its SHA-256 signature>". Used for
// the single-sign-on package (signed by the user) and the bank's token
// (signed by the bank); a plain signature is the second half alone.
#include <openssl/evp.h>
#include <openssl/x509.h>

#include <memory>
#include <optional>
#include <string>

namespace banksafe {

struct KeyFree {
    void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct CertFree {
    void operator()(X509* c) const { X509_free(c); }
};
using KeyPtr = std::unique_ptr<EVP_PKEY, KeyFree>;
using CertPtr = std::unique_ptr<X509, CertFree>;

// PEM files (regular files of at most kMaxPemFileSize bytes); nullptr and
// *error, naming the file, on failure. A key protected by a pass phrase is
// refused at once: nothing is ever asked on the terminal.
inline constexpr size_t kMaxPemFileSize = 1024 * 1024;

// The whole of a regular file of at most limit bytes; nullopt and *error
// ("... the <what> <path> ...") otherwise.
std::optional<std::string> ReadRegularFile(const std::string& path, size_t limit, const char* what,
                                           std::string* error);
KeyPtr LoadPrivateKey(const std::string& path, std::string* error);
CertPtr LoadCertificate(const std::string& path, std::string* error);

std::string Base64Encode(const std::string& bytes);
std::optional<std::string> Base64Decode(const std::string& text);
std::string Sha256Hex(const std::string& bytes);

// Base64 SHA-256 signature of text; nullopt on failure.
std::optional<std::string> SignBase64(EVP_PKEY* key, const std::string& text);
bool VerifyBase64(EVP_PKEY* publicKey, const std::string& text, const std::string& signatureBase64);

std::optional<std::string> MakeSignedText(EVP_PKEY* key, const std::string& text);
// The text when signedText is well formed and its signature checks out.
std::optional<std::string> OpenSignedText(EVP_PKEY* publicKey, const std::string& signedText);

// The content of the first <name>...</name> in xml, nullopt when absent.
std::optional<std::string> XmlElement(const std::string& xml, const std::string& name);

// What a verified bank token says about the package it must answer.
struct TokenVerdict {
    int code = 0;        // 0 accepted, 1 refused by the bank, -4 not this login's token
    std::string message; // why, when not accepted
};
TokenVerdict ReadTokenPayload(const std::string& payload, const std::string& pendingPackageHash);

} // namespace banksafe

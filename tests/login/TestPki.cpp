/*
 * Makes a throwaway certificate authority and four leaf certificates with their keys, and writes
 * them as PEM into one directory. The CA is built first because its key signs each leaf; that key
 * stays in memory, so only ca.crt is written for it. Helpers report failure by null or false,
 * which WriteTestPki turns into a text and an early return, leaving the files already written in
 * place.
 */
#include "TestPki.h"

#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <memory>

namespace {

struct KeyFree {
    void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct CertFree {
    void operator()(X509* c) const { X509_free(c); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;
using Cert = std::unique_ptr<X509, CertFree>;

Key NewKey()
{
    return Key(EVP_EC_gen("P-256"));
}

// The context gives OpenSSL both certificates, since a value such as "hash" is computed from the
// subject's public key. The key must therefore be set on cert before this is called.
bool AddExtension(X509* cert, X509* issuer, int nid, const char* value)
{
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    if (!ext)
        return false;
    const bool ok = X509_add_ext(cert, ext, -1) == 1;
    // X509_add_ext stores a copy, so this one is freed whether or not adding it worked.
    X509_EXTENSION_free(ext);
    return ok;
}

// issuer == nullptr: self-signed.
Cert MakeCert(EVP_PKEY* key, const char* commonName, X509* issuer, EVP_PKEY* issuerKey, long serial, time_t notAfter,
              bool isCa, const char* altNames)
{
    Cert cert(X509_new());
    // The stored number counts from zero: 2 means X.509 version 3, which extensions need.
    X509_set_version(cert.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), serial);
    // Starts a day in the past, so the certificate is valid from the moment it is made. The end is
    // taken as given, so a past notAfter yields an expired one.
    X509_time_adj_ex(X509_getm_notBefore(cert.get()), -1, 0, nullptr);
    ASN1_TIME_set(X509_getm_notAfter(cert.get()), notAfter);
    X509_set_pubkey(cert.get(), key);
    X509_NAME* name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("Velmora test"), -1,
                               -1, 0);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName), -1, -1,
                               0);
    X509* signer = issuer ? issuer : cert.get();
    // A self-signed certificate copies its own subject here, so the name entries must be in place
    // first.
    X509_set_issuer_name(cert.get(), X509_get_subject_name(signer));
    const bool ok = AddExtension(cert.get(), signer, NID_basic_constraints, isCa ? "critical,CA:TRUE" : "CA:FALSE")
        && AddExtension(cert.get(), signer, NID_key_usage,
                        isCa ? "critical,keyCertSign,cRLSign" : "critical,digitalSignature")
        && AddExtension(cert.get(), signer, NID_subject_key_identifier, "hash")
        && (!altNames || AddExtension(cert.get(), signer, NID_subject_alt_name, altNames));
    // Signing comes last because the signature covers everything set above. It returns the
    // signature's length, so success is a positive number.
    if (!ok || X509_sign(cert.get(), issuerKey ? issuerKey : key, EVP_sha256()) <= 0)
        return nullptr;
    return cert;
}

bool WritePem(const std::string& path, X509* cert, EVP_PKEY* key)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    // A non-null cert is written and key ignored; otherwise the key goes out without a passphrase.
    const bool ok = cert ? PEM_write_X509(f, cert) == 1
                         : PEM_write_PrivateKey(f, key, nullptr, nullptr, 0, nullptr, nullptr) == 1;
    // Closing comes first in the condition so it happens even after a failed write; an error while
    // flushing counts as failure too.
    return std::fclose(f) == 0 && ok;
}

} // namespace

bool WriteTestPki(const std::string& dir, const TestPkiOptions& options, std::string* error)
{
    const time_t now = time(nullptr);
    const time_t inAYear = now + 365L * 86400;
    Key caKey = NewKey();
    Cert ca = MakeCert(caKey.get(), "Velmora test CA", nullptr, nullptr, 1, inAYear, true, nullptr);
    if (!caKey || !ca) {
        *error = "cannot make the test CA";
        return false;
    }
    struct Leaf {
        const char* name;
        time_t notAfter;
        const char* altNames;
    };
    const Leaf leaves[] = {
        {"server", inAYear, options.serverNames},
        {"user", options.userNotAfter ? options.userNotAfter : inAYear, nullptr},
        {"bank", inAYear, nullptr},
        {"stranger", inAYear, nullptr},
    };
    if (!WritePem(dir + "/ca.crt", ca.get(), nullptr)) {
        *error = "cannot write " + dir + "/ca.crt";
        return false;
    }
    // The CA holds serial 1 and the leaves take 2 to 5, as one issuer must not repeat a serial.
    long serial = 2;
    for (const Leaf& leaf : leaves) {
        Key key = NewKey();
        Cert cert = key ? MakeCert(key.get(), leaf.name, ca.get(), caKey.get(), serial++, leaf.notAfter, false,
                                   leaf.altNames)
                        : nullptr;
        const std::string base = dir + "/" + leaf.name;
        if (!cert || !WritePem(base + ".crt", cert.get(), nullptr) || !WritePem(base + ".key", nullptr, key.get())) {
            *error = std::string("cannot make the ") + leaf.name + " certificate";
            return false;
        }
    }
    return true;
}

/*
 * Drives an OpenSSL cipher context for AES-128 ECB without padding. SetKey prepares the context
 * and picks the update function for its direction; CryptInSteps handles what the inline Crypt
 * hands over: no key, no whole block, or more than one call can take.
 */
#include "net/AesContext.h"

#include <openssl/evp.h>

AesContext::AesContext() : ctx_(EVP_CIPHER_CTX_new()) {}

AesContext::~AesContext() { EVP_CIPHER_CTX_free(ctx_); }

int AesContext::SetKey(int mode, const unsigned char* key)
{
    static const unsigned char kZeroKey[16] = {};
    mode_ = mode;
    // Cleared first and set again only at the end, so a failed SetKey leaves HasKey false instead
    // of keeping the old direction.
    update_ = nullptr;
    if (ctx_ == nullptr)
        return 0;
    const int enc = (mode == Encrypt) ? 1 : 0;
    if (EVP_CipherInit_ex(ctx_, EVP_aes_128_ecb(), nullptr, key ? key : kZeroKey, nullptr, enc) != 1)
        return 0;
    // Whole blocks only: no padding is ever added or expected.
    if (EVP_CIPHER_CTX_set_padding(ctx_, 0) != 1)
        return 0;
    update_ = enc ? &EVP_EncryptUpdate : &EVP_DecryptUpdate;
    return 1;
}

bool AesContext::CryptInSteps(const unsigned char* in, unsigned char* out, size_t length)
{
    if (update_ == nullptr)
        return false;
    // Rounds down to whole blocks: 40 bytes give 32, and the last 8 are not processed.
    size_t whole = length & ~static_cast<size_t>(15);
    while (whole > 0) {
        // kStep is a multiple of 16, so no step splits a block; ECB blocks are independent, so the
        // steps give the same bytes as one call.
        const size_t n = whole < kStep ? whole : kStep;
        int written = 0;
        if (update_(ctx_, out, &written, in, static_cast<int>(n)) != 1 || static_cast<size_t>(written) != n)
            return false;
        in += n;
        out += n;
        whole -= n;
    }
    return true;
}

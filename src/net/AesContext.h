#pragma once
// AES-128 in ECB mode over whole 16-byte blocks, for the frame cipher and the
// history files. The cipher context is set up once per key and reused for
// every call; it is not safe to use one context from two threads at once.
#include <climits>
#include <cstddef>

typedef struct evp_cipher_ctx_st EVP_CIPHER_CTX;

class AesContext {
public:
    enum { Encrypt = 0, Decrypt = 1 };

    AesContext();
    ~AesContext();
    AesContext(const AesContext&) = delete;
    AesContext& operator=(const AesContext&) = delete;

    // mode 0 encrypts, any other value decrypts. key points to 16 bytes, or is
    // null for sixteen zero bytes. 1 on success, 0 when the cipher refused
    // (the context then stays unusable).
    int SetKey(int mode, const unsigned char* key);

    // Applies the cipher to each whole 16-byte block of in, writing the same
    // position of out; in and out may be the same buffer. A trailing partial
    // block is left untouched. False (out untouched) without a usable key.
    bool Crypt(const unsigned char* in, unsigned char* out, size_t length)
    {
        // A frame is one cipher call: inline, straight to the direction's
        // update function, as the receive path makes one call per frame.
        const size_t whole = length & ~static_cast<size_t>(15);
        if (update_ == nullptr || whole == 0 || whole > kStep)
            return CryptInSteps(in, out, length);
        int written = 0;
        return update_(ctx_, out, &written, in, static_cast<int>(whole)) == 1 &&
               static_cast<size_t>(written) == whole;
    }

    int Mode() const { return mode_; }
    bool HasKey() const { return update_ != nullptr; }

private:
    using Update = int (*)(EVP_CIPHER_CTX*, unsigned char*, int*, const unsigned char*, int);
    // The cipher call takes an int length; larger inputs go in block-aligned steps.
    static constexpr size_t kStep = static_cast<size_t>(INT_MAX) & ~static_cast<size_t>(15);

    bool CryptInSteps(const unsigned char* in, unsigned char* out, size_t length);

    int mode_ = Encrypt;
    Update update_ = nullptr; // set while a key is usable
    EVP_CIPHER_CTX* ctx_ = nullptr;
};

#pragma once
// AES-128 in ECB mode over whole 16-byte blocks, for the frame cipher and the
// history files. The cipher context is set up once per key and reused for
// every call; it is not safe to use one context from two threads at once.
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
    bool Crypt(const unsigned char* in, unsigned char* out, size_t length);

    int Mode() const { return mode_; }
    bool HasKey() const { return keyed_; }

private:
    int mode_ = Encrypt;
    bool keyed_ = false;
    EVP_CIPHER_CTX* ctx_ = nullptr;
};

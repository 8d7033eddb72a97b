// The bank's answer arrives from the network: opening it and reading its
// elements must never read out of bounds, whatever the bytes. The first byte
// picks the mode: odd signs the rest with the key the target verifies with,
// so the reading of a verified token is reached too; even takes the rest as
// the answer itself.
#include "banksafe/SignedText.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static banksafe::KeyPtr key(EVP_EC_gen("P-256"));
    static const std::string pending(64, 'a'); // the hash in the seed corpus
    if (size < 1)
        return 0;
    const std::string input(reinterpret_cast<const char*>(data + 1), size - 1);
    const bool signs = data[0] & 1;
    std::string text = input;
    if (signs) {
        const auto signedText = banksafe::MakeSignedText(key.get(), input);
        if (!signedText)
            __builtin_trap();
        text = *signedText;
    }
    const auto payload = banksafe::OpenSignedText(key.get(), text);
    if (signs && (!payload || *payload != input))
        __builtin_trap(); // what was signed must open to itself
    if (payload) {
        const banksafe::TokenVerdict verdict = banksafe::ReadTokenPayload(*payload, pending);
        if (verdict.code != 0 && verdict.message.empty())
            __builtin_trap();
    }
    banksafe::XmlElement(text, "PKGHASH");
    banksafe::Base64Decode(text);
    return 0;
}

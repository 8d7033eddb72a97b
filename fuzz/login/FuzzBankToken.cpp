// The bank's answer arrives from the network: opening it and reading its
// elements must never read out of bounds, whatever the bytes.
#include "banksafe/SignedText.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static banksafe::KeyPtr key(EVP_EC_gen("P-256"));
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (const auto payload = banksafe::OpenSignedText(key.get(), text))
        banksafe::XmlElement(*payload, "RESULT");
    banksafe::XmlElement(text, "PKGHASH");
    banksafe::Base64Decode(text);
    return 0;
}

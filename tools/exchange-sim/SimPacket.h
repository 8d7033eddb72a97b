#pragma once
// One packet as the exchange sees it: the frame header values and the body.
#include <cstdint>
#include <string>

namespace exsim {

enum class Service { Quote = 0, Trade = 1 };
const char* ServiceName(Service s);

// Object ids and service kinds the client's receive chain expects of us.
inline constexpr uint8_t kObjectSession = 5; // session packets and quote answers
inline constexpr uint8_t kObjectTrade = 18;  // trade answers
inline constexpr uint8_t kObjectTransfer = 6; // transfer-service answers
inline constexpr uint8_t kKindBinary = 5;
inline constexpr uint8_t kKindTransfer = 6;
inline constexpr uint8_t kKindTrade = 18;
inline constexpr uint8_t kBourseId = 18;

struct Packet {
    uint8_t flag = 1;
    uint8_t objectId = kObjectSession;
    uint8_t kind = kKindBinary;
    uint16_t command = 0;
    std::string body;
};

} // namespace exsim

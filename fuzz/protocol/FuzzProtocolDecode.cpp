// Arbitrary packets through the decode entry points. Input: object id byte,
// command selector byte, then the body. Selectors below the table size pick
// a command every parser accepts; others take the next two bytes as a raw
// command. An odd object id byte wraps the rest of the input in a valid zlib
// block, so the inflated item decoders are reached too.
#include "protocol/IProtocol.h"

#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

const int kCommands[] = {0x01,  0x05,  0x06,  0x07,  0x21,  0x22,  0x24,  0x25,  0x101, 0x103, 0x105,
                         0x107, 0x121, 0x123, 0x125, 0x127, 0x129, 0x12B, 0x12D, 0x131, 0x141, 0x143,
                         0x145, 0x146, 0x147, 0x171, 0x173, 0x183, 200,   300,   400,   28330};
constexpr size_t kCommandCount = sizeof kCommands / sizeof kCommands[0];

IProtocol& Protocol()
{
    static std::unique_ptr<IProtocol> protocol(CreateProtocol());
    return *protocol;
}

void Run(const NET_PACK& pack)
{
    IProtocol& protocol = Protocol();
    for (int trans = 0; trans < 2; ++trans) {
        NET_PACK_PARSE* records = nullptr;
        int count = 0;
        const int accepted = trans ? protocol.DecodeTrans(&pack, &records, &count) : protocol.Decode(&pack, &records, &count);
        if (!accepted && records)
            __builtin_trap(); // outputs are left alone when nobody accepts
        // Touch every text, so a record built from bad memory shows up.
        size_t total = 0;
        for (int i = 0; records && i < count; ++i)
            for (unsigned f = 0; f < records[i].Count(); ++f)
                total += records[i].Name(f).size() + records[i].Value(f).size();
        static volatile size_t sink;
        sink = total;
        protocol.ReleaseArray(records);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const int objectIds[] = {2, 5, 6, 18};
    NET_PACK pack;
    pack.objectId = objectIds[data[0] % 4];
    pack.flag = data[0];
    size_t at = 2;
    if (data[1] < kCommandCount) {
        pack.command = kCommands[data[1]];
    } else {
        if (size < 4)
            return 0;
        pack.command = data[2] | (data[3] << 8);
        at = 4;
    }
    std::string body(reinterpret_cast<const char*>(data + at), size - at);
    if ((data[0] & 0x80) && body.size() >= 28) {
        // Header as given, then the stated size and a stream of the rest.
        const std::string items = body.substr(28);
        uLongf len = compressBound(items.size());
        std::vector<unsigned char> z(len);
        if (compress(z.data(), &len, reinterpret_cast<const Bytef*>(items.data()), items.size()) == Z_OK) {
            body.resize(24);
            const auto n = static_cast<uint32_t>(items.size());
            body.push_back(static_cast<char>(n));
            body.push_back(static_cast<char>(n >> 8));
            body.push_back(static_cast<char>(n >> 16));
            body.push_back(static_cast<char>(n >> 24));
            body.append(reinterpret_cast<const char*>(z.data()), len);
        }
    }
    pack.SetData(body.data(), static_cast<unsigned>(body.size()));
    Run(pack);
    return 0;
}

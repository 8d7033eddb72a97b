// Arbitrary bytes in arbitrary read splits through the receive routine. The
// bytes are taken as plaintext and enciphered first (unless the first byte
// says otherwise), so that the fuzzer reaches frame cutting and fragment
// joining rather than only the trailer check. Bits 6-7 of the first byte
// choose whether the sink listens to raw data: always, never (bodies are then
// decrypted straight into their packs), or every other call.
#include "common/NetPack.h"
#include "net/AesContext.h"
#include "net/NetData.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

const FrameKey kKey = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

class SplitSource : public NetByteSource {
public:
    SplitSource(const std::vector<unsigned char>& bytes, uint32_t seed) : bytes_(bytes), seed_(seed | 1) {}
    int GetPendingBytes() override
    {
        if (at_ >= bytes_.size())
            return 0;
        // xorshift: read sizes from 1 to 4096 bytes
        seed_ ^= seed_ << 13;
        seed_ ^= seed_ >> 17;
        seed_ ^= seed_ << 5;
        const size_t left = bytes_.size() - at_;
        const size_t n = 1 + seed_ % ((seed_ & 0x100) ? 4096 : 40);
        next_ = n < left ? n : left;
        return static_cast<int>(next_);
    }
    int ReadBytes(unsigned char* out, int len) override
    {
        size_t n = next_ < static_cast<size_t>(len) ? next_ : static_cast<size_t>(len);
        if (n == 0)
            return 0;
        std::memcpy(out, bytes_.data() + at_, n);
        at_ += n;
        return static_cast<int>(n);
    }
    bool Done() const { return at_ >= bytes_.size(); }

private:
    const std::vector<unsigned char>& bytes_;
    uint32_t seed_;
    size_t at_ = 0;
    size_t next_ = 0;
};

class TouchSink : public NetReceiveSink {
public:
    void OnReceiveEvent(int event, intptr_t a, intptr_t b) override
    {
        if (event == NetEvent::RawData) {
            const auto* p = reinterpret_cast<const unsigned char*>(a);
            for (intptr_t i = 0; i < b; ++i)
                sum += p[i];
        } else if (event == NetEvent::Packet) {
            const auto* pack = reinterpret_cast<const NET_PACK*>(a);
            for (unsigned i = 0; i < pack->Length(); ++i)
                sum += pack->Data()[i];
            sum += static_cast<unsigned>(pack->command + pack->objectId + pack->serviceKind);
        }
    }
    bool WantsRawData() const override { return wantsRaw; }
    unsigned sum = 0;
    bool wantsRaw = true;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3)
        return 0;
    const uint8_t options = data[0];
    const uint32_t seed = static_cast<uint32_t>(data[1]) * 2654435761u + data[2];
    std::vector<unsigned char> bytes(data + 3, data + size);
    if ((options & 1) == 0) {
        AesContext aes;
        aes.SetKey(AesContext::Encrypt, kKey.data());
        aes.Crypt(bytes.data(), bytes.data(), bytes.size());
    }
    NetData net(kKey);
    if (options & 2)
        net.SetReceiveLimit(64 + (options >> 2) * 16); // reach the overflow path
    SplitSource source(bytes, seed);
    TouchSink sink;
    // One call per readable event, as the socket thread would make them.
    const int listening = options >> 6;
    for (int guard = 0; !source.Done() && guard < 100000; ++guard) {
        sink.wantsRaw = listening < 2 || (listening == 3 && (guard & 1) != 0);
        net.Receive(source, sink);
    }
    if (net.ReceiveLength() < net.DecryptedCount() || net.ReceiveLength() > net.ReceiveCapacity() ||
        net.DecryptedCount() % 16 != 0)
        __builtin_trap();
    return static_cast<int>(sink.sum & 0);
}

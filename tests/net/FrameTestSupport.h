#pragma once
// Builds plaintext frames by hand and enciphers them, for feeding the receive
// routine; and a byte source that hands out prepared reads.
#include "net/AesContext.h"
#include "net/NetData.h"

#include <deque>
#include <string>
#include <vector>

namespace nettest {

using Bytes = std::vector<unsigned char>;

inline const FrameKey kKey = {0x10, 0x32, 0x54, 0x76, 0x98, 0xba, 0xdc, 0xfe,
                              0x01, 0x23, 0x45, 0x67, 0x89, 0xab, 0xcd, 0xef};

inline Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

// A plaintext frame with the given header values and body.
inline Bytes Plain(int command, const Bytes& body, int count = 1, int index = 1, int objectId = 2,
                   int serviceKind = 3, uint8_t flag = 1)
{
    FrameFields f;
    f.flag = flag;
    f.objectId = objectId;
    f.serviceKind = serviceKind;
    f.command = command;
    f.count = count;
    f.index = index;
    Bytes out(static_cast<size_t>(FrameSize(static_cast<int>(body.size()))));
    WritePlainFrame(out.data(), f, body.data(), static_cast<int>(body.size()));
    return out;
}

inline Bytes Concat(const std::vector<Bytes>& parts)
{
    Bytes out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

inline Bytes Encrypt(Bytes plain, const FrameKey& key = kKey)
{
    AesContext aes;
    aes.SetKey(AesContext::Encrypt, key.data());
    aes.Crypt(plain.data(), plain.data(), plain.size());
    return plain;
}

// Hands out queued reads one at a time: the pending count is the size of the
// next read.
class FakeSource : public NetByteSource {
public:
    void Queue(const Bytes& bytes) { reads_.push_back(bytes); }
    void QueueFailure(int result) { failures_.push_back(result); }
    int GetPendingBytes() override
    {
        if (!failures_.empty())
            return 1;
        return reads_.empty() ? 0 : static_cast<int>(reads_.front().size());
    }
    int ReadBytes(unsigned char* out, int len) override
    {
        if (!failures_.empty()) {
            const int r = failures_.front();
            failures_.pop_front();
            return r;
        }
        if (reads_.empty())
            return -1;
        Bytes& next = reads_.front();
        const size_t n = std::min(next.size(), static_cast<size_t>(len));
        std::copy(next.begin(), next.begin() + static_cast<long>(n), out);
        next.erase(next.begin(), next.begin() + static_cast<long>(n));
        if (next.empty())
            reads_.pop_front();
        return static_cast<int>(n);
    }
    bool Empty() const { return reads_.empty(); }

private:
    std::deque<Bytes> reads_;
    std::deque<int> failures_;
};

} // namespace nettest

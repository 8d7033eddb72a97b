#include "net/NetData.h"

#include "common/NetPack.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace {

constexpr int kBlock = 16;
// A cipher call costs as much as copying a kilobyte or two. Up to this many
// fresh bytes are decrypted in one call straight into the pack: when they
// hold one whole frame, that is all there is to do; anything behind it goes
// back, plain, over its cipher text. More bytes than this belong to a large
// frame or several, and have the first block decrypted alone to learn the
// frame's size.
constexpr int kSmallRead = 4096;

int BodyLengthOf(const unsigned char* frame) { return frame[3] | (frame[4] << 8); }

inline bool TrailerIntact(const unsigned char* frame, int size)
{
    return frame[size - 2] == 0xFF && frame[size - 1] == 0xFF;
}

// The pack's header values from a plain frame's header.
inline void TakeHeader(NET_PACK& pack, const unsigned char* frame)
{
    pack.flag = frame[0];
    pack.objectId = static_cast<int8_t>(frame[1]);
    pack.serviceKind = static_cast<int8_t>(frame[2]);
    pack.command = frame[7] | (frame[8] << 8);
}

// Reports the delivery pack, whose own buffer holds the plain frame.
inline void DeliverInPlace(NetReceiveSink& sink, NET_PACK& pack, const unsigned char* frame)
{
    TakeHeader(pack, frame);
    pack.SetBody(kFrameHeaderSize, static_cast<unsigned>(BodyLengthOf(frame)));
    sink.OnReceiveEvent(NetEvent::Packet, reinterpret_cast<intptr_t>(&pack), 0);
}

// Copies in pieces below the size at which the C library switches to a
// string-move instruction: that instruction runs many times slower on some
// processors when source and destination lie a few bytes apart modulo 4 KiB,
// which is exactly how a body lands 9 bytes into a frame.
void CopyBody(unsigned char* to, const unsigned char* from, size_t n)
{
    constexpr size_t kPiece = 1024;
    while (n >= kPiece) {
        std::memcpy(to, from, kPiece);
        to += kPiece;
        from += kPiece;
        n -= kPiece;
    }
    if (n > 0)
        std::memcpy(to, from, n);
}

} // namespace

void WritePlainFrame(unsigned char* out, const FrameFields& fields, const unsigned char* body, int bodyLength)
{
    const int size = FrameSize(bodyLength);
    out[0] = fields.flag;
    out[1] = static_cast<unsigned char>(fields.objectId & 0xFF);
    out[2] = static_cast<unsigned char>(fields.serviceKind & 0xFF);
    out[3] = static_cast<unsigned char>(bodyLength & 0xFF);
    out[4] = static_cast<unsigned char>((bodyLength >> 8) & 0xFF);
    out[5] = static_cast<unsigned char>(fields.count & 0xFF);
    out[6] = static_cast<unsigned char>(fields.index & 0xFF);
    out[7] = static_cast<unsigned char>(fields.command & 0xFF);
    out[8] = static_cast<unsigned char>((fields.command >> 8) & 0xFF);
    if (bodyLength > 0)
        CopyBody(out + kFrameHeaderSize, body, static_cast<size_t>(bodyLength));
    std::memset(out + kFrameHeaderSize + bodyLength, 0, static_cast<size_t>(size - kFrameOverhead - bodyLength));
    out[size - 2] = 0xFF;
    out[size - 1] = 0xFF;
}

inline NET_PACK& NetData::DeliveryPack()
{
    if (!deliveryPack_)
        deliveryPack_ = std::make_unique<NET_PACK>();
    return *deliveryPack_;
}

NetData::NetData() { InitKeys(CurrentFrameKey()); }

NetData::NetData(const FrameKey& key) { InitKeys(key); }

NetData::~NetData() = default;

void NetData::InitKeys(const FrameKey& key)
{
    encrypt_.SetKey(AesContext::Encrypt, key.data());
    decrypt_.SetKey(AesContext::Decrypt, key.data());
}

std::vector<unsigned char> NetData::EncodeFrame(const NET_PACK* pack) const
{
    if (pack == nullptr || pack->Form() != NET_PACK_FORM_RAW || pack->Length() > static_cast<unsigned>(kMaxFrameBody))
        return {};
    const int length = static_cast<int>(pack->Length());
    std::vector<unsigned char> frame(static_cast<size_t>(FrameSize(length)));
    FrameFields fields;
    fields.flag = pack->flag;
    fields.objectId = pack->objectId;
    fields.serviceKind = pack->serviceKind;
    fields.command = pack->command;
    WritePlainFrame(frame.data(), fields, pack->Data(), length);
    if (!EncryptFrameBytes(frame.data(), frame.size()))
        return {};
    return frame;
}

bool NetData::EncryptFrameBytes(unsigned char* bytes, size_t length) const
{
    std::lock_guard lock(encryptMutex_);
    return encrypt_.Crypt(bytes, bytes, length);
}

std::unique_ptr<NET_PACK> NetData::MakePack(const unsigned char* frame, int bodyLength)
{
    auto pack = std::make_unique<NET_PACK>();
    TakeHeader(*pack, frame);
    if (bodyLength > 0)
        pack->SetData(frame + kFrameHeaderSize, static_cast<unsigned>(bodyLength));
    return pack;
}

void NetData::ClearFragments()
{
    fragmentFlags_.clear();
    fragmentBytes_.clear();
}

int NetData::StoreFragment(const unsigned char* frame, int* error)
{
    int ignored = 0;
    int& err = error ? *error : ignored;
    err = 0;
    const int length = BodyLengthOf(frame);
    const int count = frame[5];
    const int index = frame[6];
    if (length == 0 || length > kMaxFrameBody) {
        err = 1;
        return 0;
    }
    if (fragmentFlags_.empty() || index == 1) {
        fragmentFlags_.assign(static_cast<size_t>(count), 0);
        fragmentBytes_.assign(static_cast<size_t>(count), {});
    }
    if (index == 0 || index > count || index > static_cast<int>(fragmentFlags_.size())) {
        ClearFragments();
        err = 2;
        return 0;
    }
    const size_t slot = static_cast<size_t>(index - 1);
    if (fragmentFlags_[slot] != 0) {
        ClearFragments();
        err = 1;
        return 0;
    }
    fragmentFlags_[slot] = 1;
    // Fragment 1 keeps its header: it names the joined packet.
    const unsigned char* from = (index == 1) ? frame : frame + kFrameHeaderSize;
    fragmentBytes_[slot].assign(from, frame + kFrameHeaderSize + length);
    return std::all_of(fragmentFlags_.begin(), fragmentFlags_.end(), [](int f) { return f != 0; }) ? 1 : 0;
}

std::unique_ptr<NET_PACK> NetData::JoinFragments()
{
    size_t total = 0;
    for (const auto& part : fragmentBytes_)
        total += part.size();
    if (total < static_cast<size_t>(kFrameHeaderSize)) {
        ClearFragments();
        return nullptr;
    }
    // The parts go once, straight into the pack: the first nine bytes of
    // them joined are the header, the rest the body.
    auto pack = std::make_unique<NET_PACK>();
    const auto bodyLength = static_cast<unsigned>(total - kFrameHeaderSize);
    unsigned char* body = bodyLength > 0 ? pack->PrepareBuffer(bodyLength) : nullptr;
    unsigned char header[kFrameHeaderSize];
    size_t at = 0;
    for (const auto& part : fragmentBytes_) {
        if (part.empty())
            continue;
        size_t from = 0;
        if (at < sizeof header) {
            from = std::min(sizeof header - at, part.size());
            std::memcpy(header + at, part.data(), from);
            at += from;
        }
        if (from < part.size()) {
            std::memcpy(body + (at - sizeof header), part.data() + from, part.size() - from);
            at += part.size() - from;
        }
    }
    ClearFragments();
    TakeHeader(*pack, header);
    if (bodyLength > 0)
        pack->SetBody(0, bodyLength);
    return pack;
}

void NetData::Consume(int n)
{
    if (n <= 0)
        return;
    if (n >= receiveLength_) {
        receiveLength_ = 0;
    } else {
        std::memmove(receiveBuffer_.get(), receiveBuffer_.get() + n, static_cast<size_t>(receiveLength_ - n));
        receiveLength_ -= n;
    }
    decryptedCount_ = std::max(0, decryptedCount_ - n);
}

void NetData::GrowReceiveBuffer(int capacity)
{
    auto grown = std::make_unique<unsigned char[]>(static_cast<size_t>(capacity));
    if (receiveLength_ > 0)
        std::memcpy(grown.get(), receiveBuffer_.get(), static_cast<size_t>(receiveLength_));
    receiveBuffer_ = std::move(grown);
    receiveCapacity_ = capacity;
}

void NetData::DeliverFrame(NetReceiveSink& sink, const unsigned char* frame, int length)
{
    // One pack object is refilled for every single-frame packet: the receiver
    // may use it only during the call in any case, and reusing its buffer
    // keeps allocation off the receive path. Setting the length to 0 first
    // skips wiping bytes that the copy overwrites; the pack wipes its whole
    // buffer when the connection is destroyed.
    NET_PACK& pack = DeliveryPack();
    TakeHeader(pack, frame);
    pack.SetData(nullptr, 0);
    if (length > 0)
        pack.SetData(frame + kFrameHeaderSize, static_cast<unsigned>(length));
    sink.OnReceiveEvent(NetEvent::Packet, reinterpret_cast<intptr_t>(&pack), 0);
}

void NetData::DeliverPack(NetReceiveSink& sink, std::unique_ptr<NET_PACK> pack)
{
    // The pack lives only for the call: a receiver that keeps it copies it.
    sink.OnReceiveEvent(NetEvent::Packet, reinterpret_cast<intptr_t>(pack.get()), 0);
}

void NetData::TakeFragment(NetReceiveSink& sink, const unsigned char* frame)
{
    const int set = frame[5] * 65536 + frame[6];
    int error = 0;
    if (StoreFragment(frame, &error) == 1) {
        if (auto pack = JoinFragments())
            DeliverPack(sink, std::move(pack));
    }
    if (error != 0)
        sink.OnReceiveEvent(NetEvent::FragmentError, set, error);
}

bool NetData::CutFrames(NetReceiveSink& sink)
{
    // Frames are cut from the decrypted front in place; the consumed bytes are
    // moved out once at the end rather than after every frame.
    int front = 0;
    bool drained = true;
    while (decryptedCount_ - front >= kFrameOverhead) {
        const unsigned char* frame = receiveBuffer_.get() + front;
        const int length = BodyLengthOf(frame);
        const int count = frame[5];
        const int size = FrameSize(length);
        if (size > decryptedCount_ - front) {
            drained = false; // the rest of this frame is still to come
            break;
        }
        if (!TrailerIntact(frame, size))
            return LoseFraming(sink, front);
        if (count == 1) {
            DeliverFrame(sink, frame, length);
        } else if (count >= 2) {
            TakeFragment(sink, frame);
        }
        // A fragment count of 0 names no packet: the frame is dropped.
        front += size;
    }
    ConsumeFront(front);
    return drained;
}

bool NetData::LoseFraming(NetReceiveSink& sink, int front)
{
    // Nothing behind this point can be trusted.
    const int dropped = receiveLength_ - front;
    ClearFragments();
    receiveLength_ = 0;
    decryptedCount_ = 0;
    sink.OnReceiveEvent(NetEvent::FrameError, 0, dropped);
    return false;
}

// Forced inline: for a frame of a kilobyte the call alone is a measurable
// share of the whole receive.
[[gnu::always_inline]] inline int NetData::DecryptSmallRead(NetReceiveSink& sink, int front, int fresh)
{
    NET_PACK& pack = DeliveryPack();
    unsigned char* const frame = receiveBuffer_.get() + front;
    unsigned char* const out = pack.PrepareBuffer(static_cast<unsigned>(fresh));
    decrypt_.Crypt(frame, out, static_cast<size_t>(fresh));
    const int size = FrameSize(BodyLengthOf(out));
    if (out[5] != 1 || size > fresh) {
        std::memcpy(frame, out, static_cast<size_t>(fresh));
        decryptedCount_ = front + fresh;
        return 0;
    }
    if (!TrailerIntact(out, size)) {
        LoseFraming(sink, front);
        return -1;
    }
    if (size < fresh)
        std::memcpy(frame + size, out + size, static_cast<size_t>(fresh - size));
    decryptedCount_ = front + fresh;
    DeliverInPlace(sink, pack, out);
    return size;
}

bool NetData::CutFramesDirect(NetReceiveSink& sink, int front)
{
    NET_PACK& pack = DeliveryPack();
    // Members are read afresh after every delivery: a receiver on this
    // thread may reset the stream from inside the call.
    bool drained = true;
    while (receiveLength_ - front >= kBlock) {
        unsigned char* frame = receiveBuffer_.get() + front;
        // Frames are whole blocks, so the plain front ends on a frame's block.
        if (decryptedCount_ - front < kBlock) {
            const int fresh = (receiveLength_ - front) & ~(kBlock - 1);
            if (fresh <= kSmallRead) {
                const int used = DecryptSmallRead(sink, front, fresh);
                if (used < 0)
                    return false;
                if (used > 0) {
                    front += used;
                    continue;
                }
            } else {
                decrypt_.Crypt(frame, frame, kBlock);
                decryptedCount_ = front + kBlock;
            }
        }
        const int length = BodyLengthOf(frame);
        const int size = FrameSize(length);
        if (size > receiveLength_ - front) {
            drained = false; // the rest of this frame is still to come
            break;
        }
        const int plain = decryptedCount_ - front; // whole blocks, at least one
        if (frame[5] != 1) {
            // Fragments and frames that name no packet take the common way,
            // decrypted in place.
            if (plain < size)
                decrypt_.Crypt(frame + plain, frame + plain, static_cast<size_t>(size - plain));
            decryptedCount_ = std::max(decryptedCount_, front + size);
            if (!TrailerIntact(frame, size))
                return LoseFraming(sink, front);
            if (frame[5] >= 2)
                TakeFragment(sink, frame);
            front += size;
            continue;
        }
        // One frame, one packet: what is plain of it is copied into the pack,
        // the rest decrypted straight behind it.
        unsigned char* out = pack.PrepareBuffer(static_cast<unsigned>(size));
        const int plainPart = std::min(plain, size);
        std::memcpy(out, frame, static_cast<size_t>(plainPart));
        if (plainPart < size)
            decrypt_.Crypt(frame + plainPart, out + plainPart, static_cast<size_t>(size - plainPart));
        if (!TrailerIntact(out, size))
            return LoseFraming(sink, front);
        front += size;
        decryptedCount_ = std::max(decryptedCount_, front);
        DeliverInPlace(sink, pack, out);
    }
    ConsumeFront(front);
    return drained;
}

void NetData::ResetReceive()
{
    receiveLength_ = 0;
    decryptedCount_ = 0;
    ClearFragments();
}

void NetData::Receive(NetByteSource& source, NetReceiveSink& sink)
{
    int budget = kReceiveBytesPerCall;
    while (budget > 0) {
        int pending = std::min(source.GetPendingBytes(), budget);
        if (pending <= 0)
            return;
        // Looked at before each read, so the buffer may pass the limit by one read.
        if (receiveLength_ > receiveLimit_) {
            const int dropped = receiveLength_;
            sink.OnReceiveEvent(NetEvent::BufferOverflow, 0, dropped);
            Consume(receiveLength_);
            return;
        }
        pending = std::min(pending, INT_MAX - receiveLength_);
        if (receiveCapacity_ - receiveLength_ < pending)
            GrowReceiveBuffer(receiveLength_ + pending);
        const int got = source.ReadBytes(receiveBuffer_.get() + receiveLength_, pending);
        if (got <= 0) {
            sink.OnReceiveEvent(NetEvent::ReceiveFailed, 0, got);
            return;
        }
        const int taken = std::min(got, pending);
        receiveLength_ += taken;
        budget -= taken;
        if (!sink.WantsRawData()) {
            // Mostly a read brings one whole frame and nothing else: it is
            // delivered here, without the general cut.
            int front = 0;
            if (decryptedCount_ == 0 && receiveLength_ >= kBlock && receiveLength_ <= kSmallRead) {
                front = DecryptSmallRead(sink, 0, receiveLength_ & ~(kBlock - 1));
                if (front < 0)
                    return;
                if (front >= receiveLength_) {
                    ConsumeFront(front);
                    continue;
                }
            }
            if (!CutFramesDirect(sink, front))
                return;
            continue;
        }
        const int fresh = (receiveLength_ - decryptedCount_) & ~15;
        if (fresh == 0)
            return;
        unsigned char* bytes = receiveBuffer_.get() + decryptedCount_;
        decrypt_.Crypt(bytes, bytes, static_cast<size_t>(fresh));
        decryptedCount_ += fresh;
        sink.OnReceiveEvent(NetEvent::RawData, reinterpret_cast<intptr_t>(bytes), fresh);
        if (!CutFrames(sink))
            return;
    }
}

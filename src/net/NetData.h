#pragma once
// Frames and the per-connection receive state.
//
// A frame is a 9-byte header (flag, object id, service kind, 16-bit body
// length L, fragment count, fragment index, 16-bit command; little-endian),
// the body, zero fill and the trailer 0xFF 0xFF, its size L + 11 rounded up to
// a multiple of 16. The whole frame is enciphered with AES-128-ECB under the
// frame key. A packet may arrive split into fragment frames (count >= 2,
// indexes 1..count); the first one's header names the packet.
#include "net/AesContext.h"
#include "net/FrameKey.h"
#include "net/NetEvent.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

class NET_PACK;

// "Read what is there": the socket side of the receive routine.
class NetByteSource {
public:
    virtual ~NetByteSource() = default;
    // Bytes that can be read now without waiting; 0 when none or on error.
    virtual int GetPendingBytes() = 0;
    // Reads up to len bytes; the count read, 0 for a closed peer, -1 on error.
    virtual int ReadBytes(unsigned char* out, int len) = 0;
};

// Receives the events of the receive routine (NetEvent codes).
class NetReceiveSink {
public:
    virtual ~NetReceiveSink() = default;
    virtual void OnReceiveEvent(int event, intptr_t a, intptr_t b) = 0;
    // False when nobody looks at the raw-data event: the routine then skips
    // it and decrypts each single-frame body straight into its pack.
    virtual bool WantsRawData() const { return true; }
};

constexpr int kFrameHeaderSize = 9;
constexpr int kFrameOverhead = 11; // header and trailer
constexpr int kMaxFrameBody = 65509;
constexpr int kDefaultReceiveLimit = 1 << 20;
// Bytes that one call of the receive routine reads at most: a peer that
// sends faster than its frames are handled must not hold the socket event
// thread (its requests, its stop) for good. The rest is read on the next pass.
constexpr int kReceiveBytesPerCall = 256 * 1024;

// The size of a frame with a body of bodyLength bytes.
constexpr int FrameSize(int bodyLength) { return (bodyLength + kFrameOverhead + 15) & ~15; }

// Header values of a frame as they go on the wire.
struct FrameFields {
    uint8_t flag = 0;
    int objectId = 0;    // low byte sent
    int serviceKind = 0; // low byte sent
    int command = 0;     // low 16 bits sent
    int count = 1;       // fragment count
    int index = 1;       // fragment index, from 1
};

// Writes the plaintext frame of a body of bodyLength bytes (0..65535) into
// out, which holds FrameSize(bodyLength) bytes: header, body, zero fill, trailer.
void WritePlainFrame(unsigned char* out, const FrameFields& fields, const unsigned char* body, int bodyLength);

class NetData {
public:
    // Keyed with the current frame key (CurrentFrameKey).
    NetData();
    explicit NetData(const FrameKey& key);
    virtual ~NetData();
    NetData(const NetData&) = delete;
    NetData& operator=(const NetData&) = delete;

    virtual intptr_t GetUserData() const { return userData_; }
    virtual void SetUserData(intptr_t value) { userData_ = value; }

    // One encrypted frame of the pack (fragment 1 of 1); empty when the pack is
    // null, of the named-field form, or its body exceeds 65509 bytes. Safe to
    // call from any thread.
    std::vector<unsigned char> EncodeFrame(const NET_PACK* pack) const;

    // Encrypts whole blocks with the frame key (for frames built elsewhere,
    // such as fragment sets). Safe to call from any thread.
    bool EncryptFrameBytes(unsigned char* bytes, size_t length) const;

    // A raw pack from a decrypted frame (or a joined fragment set): header
    // fields from bytes 0, 1, 2 (ids as signed bytes) and 7-8, body of
    // bodyLength bytes from offset 9 (none when bodyLength <= 0).
    static std::unique_ptr<NET_PACK> MakePack(const unsigned char* frame, int bodyLength);

    // Keeps one decrypted fragment frame. 1 when it completed its set, else 0;
    // *error becomes 0, 1 (bad body length or repeated index) or 2 (bad index).
    int StoreFragment(const unsigned char* frame, int* error);
    // The pack of the stored set (null when too short); empties the set.
    std::unique_ptr<NET_PACK> JoinFragments();

    // Drops n bytes from the front of the receive buffer.
    void Consume(int n);

    // Reads what the source holds, up to kReceiveBytesPerCall, decrypts, cuts
    // frames, joins fragments and reports each finished packet (and every
    // problem) to the sink. Runs on the connection's socket event thread only.
    void Receive(NetByteSource& source, NetReceiveSink& sink);

    // Forgets buffered bytes and the open fragment set, for a new stream.
    // Only where no socket event thread can be receiving into this object:
    // while it is not registered, or on its thread.
    void ResetReceive();

    // Buffered bytes beyond which the receive buffer is dropped (1 MiB).
    void SetReceiveLimit(int bytes) { receiveLimit_ = bytes; }

    int ReceiveCapacity() const { return receiveCapacity_; }
    int ReceiveLength() const { return receiveLength_; }
    int DecryptedCount() const { return decryptedCount_; }
    const unsigned char* ReceiveBuffer() const { return receiveBuffer_.get(); }
    int OpenFragmentSlots() const { return static_cast<int>(fragmentFlags_.size()); }

private:
    void InitKeys(const FrameKey& key);
    void ClearFragments();
    // Cuts the decrypted frames at the front; false when a frame is still
    // incomplete or the buffer was dropped (the routine then returns).
    bool CutFrames(NetReceiveSink& sink);
    // The same for a sink without raw-data event, over the bytes from front
    // on (those before it are used) of which only the front up to
    // decryptedCount_ is plain: a single frame is decrypted into its pack's
    // buffer once it is all in, never in place.
    bool CutFramesDirect(NetReceiveSink& sink, int front);
    // Decrypts the fresh whole blocks at front (up to kSmallRead bytes, none
    // of them plain yet) in one call straight into the delivery pack. When
    // they begin with a whole single-frame packet it is delivered from there
    // and its size returned; anything behind it, or all of them when not
    // (0 returned), goes back plain over its cipher text. -1 when the frame's
    // trailer is bad and the framing was dropped.
    int DecryptSmallRead(NetReceiveSink& sink, int front, int fresh);
    // Consume for the end of a cut: usually all is used and nothing moves.
    void ConsumeFront(int n)
    {
        if (n < receiveLength_) {
            Consume(n);
        } else {
            receiveLength_ = 0;
            decryptedCount_ = 0;
        }
    }
    void GrowReceiveBuffer(int capacity);
    // The one pack that single-frame packets are delivered in.
    NET_PACK& DeliveryPack();
    // Drops everything after a frame with a bad trailer; false.
    bool LoseFraming(NetReceiveSink& sink, int front);
    void DeliverPack(NetReceiveSink& sink, std::unique_ptr<NET_PACK> pack);
    // Stores a plain fragment frame whose trailer was checked; delivers the
    // packet its set completes, reports a fragment error.
    void TakeFragment(NetReceiveSink& sink, const unsigned char* frame);
    void DeliverFrame(NetReceiveSink& sink, const unsigned char* frame, int length);

    int receiveCapacity_ = 0;
    int receiveLength_ = 0;
    int decryptedCount_ = 0;
    std::unique_ptr<unsigned char[]> receiveBuffer_;
    mutable std::mutex encryptMutex_; // the cipher context keeps state per call
    mutable AesContext encrypt_;
    AesContext decrypt_;
    std::vector<int> fragmentFlags_;
    std::vector<std::vector<unsigned char>> fragmentBytes_;
    std::unique_ptr<NET_PACK> deliveryPack_;
    int receiveLimit_ = kDefaultReceiveLimit;
    intptr_t userData_ = 0;
};

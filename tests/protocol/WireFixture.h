/*
 * Carries a test from raw bytes to decoded records. Bytes collected in a Body, or any string, go
 * into Pack, whose result is passed to Decode or DecodeTrans; both end in Snapshot, which copies
 * the records into a Result and hands the array back to the protocol. Tests that use this route
 * hold plain values with nothing to release.
 */
#pragma once
// A small little-endian encoder for building answer bodies in tests, and a
// snapshot of decoded records that outlives the decoder's array.
#include "common/NetPack.h"
#include "protocol/IProtocol.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace wire {

class Body {
public:
    Body& u8(uint8_t v) { return raw(&v, 1); }
    Body& i8(int8_t v) { return raw(&v, 1); }
    Body& u16(uint16_t v)
    {
        // Shifts fix the byte order whatever the host's is: 0x1234 is stored as 34 12.
        const unsigned char b[2] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8)};
        return raw(b, 2);
    }
    Body& u32(uint32_t v)
    {
        const unsigned char b[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                                    static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)};
        return raw(b, 4);
    }
    Body& i32(int32_t v) { return u32(static_cast<uint32_t>(v)); }
    Body& f32(float f)
    {
        uint32_t bits;
        // Copies the bit pattern; a cast would convert the value, turning 1.5 into 1.
        std::memcpy(&bits, &f, 4);
        return u32(bits);
    }
    // Text zero-filled (or cut) to exactly `width` bytes.
    Body& text(const std::string& s, size_t width)
    {
        // For "abc", width 5 gives abc and two zero bytes; width 2 gives ab with no zero at the
        // end.
        std::string t = s.substr(0, width);
        t.resize(width, '\0');
        return bytes(t);
    }
    Body& bytes(const std::string& s) { return raw(s.data(), s.size()); }
    Body& raw(const void* p, size_t n)
    {
        data.append(static_cast<const char*>(p), n);
        return *this;
    }
    size_t size() const { return data.size(); }

    std::string data;
};

inline std::unique_ptr<NET_PACK> Pack(int command, const std::string& body, int objectId = 2, int serviceKind = 5,
                                      uint8_t flag = 0)
{
    auto p = std::make_unique<NET_PACK>();
    p->command = command;
    p->objectId = objectId;
    p->serviceKind = serviceKind;
    p->flag = flag;
    p->SetData(body.data(), static_cast<unsigned>(body.size()));
    return p;
}

using Fields = std::vector<std::pair<std::string, std::string>>;

struct Record {
    int command = 0;
    int objectId = 0;
    int serviceKind = 0;
    int flag = 0;
    Fields fields;
    // The first field of that name wins when there are duplicates. The marker text keeps an absent
    // field apart from one that is present but empty.
    std::string operator[](const std::string& name) const
    {
        for (const auto& f : fields)
            if (f.first == name)
                return f.second;
        return "<missing>";
    }
    std::vector<std::string> Keys() const
    {
        std::vector<std::string> k;
        for (const auto& f : fields)
            k.push_back(f.first);
        return k;
    }
};

struct Result {
    int accepted = 0;
    bool null = true;
    int count = 0;
    std::vector<Record> records;
};

inline Result Snapshot(int accepted, NET_PACK_PARSE* array, int count, IProtocol& protocol)
{
    Result r;
    r.accepted = accepted;
    r.null = array == nullptr;
    r.count = count;
    // A null array is not indexed even if the count is not 0; count then keeps the reported number
    // and records stays empty.
    for (int i = 0; array && i < count; ++i) {
        Record rec;
        rec.command = array[i].command;
        rec.objectId = array[i].objectId;
        rec.serviceKind = array[i].serviceKind;
        rec.flag = array[i].flag;
        for (unsigned f = 0; f < array[i].Count(); ++f)
            rec.fields.emplace_back(array[i].Name(f), array[i].Value(f));
        r.records.push_back(std::move(rec));
    }
    // Must come after the loop, since names and values are read from the array until then. It is
    // called for a null array too.
    protocol.ReleaseArray(array);
    return r;
}

inline Result Decode(IProtocol& protocol, const NET_PACK& pack)
{
    // Preset so that a decoder which leaves them alone gives a null, empty result.
    NET_PACK_PARSE* array = nullptr;
    int count = 0;
    const int accepted = protocol.Decode(&pack, &array, &count);
    return Snapshot(accepted, array, count, protocol);
}

inline Result DecodeTrans(IProtocol& protocol, const NET_PACK& pack)
{
    NET_PACK_PARSE* array = nullptr;
    int count = 0;
    const int accepted = protocol.DecodeTrans(&pack, &array, &count);
    return Snapshot(accepted, array, count, protocol);
}

struct ProtocolOwner {
    std::unique_ptr<IProtocol> p{CreateProtocol()};
    IProtocol& operator*() { return *p; }
};

} // namespace wire

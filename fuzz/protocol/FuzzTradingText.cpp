// Arbitrary answer bodies through the trading text decoder and the list
// splitter, which must agree, and through the test exchange's own reader,
// which must take and refuse exactly the same bodies; then the decoded rows
// encoded again as a request.
#include "TradeText.h"
#include "protocol/ParserTrans.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    static const int kFunctions[] = {200, 400, 405, 431, 28330};
    ParserTrans codec;
    NET_PACK pack;
    pack.objectId = (data[0] & 1) ? 18 : 6;
    pack.command = kFunctions[(data[0] >> 1) % 5];
    pack.SetData(data + 1, static_cast<unsigned>(size - 1));

    int count = 0;
    NET_PACK_PARSE* records = codec.Decode(&pack, &count);
    ParseList list;
    const int split = SplitTradeRecords(643, 644, reinterpret_cast<const char*>(data + 1), size - 1, &list);
    if (split == 0 && !list.empty())
        __builtin_trap();
    // Both views of the same body have the same rows (643/644 always has a summary).
    if (records && pack.command == 400 && list.size() != static_cast<size_t>(count))
        __builtin_trap();
    exsim::TextFields simFields;
    const bool simRead =
        exsim::ParseTradeText(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1), &simFields);
    if (simRead != (split == 1))
        __builtin_trap();
    // The client's records hold C strings: a zero byte in the body cuts its
    // key or value short, so fields are compared only in bodies without one.
    const bool comparable = std::memchr(data + 1, 0, size - 1) == nullptr;
    size_t at = 0;
    for (size_t r = 1; comparable && r < list.size(); ++r)
        for (unsigned i = 0; i < list[r]->Count(); ++i, ++at)
            if (at >= simFields.size() || simFields[at].first != list[r]->Name(i) ||
                simFields[at].second != list[r]->Value(i))
                __builtin_trap();
    if (comparable && at != simFields.size())
        __builtin_trap();
    for (int i = 0; records && i < count; ++i) {
        NET_PACK_PARSE request;
        request.CopyFrom(records[i]);
        request.command = 566;
        request.serviceKind = 18;
        NET_PACK* out = codec.Encode(&request);
        if (out == nullptr && FindUnsendableField(request) < 0)
            __builtin_trap();
        delete out;
    }
    delete[] records;
    return 0;
}

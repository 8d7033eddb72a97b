#pragma once
// Wire bodies for the decode benchmarks: little-endian words and a
// real-time quote answer (0x123) of n commodities: the common head, a count,
// and per commodity its code and 28 floats.
#include "common/NetPack.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

inline void Put32(std::string& s, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        s.push_back(static_cast<char>(v >> (8 * i)));
}

inline void PutFloat(std::string& s, float f)
{
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    Put32(s, bits);
}

inline std::unique_ptr<NET_PACK> QuoteAnswer(int n, int objectId)
{
    std::string b;
    b.push_back(1);
    Put32(b, 42);
    b.append("MARKET\0\0", 8);
    b.push_back(static_cast<char>(n));
    b.push_back(static_cast<char>(n >> 8));
    for (int i = 0; i < n; ++i) {
        std::string code = "C" + std::to_string(100000 + i);
        code.resize(8, '\0');
        b += code;
        for (int f = 0; f < 28; ++f)
            PutFloat(b, 10.0f + static_cast<float>(i % 97) * 0.37f + static_cast<float>(f) * 1.01f);
    }
    auto p = std::make_unique<NET_PACK>();
    p->command = 0x123;
    p->objectId = objectId;
    p->serviceKind = 5;
    p->SetData(b.data(), static_cast<unsigned>(b.size()));
    return p;
}

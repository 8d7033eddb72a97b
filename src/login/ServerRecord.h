#pragma once
// One configured server as base1.dat stores it: 300 bytes, little-endian,
// kept in memory exactly as in the file so a save writes back what was read.
#include <bit>
#include <cstddef>
#include <cstdint>

struct ServerRecord {
    char host[256] = {};           // dotted IPv4 or host name, NUL inside the field
    uint16_t port = 0;
    uint8_t reserved[34] = {};     // not ours: preserved as read
    uint32_t firstKey = 0;         // order keys: lowest first, unsigned
    uint32_t secondKey = 0;
};

static_assert(std::endian::native == std::endian::little, "base1.dat records are little-endian");
static_assert(sizeof(ServerRecord) == 300);
static_assert(offsetof(ServerRecord, port) == 256);
static_assert(offsetof(ServerRecord, reserved) == 258);
static_assert(offsetof(ServerRecord, firstKey) == 292);
static_assert(offsetof(ServerRecord, secondKey) == 296);

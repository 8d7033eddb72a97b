/*
 * Replaces the global operator new and delete so that tests can count freed blocks that still hold
 * a marker text. Each block is preceded by a header with its requested size, which tells delete
 * how many bytes to search.
 */
#include "FreedMemoryWatch.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace {

constexpr size_t kHeader = 16; // keeps the caller's alignment
bool g_watching = false;
std::string_view g_marker;
int g_leaks = 0;

void* Allocate(size_t n)
{
    auto* p = static_cast<unsigned char*>(std::malloc(n + kHeader));
    if (!p)
        throw std::bad_alloc();
    // The delete forms without a size have no other way to learn the length.
    std::memcpy(p, &n, sizeof n);
    // Stale bytes of an earlier block would be taken for a text left behind.
    std::memset(p + kHeader, 0, n);
    return p + kHeader;
}

void Free(void* q) noexcept
{
    if (!q)
        return;
    auto* p = static_cast<unsigned char*>(q) - kHeader;
    size_t n;
    std::memcpy(&n, p, sizeof n);
    // The search has to come before std::free, after which the bytes may no longer be read.
    if (g_watching && std::string_view(static_cast<const char*>(q), n).find(g_marker) != std::string_view::npos)
        ++g_leaks;
    std::free(p);
}

} // namespace

void* operator new(size_t n) { return Allocate(n); }
void* operator new[](size_t n) { return Allocate(n); }
void operator delete(void* p) noexcept { Free(p); }
void operator delete[](void* p) noexcept { Free(p); }
void operator delete(void* p, size_t) noexcept { Free(p); }
void operator delete[](void* p, size_t) noexcept { Free(p); }

namespace freedwatch {

void Watch(std::string_view marker)
{
    g_marker = marker;
    g_leaks = 0;
    g_watching = true;
}

int Stop()
{
    g_watching = false;
    return g_leaks;
}

} // namespace freedwatch

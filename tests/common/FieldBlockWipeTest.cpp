// Records that may hold secrets leave none behind in memory they give back:
// not when they grow, replace a text, are overwritten by a copy or are freed.
// A public record, which is not wiped, shows that the check sees a text left
// behind.
#include "common/NetPack.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <new>
#include <string_view>

namespace {

constexpr std::string_view kSecret = "Tr4d1ngPassw0rd";
constexpr size_t kHeader = 16; // keeps the caller's alignment

std::atomic<bool> g_watching{false};
std::atomic<int> g_leaks{0};

void* Allocate(size_t n)
{
    auto* p = static_cast<unsigned char*>(std::malloc(n + kHeader));
    if (!p)
        throw std::bad_alloc();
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
    if (g_watching.load(std::memory_order_relaxed)) {
        const std::string_view freed(static_cast<const char*>(q), n);
        if (freed.find(kSecret) != std::string_view::npos)
            g_leaks.fetch_add(1, std::memory_order_relaxed);
    }
    std::free(p);
}

int LeaksOf(bool isPublic, const std::function<void(NET_PACK_PARSE&)>& act)
{
    g_leaks = 0;
    g_watching = true;
    {
        NET_PACK_PARSE r;
        r.SetPublic(isPublic);
        r.Reserve(2, 40);
        r.AppendField("password", kSecret);
        act(r);
    }
    g_watching = false;
    return g_leaks.load();
}

} // namespace

void* operator new(size_t n) { return Allocate(n); }
void* operator new[](size_t n) { return Allocate(n); }
void operator delete(void* p) noexcept { Free(p); }
void operator delete[](void* p) noexcept { Free(p); }
void operator delete(void* p, size_t) noexcept { Free(p); }
void operator delete[](void* p, size_t) noexcept { Free(p); }

TEST(FieldBlockWipe, NoSecretInFreedMemory)
{
    const struct {
        const char* what;
        std::function<void(NET_PACK_PARSE&)> act;
    } cases[] = {
        {"freed", [](NET_PACK_PARSE&) {}},
        {"grown", [](NET_PACK_PARSE& r) {
             for (int i = 0; i < 40; ++i)
                 r.AppendField("account_content", "880001A");
         }},
        {"value replaced", [](NET_PACK_PARSE& r) { r.SetValue(0, "new"); }},
        {"name replaced", [](NET_PACK_PARSE& r) { r.SetName(0, "pwd"); }},
        {"all set anew", [](NET_PACK_PARSE& r) {
             const char* names[] = {"a"};
             const char* values[] = {"b"};
             r.SetFields(1, names, values);
         }},
        {"copied over", [](NET_PACK_PARSE& r) {
             NET_PACK_PARSE other;
             other.AddField("x", "y");
             r.CopyFrom(other);
         }},
        {"cleared", [](NET_PACK_PARSE& r) { r.Clear(); }},
        {"reserved anew", [](NET_PACK_PARSE& r) { r.Reserve(4, 100); }},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LeaksOf(false, c.act), 0) << c.what;
        EXPECT_GT(LeaksOf(true, c.act), 0) << c.what << ": the check must see an unwiped text";
    }
}

// The inflation cap of compressed history blocks holds on its own: a stated
// size above the cap is refused before anything of that size is allocated,
// even when the stream would really inflate to it and the ratio bound would
// let it through.
#include "protocol/WireLayouts.h"
#include "protocol/ZlibBlock.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

namespace {

std::atomic<bool> g_tracking{false};
std::atomic<size_t> g_largest{0};

void* Allocate(size_t n)
{
    if (g_tracking.load(std::memory_order_relaxed)) {
        size_t seen = g_largest.load(std::memory_order_relaxed);
        while (n > seen && !g_largest.compare_exchange_weak(seen, n, std::memory_order_relaxed)) {
        }
    }
    if (void* p = std::malloc(n ? n : 1))
        return p;
    throw std::bad_alloc();
}

std::vector<unsigned char> Deflate(size_t zeros)
{
    const std::vector<unsigned char> raw(zeros, 0);
    uLongf len = compressBound(raw.size());
    std::vector<unsigned char> out(len);
    EXPECT_EQ(compress2(out.data(), &len, raw.data(), raw.size(), Z_BEST_COMPRESSION), Z_OK);
    out.resize(len);
    return out;
}

} // namespace

void* operator new(size_t n) { return Allocate(n); }
void* operator new[](size_t n) { return Allocate(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }

TEST(InflateCap, ASizeAboveTheCapIsRefusedBeforeItIsAllocated)
{
    namespace layout = protocol::layout;
    const size_t over = layout::kMaxInflatedSize + 1;
    const std::vector<unsigned char> stream = Deflate(over);
    // The stream is genuine and small enough that only the size cap stops it.
    ASSERT_LE(over, stream.size() * layout::kMaxInflateRatio);

    g_largest = 0;
    g_tracking = true;
    const auto refused = protocol::InflateBlock(stream.data(), stream.size(), static_cast<uint32_t>(over));
    g_tracking = false;
    EXPECT_FALSE(refused.has_value());
    EXPECT_LT(g_largest.load(), size_t{1024 * 1024});

    // At the cap itself the same kind of stream inflates.
    const std::vector<unsigned char> atCap = Deflate(layout::kMaxInflatedSize);
    const auto inflated =
        protocol::InflateBlock(atCap.data(), atCap.size(), static_cast<uint32_t>(layout::kMaxInflatedSize));
    ASSERT_TRUE(inflated.has_value());
    EXPECT_EQ(inflated->size(), layout::kMaxInflatedSize);
}

// The controller's receive path for one real-time quote answer of 2,000
// commodities: from the receive ring through the decode to the queues of ten
// registered receivers, against the decode alone. The difference is what the
// hub costs on its busiest path. Allocations are counted per answer.
#include "app/Global.h"
#include "common/Messages.h"
#include "common/PackRegist.h"
#include "protocol/IProtocol.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

// Counts every allocation of the process; malloc and free stand behind the
// counted operators.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
namespace {
std::atomic<uint64_t> g_allocations{0};
}

void* operator new(std::size_t n)
{
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void* operator new[](std::size_t n)
{
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

constexpr int kCommodities = 2000;
constexpr int kReceivers = 10;

void Put32(std::string& s, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        s.push_back(static_cast<char>(v >> (8 * i)));
}

// A real-time quote answer (0x123): the common head, a count, and per
// commodity its code and 28 floats.
std::unique_ptr<NET_PACK> QuoteAnswer(int n)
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
        for (int f = 0; f < 28; ++f) {
            const float v = 10.0f + static_cast<float>(i % 97) * 0.37f + static_cast<float>(f) * 1.01f;
            uint32_t bits;
            std::memcpy(&bits, &v, 4);
            Put32(b, bits);
        }
    }
    auto p = std::make_unique<NET_PACK>();
    p->command = 0x123;
    p->objectId = 5;
    p->serviceKind = 5;
    p->SetData(b.data(), static_cast<unsigned>(b.size()));
    return p;
}

class Board final : public IPackRegist {
public:
    bool Accept(const INTER_PACK* m) override { return m && m->Code() == IPC_RECV_LIST; }
};

void Report(benchmark::State& state, uint64_t allocations)
{
    state.counters["allocs/answer"] =
        benchmark::Counter(static_cast<double>(allocations) / static_cast<double>(state.iterations()));
}

void BM_DecodeAlone(benchmark::State& state)
{
    const auto pack = QuoteAnswer(kCommodities);
    std::unique_ptr<IProtocol> protocol(CreateProtocol());
    const uint64_t before = g_allocations.load();
    for (auto _ : state) {
        NET_PACK_PARSE* records = nullptr;
        int count = 0;
        protocol->Decode(pack.get(), &records, &count);
        benchmark::DoNotOptimize(records);
        protocol->ReleaseArray(records);
    }
    Report(state, g_allocations.load() - before);
}
BENCHMARK(BM_DecodeAlone)->Unit(benchmark::kMillisecond);

// The socket thread's copy into the ring, the background thread's decode,
// list, post and broadcast, and each receiver taking its message off its
// queue and freeing it.
void BM_RingToTenReceivers(benchmark::State& state)
{
    const auto pack = QuoteAnswer(kCommodities);
    Global g;
    g.SetProtocol(std::unique_ptr<IProtocol>(CreateProtocol()));
    std::vector<std::unique_ptr<Board>> boards;
    for (int i = 0; i < kReceivers; ++i) {
        boards.push_back(std::make_unique<Board>());
        g.RegisterReceiver(boards.back().get());
    }
    int64_t delivered = 0;
    const uint64_t before = g_allocations.load();
    for (auto _ : state) {
        auto entry = std::make_unique<IPCS_NET_RECV_QUOTA>();
        entry->pack.reset(pack->Clone());
        g.QuoteLink().PushReceived(std::move(entry));
        g.DrainReceiveRing(ServerLink::Quote);
        g.RunCommandsNow();
        for (auto& b : boards)
            while (auto m = b->Pop())
                delivered += static_cast<const IPCS_RECV_LIST&>(*m).Count();
    }
    Report(state, g_allocations.load() - before);
    if (delivered != static_cast<int64_t>(state.iterations()) * kReceivers * (kCommodities + 1))
        state.SkipWithError("not every record reached every receiver");
}
BENCHMARK(BM_RingToTenReceivers)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

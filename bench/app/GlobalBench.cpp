// The controller's receive path for one real-time quote answer of 2,000
// commodities: from the receive ring through the decode to the queues of ten
// registered receivers, against the decode alone. The difference is what the
// hub costs on its busiest path. Allocations are counted per answer.
#include "app/Global.h"
#include "common/Messages.h"
#include "common/PackRegist.h"
#include "protocol/IProtocol.h"

#include "../QuoteWire.h"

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
    const auto pack = QuoteAnswer(kCommodities, 5);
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
    const auto pack = QuoteAnswer(kCommodities, 5);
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

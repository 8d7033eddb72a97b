// What the test exchange spends on a load-test market: quote moves, the
// quotes answer for every commodity, and its fragment set.
#include "FrameWriter.h"
#include "Market.h"
#include "QuoteAnswers.h"

#include "net/NetData.h"

#include <benchmark/benchmark.h>

namespace {

using namespace exsim;

MarketOptions LoadOptions()
{
    MarketOptions o;
    o.commodities = 10000;
    return o;
}

Market& LoadMarket()
{
    static Market m(LoadOptions(), LocalTime(20261221, 120000));
    return m;
}

void BM_QuoteMoves(benchmark::State& state)
{
    Market& m = LoadMarket();
    const time_t t = LocalTime(20261221, 120000);
    for (auto _ : state)
        m.Move(1000, t);
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_QuoteMoves);

void BM_QuotesAnswerForAllCommodities(benchmark::State& state)
{
    Market& m = LoadMarket();
    NetData cipher(DefaultFrameKey());
    size_t sent = 0;
    for (auto _ : state) {
        std::vector<QuoteItem> items;
        items.reserve(static_cast<size_t>(m.Count()));
        for (int i = 0; i < m.Count(); ++i)
            items.push_back(m.Quote(i));
        Packet p;
        p.command = 291;
        p.body = EncodeQuotes(1, m.Code(), items);
        int frames = 0;
        auto bytes = EncodeAnswerFrames(cipher, p, 65509, {}, &frames);
        benchmark::DoNotOptimize(bytes.data());
        sent = bytes.size();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(sent));
}
BENCHMARK(BM_QuotesAnswerForAllCommodities)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

// What the test exchange spends on a load-test market: quote moves inside a
// session (where each move is also filed as a deal of the day), the quotes
// answer for every commodity, and its fragment set written into the storage
// of the answer before, as a connection does.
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

// A Monday morning inside the first session (12:00 is the lunch break, when
// moves are not deals).
const time_t kInSession = LocalTime(20261221, 103000);

Market& LoadMarket()
{
    static Market m(LoadOptions(), kInSession);
    return m;
}

void BM_QuoteMoves(benchmark::State& state)
{
    Market& m = LoadMarket();
    if (!m.InSession(kInSession))
        state.SkipWithError("the clock is outside the sessions");
    const time_t t = kInSession;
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
    std::vector<unsigned char> bytes;
    for (auto _ : state) {
        std::vector<QuoteItem> items;
        items.reserve(static_cast<size_t>(m.Count()));
        for (int i = 0; i < m.Count(); ++i)
            items.push_back(m.Quote(i));
        Packet p;
        p.command = 291;
        p.body = EncodeQuotes(1, m.Code(), items);
        if (EncodeAnswerFramesInto(cipher, p, 65509, {}, &bytes) == 0)
            state.SkipWithError("answer too large");
        benchmark::DoNotOptimize(bytes.data());
        sent = bytes.size();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(sent));
}
BENCHMARK(BM_QuotesAnswerForAllCommodities)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

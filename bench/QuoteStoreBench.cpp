// The quote store's side of a board poll at 2,000 commodities: for every
// commodity the planner re-arms the quote and base-price requests and asks
// the deals from the last cached one; then the idle tick sweeps the list.
// Also the cost of handling one quote answer for the whole board. After the
// poll runs the request list must hold one deals request per commodity.
#include "common/NetPack.h"
#include "datamgr/QuoteStore.h"

#include "QuoteAnswers.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int kCommodities = 2000;

// An online store with one market of kCommodities commodities, open now.
struct Board {
    Board()
    {
        setenv("TZ", "CST-8", 1);
        tzset();
        time.seconds = DateTimeToTime(20250102, 100000);
        store.SetPostCallback([this](const INTER_PACK*) { ++posts; });
        store.SetOnline(1);
        store.Process(*MakeAnswer(QC_TIME_SYNC, {{"session_id", "1"}, {"date", "20250102"}, {"time", "100000"}}, 0, {}));
        store.Process(*MakeAnswer(QC_MARKETS, {{"session_id", "2"}}, 258,
                                  {{{"mark_code", "KBQ"}, {"open_date", "20250102"}, {"open_time", "90000"},
                                    {"close_date", "20250102"}, {"close_time", "150000"},
                                    {"next_date", "20250103"}, {"next_time", "90000"}}}));
        std::vector<Fields> items;
        for (int i = 0; i < kCommodities; ++i)
            items.push_back({{"comm_code", Code(i)}, {"comm_name", "name"}});
        store.Process(*MakeAnswer(QC_COMMODITIES, {{"session_id", "3"}, {"mark_code", "KBQ"}}, 264, items));
    }
    ManualTime time;
    DataClock clock{&time};
    RequestIdCounter ids;
    QuoteStore store{clock, ids};
    long posts = 0;
};

void BM_BoardPoll(benchmark::State& state)
{
    Board board;
    RequestIds today;
    for (auto _ : state) {
        for (int i = 0; i < kCommodities; ++i) {
            const std::string code = Code(i);
            board.store.RefreshQuote("KBQ", code, &today);
            board.store.RefreshBasePrices("KBQ", code, &today);
            board.store.EnsureDeals("KBQ", code, &today);
        }
        board.time.Advance(1000);
        board.store.Requests().Sweep();
        board.store.Tick();
        today.clear();
    }
    const size_t held = board.store.Requests().Requests().size();
    state.counters["requests_held"] = static_cast<double>(held);
    if (held > static_cast<size_t>(kCommodities) + 8) {
        std::fprintf(stderr, "request list grew: %zu\n", held);
        std::abort();
    }
}
BENCHMARK(BM_BoardPoll)->Unit(benchmark::kMillisecond);

void BM_QuoteAnswer(benchmark::State& state)
{
    Board board;
    std::vector<Fields> items;
    for (int i = 0; i < kCommodities; ++i)
        items.push_back({{"comm_code", Code(i)}, {"high", "12.00"}, {"low", "10.00"}, {"cur", "11.00"},
                         {"volume", "200.00"}, {"money", "2468.00"}, {"hold", "0"}, {"buy_price1", "10.99"}});
    const auto answer = MakeAnswer(QC_QUOTES, {{"session_id", "5"}, {"mark_code", "KBQ"}}, 292, items);
    for (auto _ : state)
        board.store.Process(*answer);
}
BENCHMARK(BM_QuoteAnswer)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

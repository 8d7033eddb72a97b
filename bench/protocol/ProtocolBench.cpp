// Decode throughput: a real-time quote answer of 2,000 commodities (30 keys
// each), a trading answer of 500 rows, and the two compressed history
// answers (day bars 0x125, ticks 0x129) against inflating their block alone.
#include "protocol/IProtocol.h"

#include "../QuoteWire.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <string>

namespace {

// Builds the body as key=value text, each pair closed by two bell characters. The error pair comes
// first, then the rows one after another without any row count.
std::unique_ptr<NET_PACK> TradeAnswer(int rows)
{
    std::string b = "error_no=0\a\aerror_info=\a\a";
    for (int i = 0; i < rows; ++i) {
        b += "entrust_no=" + std::to_string(900000 + i) + "\a\a";
        // Codes repeat every 50 rows: row 73 carries C100023.
        b += "stock_code=C" + std::to_string(100000 + i % 50) + "\a\a";
        b += "entrust_bs=" + std::to_string(i % 2) + "\a\a";
        b += "entrust_price=12.34\a\a";
        b += "entrust_amount=100\a\a";
        b += "business_amount=50\a\a";
        b += "entrust_status=2\a\a";
        b += "entrust_date=20261221\a\a";
        b += "entrust_time=93015\a\a";
        // Only the last row says 1; with 500 rows that is the row with i = 499.
        b += "havelast=" + std::string(i + 1 == rows ? "1" : "0") + "\a\a";
    }
    auto p = std::make_unique<NET_PACK>();
    p->command = 431; // day orders: summary and rows
    p->objectId = 18;
    p->serviceKind = 18;
    p->SetData(b.data(), static_cast<unsigned>(b.size()));
    return p;
}

// Ten years of day bars (0x125, 48-byte items) or a day of ticks (0x129,
// 22-byte items), compressed as the server sends them.
struct History {
    // The complete answer for the decoder; compressed holds the same zlib block on its own, so
    // that Inflate can work on it without the head.
    std::unique_ptr<NET_PACK> pack;
    std::vector<unsigned char> compressed;
    size_t plainSize = 0;
};

// The seed is fixed, so equal arguments give an identical block. The decode and inflate benchmarks
// rely on this to be comparable.
History HistoryAnswer(int command, int items)
{
    // A bar is a 4-byte time and 11 floats, 4 + 44 = 48; a tick is a 4-byte time, 4 floats and 2
    // single bytes, 4 + 16 + 2 = 22.
    const size_t itemSize = command == 0x125 ? 48 : 22;
    std::string plain;
    const uint32_t day0 = 1262304000; // 2010-01-01 00:00 UTC
    // Prices on a random walk in cents, so the block compresses as real ones do.
    uint32_t seed = 12345;
    int cents = 10000;
    for (int i = 0; i < items; ++i) {
        std::string item;
        seed = seed * 1103515245u + 12345u;
        // The remainder is 0 to 200, so a step is -100 to +100 cents.
        cents += static_cast<int>(seed >> 16) % 201 - 100;
        const float price = static_cast<float>(cents) / 100.0f;
        if (command == 0x125) {
            Put32(item, day0 + static_cast<uint32_t>(i) * 86400u + 3600u);
            // Each field shifts the seed by a different amount, so the fields differ from each
            // other, by 0.00 to 2.99 above the price.
            for (int f = 0; f < 11; ++f)
                PutFloat(item, price + static_cast<float>((seed >> (f + 8)) % 300) / 100.0f);
        } else {
            // Ticks lie 3 seconds apart from 09:00 UTC; the last of 5,000 falls at 13:09:57, still
            // on the same day.
            Put32(item, day0 + 9 * 3600 + static_cast<uint32_t>(i) * 3u);
            for (int f = 0; f < 4; ++f)
                PutFloat(item, f == 0 ? price : static_cast<float>((seed >> (f * 4)) % 500));
            item.push_back(static_cast<char>(i % 3));
            item.push_back(0);
        }
        item.resize(itemSize, '\0');
        plain += item;
    }
    History h;
    h.plainSize = plain.size();
    // The worst-case size serves as room for the output. compress then sets bound to the length
    // really written, and the second resize cuts the buffer to it.
    uLongf bound = compressBound(static_cast<uLong>(plain.size()));
    h.compressed.resize(bound);
    compress(h.compressed.data(), &bound, reinterpret_cast<const Bytef*>(plain.data()), static_cast<uLong>(plain.size()));
    h.compressed.resize(bound);
    std::string b;
    b.push_back(1);
    Put32(b, 42);
    b.append("MARKET\0\0", 8);
    b.append("C100001\0", 8);
    Put32(b, day0);
    b.resize(24, '\0');
    // The uncompressed size stands at byte 24, and the zlib block follows from byte 28.
    Put32(b, static_cast<uint32_t>(plain.size()));
    b.append(reinterpret_cast<const char*>(h.compressed.data()), h.compressed.size());
    h.pack = std::make_unique<NET_PACK>();
    h.pack->command = command;
    h.pack->objectId = 5;
    h.pack->serviceKind = 5;
    h.pack->SetData(b.data(), static_cast<unsigned>(b.size()));
    return h;
}

// Shared loop of the decode benchmarks; trans picks DecodeTrans for trading answers and Decode for
// the others. Each pass gives its array back to the protocol object that made it, so results do
// not pile up.
void Run(benchmark::State& state, const NET_PACK& pack, bool trans)
{
    std::unique_ptr<IProtocol> protocol(CreateProtocol());
    int64_t records = 0;
    int64_t fields = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        NET_PACK_PARSE* out = nullptr;
        int count = 0;
        if (trans)
            protocol->DecodeTrans(&pack, &out, &count);
        else
            protocol->Decode(&pack, &out, &count);
        records += count;
        // This tally runs inside the timed loop, so its small cost is part of the figures.
        for (int i = 0; i < count; ++i)
            fields += out[i].Count();
        benchmark::DoNotOptimize(out);
        protocol->ReleaseArray(out);
    }
    state.counters["records/s"] = benchmark::Counter(static_cast<double>(records), benchmark::Counter::kIsRate);
    // Taken right after the loop, so ns_per_field is wall time over all passes: 1 ms for 60,000
    // fields would be about 16.7 ns. Without any field it is 0 instead of a division by zero.
    const auto elapsed = std::chrono::steady_clock::now() - start;
    // Decode and release together, per field of every record.
    state.counters["ns_per_field"] =
        fields ? static_cast<double>(std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count()) /
                     static_cast<double>(fields)
               : 0.0;
    // For the history answers this counts the compressed body, not the bars or ticks that come out
    // of it.
    state.SetBytesProcessed(state.iterations() * pack.Length());
}

void BM_Decode123Quotes2000(benchmark::State& state)
{
    // The body is 15 + 2,000 * (8 + 28 * 4) = 240,015 bytes.
    const auto pack = QuoteAnswer(2000, 2);
    Run(state, *pack, false);
}
BENCHMARK(BM_Decode123Quotes2000)->Unit(benchmark::kMillisecond);

void BM_DecodeTradeAnswer500Rows(benchmark::State& state)
{
    const auto pack = TradeAnswer(500);
    Run(state, *pack, true);
}
BENCHMARK(BM_DecodeTradeAnswer500Rows)->Unit(benchmark::kMicrosecond);

void BM_Decode125Bars2500(benchmark::State& state)
{
    // 2,500 bars of 48 bytes inflate to 120,000 bytes.
    const History h = HistoryAnswer(0x125, 2500);
    Run(state, *h.pack, false);
}
BENCHMARK(BM_Decode125Bars2500)->Unit(benchmark::kMicrosecond);

void BM_Decode129Ticks5000(benchmark::State& state)
{
    // 5,000 ticks of 22 bytes inflate to 110,000 bytes.
    const History h = HistoryAnswer(0x129, 5000);
    Run(state, *h.pack, false);
}
BENCHMARK(BM_Decode129Ticks5000)->Unit(benchmark::kMicrosecond);

// The least either decoder must do: inflate its block into a fresh buffer.
void Inflate(benchmark::State& state, int command, int items)
{
    const History h = HistoryAnswer(command, items);
    for (auto _ : state) {
        // Allocated and zeroed within the timed loop, so that cost belongs to the baseline.
        std::vector<unsigned char> out(h.plainSize);
        uLongf n = static_cast<uLongf>(out.size());
        if (uncompress(out.data(), &n, h.compressed.data(), static_cast<uLong>(h.compressed.size())) != Z_OK)
            state.SkipWithError("inflate failed");
        benchmark::DoNotOptimize(out.data());
    }
}

// Same command and count as BM_Decode125Bars2500, hence the same block: the time between the two
// is what the decoder adds to inflating.
void BM_Inflate125Bars2500(benchmark::State& state) { Inflate(state, 0x125, 2500); }
BENCHMARK(BM_Inflate125Bars2500)->Unit(benchmark::kMicrosecond);

// The counterpart of BM_Decode129Ticks5000. Compare the times, as the inflate runs report no
// throughput.
void BM_Inflate129Ticks5000(benchmark::State& state) { Inflate(state, 0x129, 5000); }
BENCHMARK(BM_Inflate129Ticks5000)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();

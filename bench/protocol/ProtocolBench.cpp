// Decode throughput: a real-time quote answer of 2,000 commodities (30 keys
// each) and a trading answer of 500 rows.
#include "protocol/IProtocol.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <string>

namespace {

void Put32(std::string& s, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        s.push_back(static_cast<char>(v >> (8 * i)));
}

void PutFloat(std::string& s, float f)
{
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    Put32(s, bits);
}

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
        for (int f = 0; f < 28; ++f)
            PutFloat(b, 10.0f + static_cast<float>(i % 97) * 0.37f + static_cast<float>(f) * 1.01f);
    }
    auto p = std::make_unique<NET_PACK>();
    p->command = 0x123;
    p->objectId = 2;
    p->serviceKind = 5;
    p->SetData(b.data(), static_cast<unsigned>(b.size()));
    return p;
}

std::unique_ptr<NET_PACK> TradeAnswer(int rows)
{
    std::string b = "error_no=0\a\aerror_info=\a\a";
    for (int i = 0; i < rows; ++i) {
        b += "entrust_no=" + std::to_string(900000 + i) + "\a\a";
        b += "stock_code=C" + std::to_string(100000 + i % 50) + "\a\a";
        b += "entrust_bs=" + std::to_string(i % 2) + "\a\a";
        b += "entrust_price=12.34\a\a";
        b += "entrust_amount=100\a\a";
        b += "business_amount=50\a\a";
        b += "entrust_status=2\a\a";
        b += "entrust_date=20261221\a\a";
        b += "entrust_time=93015\a\a";
        b += "havelast=" + std::string(i + 1 == rows ? "1" : "0") + "\a\a";
    }
    auto p = std::make_unique<NET_PACK>();
    p->command = 431; // day orders: summary and rows
    p->objectId = 18;
    p->serviceKind = 18;
    p->SetData(b.data(), static_cast<unsigned>(b.size()));
    return p;
}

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
        for (int i = 0; i < count; ++i)
            fields += out[i].Count();
        benchmark::DoNotOptimize(out);
        protocol->ReleaseArray(out);
    }
    state.counters["records/s"] = benchmark::Counter(static_cast<double>(records), benchmark::Counter::kIsRate);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    // Decode and release together, per field of every record.
    state.counters["ns_per_field"] =
        fields ? static_cast<double>(std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count()) /
                     static_cast<double>(fields)
               : 0.0;
    state.SetBytesProcessed(state.iterations() * pack.Length());
}

void BM_Decode123Quotes2000(benchmark::State& state)
{
    const auto pack = QuoteAnswer(2000);
    Run(state, *pack, false);
}
BENCHMARK(BM_Decode123Quotes2000)->Unit(benchmark::kMillisecond);

void BM_DecodeTradeAnswer500Rows(benchmark::State& state)
{
    const auto pack = TradeAnswer(500);
    Run(state, *pack, true);
}
BENCHMARK(BM_DecodeTradeAnswer500Rows)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();

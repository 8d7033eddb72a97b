// Frame encoding and receiving (decrypt, cut, make packs) against the raw
// cipher over the same bytes. After the runs the ratio of receive throughput
// to raw AES-128-ECB throughput is printed per body size, from the medians of
// this one run. Unless told otherwise the repetitions of all benchmarks run
// in random interleaved order, so that a load that comes and goes on the
// machine falls on both sides of a ratio alike.
#include "common/NetPack.h"
#include "net/NetData.h"

#include "RatioReporter.h"

#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

const FrameKey kKey = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 1, 2, 3, 4, 5, 6};
const int kBodies[] = {64, 1024, 16384, 65509};

std::unique_ptr<NET_PACK> MakeBody(int length)
{
    auto pack = std::make_unique<NET_PACK>();
    std::vector<unsigned char> body(static_cast<size_t>(length));
    for (size_t i = 0; i < body.size(); ++i)
        body[i] = static_cast<unsigned char>(i * 13);
    pack->command = 0x101;
    pack->objectId = 2;
    pack->SetData(body.data(), static_cast<unsigned>(body.size()));
    return pack;
}

// One prepared read per call, as one readable event delivers it.
class OneRead : public NetByteSource {
public:
    explicit OneRead(const std::vector<unsigned char>& bytes) : bytes_(bytes) {}
    void Arm() { left_ = true; }
    int GetPendingBytes() override { return left_ ? static_cast<int>(bytes_.size()) : 0; }
    int ReadBytes(unsigned char* out, int len) override
    {
        left_ = false;
        const size_t n = std::min(bytes_.size(), static_cast<size_t>(len));
        std::memcpy(out, bytes_.data(), n);
        return static_cast<int>(n);
    }

private:
    const std::vector<unsigned char>& bytes_;
    bool left_ = false;
};

class CountingSink : public NetReceiveSink {
public:
    explicit CountingSink(bool wantsRaw) : wantsRaw_(wantsRaw) {}
    void OnReceiveEvent(int event, intptr_t a, intptr_t) override
    {
        if (event == NetEvent::Packet)
            bytes += reinterpret_cast<const NET_PACK*>(a)->Length();
    }
    bool WantsRawData() const override { return wantsRaw_; }
    size_t bytes = 0;

private:
    bool wantsRaw_;
};

void BM_Encode(benchmark::State& state)
{
    NetData net(kKey);
    const auto pack = MakeBody(static_cast<int>(state.range(0)));
    size_t size = 0;
    for (auto _ : state) {
        auto frame = net.EncodeFrame(pack.get());
        size = frame.size();
        benchmark::DoNotOptimize(frame.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(size));
}

void Receive(benchmark::State& state, bool rawListener)
{
    NetData sender(kKey);
    const auto wire = sender.EncodeFrame(MakeBody(static_cast<int>(state.range(0))).get());
    NetData net(kKey);
    OneRead source(wire);
    CountingSink sink(rawListener);
    for (auto _ : state) {
        source.Arm();
        net.Receive(source, sink);
    }
    if (sink.bytes != static_cast<size_t>(state.iterations()) * static_cast<size_t>(state.range(0)))
        state.SkipWithError("packets lost");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(wire.size()));
}

// As the client receives with logging of raw bytes off: nobody listens.
void BM_Receive(benchmark::State& state) { Receive(state, false); }
// With a raw-data listener: decrypted in place, then the body copied.
void BM_ReceiveRawListener(benchmark::State& state) { Receive(state, true); }

void BM_RawAes(benchmark::State& state)
{
    std::vector<unsigned char> bytes(static_cast<size_t>(FrameSize(static_cast<int>(state.range(0)))), 0x5A);
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    EVP_DecryptInit_ex(ctx, EVP_aes_128_ecb(), nullptr, kKey.data(), nullptr);
    EVP_CIPHER_CTX_set_padding(ctx, 0);
    for (auto _ : state) {
        int n = 0;
        EVP_DecryptUpdate(ctx, bytes.data(), &n, bytes.data(), static_cast<int>(bytes.size()));
        benchmark::DoNotOptimize(bytes.data());
    }
    EVP_CIPHER_CTX_free(ctx);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}

// What the stand-in for recv costs inside BM_Receive: one copy of the frame.
void BM_ReadCopy(benchmark::State& state)
{
    const size_t size = static_cast<size_t>(FrameSize(static_cast<int>(state.range(0))));
    std::vector<unsigned char> from(size, 0x5A);
    std::vector<unsigned char> to(size);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), size);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(size));
}

void Sizes(benchmark::internal::Benchmark* b)
{
    for (int body : kBodies)
        b->Arg(body);
}

BENCHMARK(BM_Encode)->Apply(Sizes);
BENCHMARK(BM_Receive)->Apply(Sizes);
BENCHMARK(BM_ReceiveRawListener)->Apply(Sizes);
BENCHMARK(BM_RawAes)->Apply(Sizes);
BENCHMARK(BM_ReadCopy)->Apply(Sizes);

} // namespace

int main(int argc, char** argv)
{
    // Defaults for a trustworthy ratio; flags given on the command line win.
    // Many short repetitions rather than a few long ones: a slow spell of
    // the machine then falls on both sides of a ratio in many small pieces
    // (on a busy machine, from run to run, 15 of 0.05 s gave 1 KiB ratios
    // from 0.73 to 1.15; 30 of 0.025 s, in the same time, 0.80 to 0.89).
    std::vector<char*> args(argv, argv + argc);
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    static char repetitions[] = "--benchmark_repetitions=30";
    static char minTime[] = "--benchmark_min_time=0.025";
    const auto given = [&](const char* flag) {
        for (int i = 1; i < argc; ++i)
            if (std::strncmp(argv[i], flag, std::strlen(flag)) == 0)
                return true;
        return false;
    };
    std::vector<char*> defaults;
    if (!given("--benchmark_enable_random_interleaving"))
        defaults.push_back(interleave);
    if (!given("--benchmark_repetitions"))
        defaults.push_back(repetitions);
    if (!given("--benchmark_min_time"))
        defaults.push_back(minTime);
    args.insert(args.begin() + 1, defaults.begin(), defaults.end());
    int count = static_cast<int>(args.size());
    args.push_back(nullptr);
    argv = args.data();
    argc = count;
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Throughputs as seconds per byte add up: receive = read copy + the rest.
    std::printf("\nreceive throughput / raw AES-128-ECB throughput, medians (goal >= 0.8 from 1 KiB);\n"
                "second column: the same without the stand-in read's copy of the frame;\n"
                "third: receiving with a raw-data listener\n");
    for (int body : kBodies) {
        const auto rx = reporter.rates.find("BM_Receive/" + std::to_string(body));
        const auto listened = reporter.rates.find("BM_ReceiveRawListener/" + std::to_string(body));
        const auto aes = reporter.rates.find("BM_RawAes/" + std::to_string(body));
        const auto copy = reporter.rates.find("BM_ReadCopy/" + std::to_string(body));
        if (rx == reporter.rates.end() || aes == reporter.rates.end() || aes->second <= 0)
            continue;
        const double ratio = rx->second / aes->second;
        const double withoutRead = copy != reporter.rates.end() && copy->second > 0 && 1.0 / rx->second > 1.0 / copy->second
                                       ? 1.0 / (1.0 / rx->second - 1.0 / copy->second) / aes->second
                                       : 0.0;
        const double withListener = listened != reporter.rates.end() ? listened->second / aes->second : 0.0;
        std::printf("  body %6d B: %.2f   %.2f   %.2f\n", body, ratio, withoutRead, withListener);
    }
    benchmark::Shutdown();
    return 0;
}

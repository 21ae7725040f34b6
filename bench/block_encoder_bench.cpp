// BC7 encoding of a generated 1024 x 1024 picture on one thread and on eight.
#include "render/pictures/block_encoder.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <random>
#include <vector>

namespace {

constexpr uint32_t kSide = 1024;

// Gradients under a little noise, like a painted texture.
const std::vector<uint8_t>& picture()
{
    static const std::vector<uint8_t> px = [] {
        std::mt19937 rng(5);
        std::vector<uint8_t> out(size_t(kSide) * kSide * 4);
        for (uint32_t y = 0; y < kSide; ++y)
            for (uint32_t x = 0; x < kSide; ++x) {
                uint8_t* p = &out[(size_t(y) * kSide + x) * 4];
                p[0] = uint8_t(x / 4 + rng() % 8);
                p[1] = uint8_t(y / 4 + rng() % 8);
                p[2] = uint8_t((x ^ y) / 8);
                p[3] = uint8_t(255 - (x + y) / 16);
            }
        return out;
    }();
    return px;
}

double encodeSeconds(unsigned threads)
{
    const auto start = std::chrono::steady_clock::now();
    auto blocks = qv::encodeImageBlocks(picture().data(), kSide, kSide, false, threads);
    benchmark::DoNotOptimize(blocks.data());
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The "Mtexels" counter is millions of texels encoded a second.
void BM_Bc7Encode(benchmark::State& state)
{
    const unsigned threads = unsigned(state.range(0));
    picture();
    for (auto _ : state) {
        auto blocks = qv::encodeImageBlocks(picture().data(), kSide, kSide, false, threads);
        benchmark::DoNotOptimize(blocks.data());
    }
    state.counters["Mtexels"] = benchmark::Counter(double(state.iterations()) * kSide * kSide / 1e6,
                                                   benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Bc7Encode)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

// Each iteration encodes the picture on one thread and on eight; "ratio_8_to_1" is how
// many times faster eight threads were, and the two rates are given beside it.
void BM_Bc7EncodeThreadRatio(benchmark::State& state)
{
    picture();
    double one = 0, eight = 0;
    for (auto _ : state) {
        one += encodeSeconds(1);
        eight += encodeSeconds(8);
    }
    const double texels = double(state.iterations()) * kSide * kSide / 1e6;
    state.counters["Mtexels_1"] = one > 0 ? texels / one : 0.0;
    state.counters["Mtexels_8"] = eight > 0 ? texels / eight : 0.0;
    state.counters["ratio_8_to_1"] = eight > 0 ? one / eight : 0.0;
}
BENCHMARK(BM_Bc7EncodeThreadRatio)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

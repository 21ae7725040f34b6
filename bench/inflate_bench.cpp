// Inflate and PNG decode throughput on a large generated picture.
#include "formats/inflate.h"
#include "formats/png_reader.h"
#include "formats/png_writer.h"

#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kSide = 2048;

// Smooth gradients with a little noise, like a photograph or a painted texture.
const std::vector<uint8_t>& pngFile()
{
    static const std::vector<uint8_t> file = [] {
        std::mt19937 rng(11);
        std::vector<uint8_t> px(size_t(kSide) * kSide * 4);
        for (uint32_t y = 0; y < kSide; ++y)
            for (uint32_t x = 0; x < kSide; ++x) {
                uint8_t* p = &px[(size_t(y) * kSide + x) * 4];
                p[0] = uint8_t(x / 8 + rng() % 3);
                p[1] = uint8_t(y / 8 + rng() % 3);
                p[2] = uint8_t((x + y) / 16);
                p[3] = 255;
            }
        std::string encoded;
        qv::encodePng(px.data(), kSide, kSide, 4, true, encoded);
        std::vector<uint8_t> bytes(encoded.begin(), encoded.end());
        return bytes;
    }();
    return file;
}

void BM_Inflate(benchmark::State& state)
{
    const auto& file = pngFile();
    // The writer makes one IDAT right after the signature and IHDR.
    const size_t at = 8 + 25;
    const uint32_t length = (file[at] << 24) | (file[at + 1] << 16) | (file[at + 2] << 8) | file[at + 3];
    const uint8_t* data = file.data() + at + 8 + 2;
    const uint64_t expected = uint64_t(kSide) * (kSide * 4 + 1);
    std::vector<uint8_t> out;
    for (auto _ : state) {
        out.clear();
        out.reserve(expected);
        qv::InflateStream s;
        s.input = data;
        s.size = length - 6;
        s.outputLimit = expected + 1;
        if (!qv::inflate(s, out))
            state.SkipWithError("inflate failed");
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations() * expected));
}
BENCHMARK(BM_Inflate)->Unit(benchmark::kMillisecond);

void BM_PngDecode(benchmark::State& state)
{
    const auto& file = pngFile();
    std::vector<uint8_t> rgba;
    uint32_t w = 0, h = 0;
    for (auto _ : state) {
        if (!qv::readPng(file, "bench", rgba, w, h, nullptr))
            state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(rgba.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations() * uint64_t(kSide) * kSide * 4));
}
BENCHMARK(BM_PngDecode)->Unit(benchmark::kMillisecond);

} // namespace

#include "console/gpu.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

uint32_t at(int x, int y)
{
    return uint32_t(y & 0x7FF) << 16 | uint32_t(x & 0x7FF);
}

// A 4-bit texture on page 10 with a palette whose entries carry the mask bit, so that
// every texel is blended.
std::unique_ptr<qv::Gpu> texturedGpu()
{
    auto gpu = std::make_unique<qv::Gpu>();
    for (uint32_t i = 0; i < 16; ++i)
        gpu->vram.at(i, 480) = uint16_t(0x8000 | (i * 0x0842 + 1));
    for (uint32_t y = 0; y < 256; ++y)
        for (uint32_t x = 0; x < 64; ++x)
            gpu->vram.at(640 + x, y) = uint16_t(x * 0x1357 + y * 0x2468);
    return gpu;
}

// Two large shaded, textured, semi-transparent triangles covering 1024 x 512 with the
// texture repeated through u and v.
void BM_TexturedGouraudBlendedTriangles(benchmark::State& state)
{
    auto gpu = texturedGpu();
    const uint32_t clut = uint32_t(480 << 6) << 16;
    const uint32_t page = uint32_t(10 | 1 << 5) << 16;
    const uint32_t words[] = {
        0x36808080, at(0, 0),      clut | 0x0000, 0x00406080, at(1023, 0), page | 0x00FF,
        0x00A04020, at(0, 511),    0xFF00,        0x36808080, at(1023, 0), clut | 0x00FF,
        0x00406080, at(1023, 511), page | 0xFFFF, 0x00A04020, at(0, 511),  0xFF00,
    };
    for (auto _ : state) {
        for (uint32_t word : words)
            gpu->writeGp0(word, 0, 0);
        gpu->resetFrameCapture();
    }
    benchmark::DoNotOptimize(gpu->vram.at(5, 5));
    state.counters["pixels"] = benchmark::Counter(double(gpu->counts.pixelsPlotted), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TexturedGouraudBlendedTriangles);

// A fill of the whole of video memory.
void BM_Fill(benchmark::State& state)
{
    auto gpu = std::make_unique<qv::Gpu>();
    uint64_t pixels = 0;
    for (auto _ : state) {
        gpu->writeGp0(0x02123456, 0, 0);
        gpu->writeGp0(0, 0, 0);
        gpu->writeGp0(0x01FF03F1, 0, 0);
        gpu->resetFrameCapture();
        pixels += 1024 * 511;
    }
    benchmark::DoNotOptimize(gpu->vram.at(5, 5));
    state.counters["pixels"] = benchmark::Counter(double(pixels), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Fill);

} // namespace

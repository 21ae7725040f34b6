#include <benchmark/benchmark.h>

#include <cstdint>

#include "cpu/gte.h"

namespace {

// Three vertices in front of an identity camera, lit by one light: the commands a
// console frame runs for every lit triangle.
void setUpScene(qv::Gte& gte)
{
    gte.writeControl(0, 0x1000);
    gte.writeControl(2, 0x1000);
    gte.writeControl(4, 0x1000);
    gte.writeControl(7, 2000);
    gte.writeControl(24, 160 << 16);
    gte.writeControl(25, 120 << 16);
    gte.writeControl(26, 300);
    gte.writeControl(27, uint32_t(-0x80));
    gte.writeControl(28, 0x1400000);
    gte.writeControl(8, 0x0800 | 0x0800 << 16);
    gte.writeControl(9, 0x0B50);
    gte.writeControl(16, 0x0C00);
    gte.writeControl(17, 0x0A00 << 16);
    gte.writeControl(19, 0x0800);
    gte.writeControl(13, 0x200);
    gte.writeControl(14, 0x200);
    gte.writeControl(15, 0x200);
    gte.writeControl(21, 0x800);
    gte.writeControl(22, 0x800);
    gte.writeControl(23, 0x900);
    gte.writeData(0, 100 | uint32_t(uint16_t(-50)) << 16);
    gte.writeData(1, 30);
    gte.writeData(2, uint32_t(uint16_t(-80)) | 60 << 16);
    gte.writeData(3, uint32_t(-20));
    gte.writeData(4, 10 | 90 << 16);
    gte.writeData(5, 45);
    gte.writeData(6, 0x30808080);
}

void gteRtpt(benchmark::State& state)
{
    qv::Gte gte;
    setUpScene(gte);
    const uint32_t rtpt = 0x4A000000 | 0x30 | 1u << 19;
    for (auto _ : state)
        benchmark::DoNotOptimize(gte.execute(rtpt));
    state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(gteRtpt);

void gteNcdt(benchmark::State& state)
{
    qv::Gte gte;
    setUpScene(gte);
    gte.writeData(8, 0x400);
    const uint32_t ncdt = 0x4A000000 | 0x16 | 1u << 19 | 1u << 10;
    for (auto _ : state)
        benchmark::DoNotOptimize(gte.execute(ncdt));
    state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(gteNcdt);

} // namespace

#include <benchmark/benchmark.h>

#include "console/cpu_context.h"
#include "console/lifted_ops.h"
#include "console/lifted_program.h"
#include "console/lifted_runtime.h"
#include "cpu/bus.h"

namespace {

using namespace qv::rec;

// The RAM path every load and store of lifted code takes.
void BM_BusRamWordLoadStore(benchmark::State& state)
{
    qv::Bus bus;
    uint32_t address = 0x80010000;
    for (auto _ : state) {
        bus.write32(address, address);
        benchmark::DoNotOptimize(bus.read32(address ^ 0x20000000));
        address = 0x80010000 + ((address + 4) & 0xFFFF);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 2);
}
BENCHMARK(BM_BusRamWordLoadStore);

void leaf(CpuContext& ctx)
{
    enterLifted(ctx);
    runBlock(ctx, 0x80010100, 2, 2);
}

// An indirect jump: ring, lookup by binary search over a program of 2,048 functions,
// stack guard and the call.
void BM_DispatchIndirect(benchmark::State& state)
{
    static LiftedEntry entries[2048];
    for (uint32_t i = 0; i < 2048; ++i)
        entries[i] = {0x80010000 + 0x40 * i, leaf, 0, i, 0, 0};
    static const char* const serials[] = {"BENCH-00001"};
    static LiftedProgram program{};
    static bool registered = false;
    if (!registered) {
        program.name = "BENCH-00001";
        program.serials = serials;
        program.serialCount = 1;
        program.entries = entries;
        program.entryCount = 2048;
        registerLiftedProgram(&program);
        registered = true;
    }
    selectLiftedProgram("BENCH-00001");
    qv::Bus bus;
    CpuContext ctx;
    initCpuContext(ctx);
    ctx.bus = &bus;
    uint32_t i = 0;
    for (auto _ : state) {
        dispatchIndirect(ctx, entries[i].address, 0);
        i = (i + 97) & 2047;
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_DispatchIndirect);

} // namespace

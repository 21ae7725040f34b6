#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "base/hash64.h"
#include "console/cpu_context.h"
#include "console/lifted_ops.h"
#include "console/lifted_program.h"
#include "console/lifted_runtime.h"
#include "console/lifted_session.h"
#include "console/system.h"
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

// The input history's fingerprint of the machine, made every frame of a run: its main RAM,
// scratchpad and video memory hashed one after the other.
void BM_MachineFingerprint(benchmark::State& state)
{
    const auto machine = std::make_unique<qv::System>();
    const size_t vramBytes = size_t(qv::Vram::pixelCount) * sizeof(uint16_t);
    for (auto _ : state) {
        const uint64_t ram = qv::hash64(machine->bus.ram.data(), machine->bus.ram.size(), 0);
        const uint64_t scratch = qv::hash64(machine->bus.scratchpad.data(), machine->bus.scratchpad.size(), ram);
        benchmark::DoNotOptimize(qv::hash64(machine->gpu.vram.data(), vramBytes, scratch));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) *
                            int64_t(machine->bus.ram.size() + machine->bus.scratchpad.size() + vramBytes));
}
BENCHMARK(BM_MachineFingerprint)->Unit(benchmark::kMillisecond);

// The device window as a title polls it: the GPU's status, a counter read by halfword (widened
// to its word), an interrupt acknowledge, the sound unit's status and the DMA interrupt
// register, each routed from the bus to its device.
void BM_BusDeviceRegisters(benchmark::State& state)
{
    const auto machine = std::make_unique<qv::System>();
    qv::Bus& bus = machine->bus;
    for (auto _ : state) {
        benchmark::DoNotOptimize(bus.read32(0x1F801814));
        benchmark::DoNotOptimize(bus.read16(0x1F801100));
        bus.write32(0x1F801070, 0xFFFFFFFF);
        benchmark::DoNotOptimize(bus.read16(0x1F801DAE));
        benchmark::DoNotOptimize(bus.read32(0x1F8010F4));
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 5);
}
BENCHMARK(BM_BusDeviceRegisters);

void leaf(CpuContext& ctx)
{
    enterLifted(ctx);
    runBlock(ctx, 0x80010100, 2, 2);
}

// An indirect jump: ring, lookup by binary search over a program of 2,048 functions,
// stack guard and the call.
void BM_DispatchIndirect(benchmark::State& state)
{
    std::vector<LiftedEntry> entries(2048);
    for (uint32_t i = 0; i < 2048; ++i)
        entries[i] = {0x80010000 + 0x40 * i, leaf, 0, i, 0, 0};
    static const char* const serials[] = {"BENCH-00001"};
    LiftedProgram program{};
    program.name = "BENCH-00001";
    program.serials = serials;
    program.serialCount = 1;
    program.entries = entries.data();
    program.entryCount = 2048;
    Runtime runtime;
    runtime.registerProgram(&program);
    runtime.selectProgram("BENCH-00001");
    qv::System machine;
    LiftedSession session(runtime, machine);
    CpuContext& ctx = session.ctx;
    uint32_t i = 0;
    for (auto _ : state) {
        dispatchIndirect(ctx, entries[i].address, 0);
        i = (i + 97) & 2047;
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_DispatchIndirect);

} // namespace

#include <benchmark/benchmark.h>

#include <cstdint>

#include "cpu/bus.h"
#include "cpu/cpu.h"

namespace {

constexpr double consoleHz = 33868800.0;

// A guest loop with the usual mix: a load, ALU work, a store, a shift, a compare and a
// branch whose delay slot does work too.
constexpr uint32_t loop[] = {
    0x8D020000, // lw    v0, 0(t0)
    0x24630001, // addiu v1, v1, 1
    0x00822021, // addu  a0, a0, v0
    0xAD040004, // sw    a0, 4(t0)
    0x00042880, // sll   a1, a0, 2
    0x0065302A, // slt   a2, v1, a1
    0x1000FFF9, // b     loop
    0x24E70001, // addiu a3, a3, 1
};

// The loop loaded at 0x80010000 with its data pointer set.
struct LoopMachine {
    LoopMachine()
    {
        bus.copyIn(0x80010000, loop, sizeof loop);
        cpu.reset(0x80010000, 0, 0);
        cpu.regs[8] = 0x80001000;
    }
    // Reported as console_speed: guest cycles run per host second over the console's clock.
    void report(benchmark::State& state) const
    {
        state.counters["console_speed"] = benchmark::Counter(double(cpu.cyclesRun) / consoleHz,
                                                             benchmark::Counter::kIsRate);
        state.counters["instructions"] = benchmark::Counter(double(cpu.instructionsRun), benchmark::Counter::kIsRate);
    }

    qv::Bus bus;
    qv::CPU cpu{bus};
};

// One call per instruction.
void cpuInterpreterLoop(benchmark::State& state)
{
    LoopMachine machine;
    for (auto _ : state) {
        for (int n = 0; n < 10000; ++n)
            machine.cpu.runInstruction();
    }
    machine.report(state);
}
BENCHMARK(cpuInterpreterLoop);

// The same loop run 10,000 instructions a call.
void cpuInterpreterBlocks(benchmark::State& state)
{
    LoopMachine machine;
    for (auto _ : state)
        machine.cpu.runInstructions(10000);
    machine.report(state);
}
BENCHMARK(cpuInterpreterBlocks);

} // namespace

#include <algorithm>

#include "console/cpu_context.h"
#include "console/lifted_runtime.h"
#include "console/system.h"
#include "cpu/instruction_math.h"
#include "cpu/registers.h"

namespace qv::rec {

namespace {

// Whether the iteration just done repeats itself: it made no device read with an effect and
// no store that changed anything since the last polling edge.
bool repeats(CpuContext& ctx, const System& machine)
{
    const uint64_t marks = machine.effectReads + ctx.changingStores;
    const bool same = marks == ctx.pollMarks;
    ctx.pollMarks = marks;
    return same;
}

// Between slices no device moves, so an iteration that repeats itself takes the same branch
// until the next slice. The iterations to skip from here to the budget test at which that
// slice runs, tailInstructions and tailCycles on from here, then whole runs of a slice's
// iterations over the slices that would each find nothing due and no interrupt to take:
// the devices end as they would have, ticked once with the cycles of them all. At most
// limit iterations, ending only where a slice runs.
uint64_t iterationsToSkip(CpuContext& ctx, System& machine, uint32_t instructions, uint32_t cycles,
                          uint32_t tailInstructions, uint32_t tailCycles, uint64_t limit)
{
    const uint64_t ran = ctx.instructions - ctx.instructionsAtSlice + tailInstructions;
    const uint64_t toSlice = ran < sliceInstructions ? (sliceInstructions - ran + instructions - 1) / instructions : 0;
    if (toSlice >= limit)
        return limit;
    const uint64_t perSlice = (sliceInstructions + instructions - 1) / instructions;
    const Runtime& runtime = *ctx.runtime;
    uint64_t slices = 0;
    if (runtime.quietHook && !(machine.interruptPending() && interruptsEnabled(ctx.cop0[cop0::status]))) {
        const uint64_t quiet = std::min(runtime.quietHook(ctx), machine.quietCycles());
        const uint64_t spent = ctx.cycles - ctx.cyclesAtSlice + tailCycles + toSlice * cycles;
        if (quiet > spent)
            slices = (quiet - spent + perSlice * cycles - 1) / (perSlice * cycles);
    }
    return toSlice + std::min(slices, (limit - toSlice) / perSlice) * perSlice;
}

} // namespace

void skipPolling(CpuContext& ctx, uint32_t instructions, uint32_t cycles)
{
    System* machine = ctx.runtime->machine;
    if (machine && !ctx.bus->capture() && instructions != 0 && repeats(ctx, *machine)) {
        const uint64_t skip = iterationsToSkip(ctx, *machine, instructions, cycles, 0, 0, UINT64_MAX);
        ctx.instructions += skip * instructions;
        ctx.cycles += skip * cycles;
        sliceRoutine(ctx);
        return;
    }
    if (ctx.instructions - ctx.instructionsAtSlice >= sliceInstructions)
        sliceRoutine(ctx);
}

void skipCountedPolling(CpuContext& ctx, const CountedLoop& loop, uint32_t& counter)
{
    System* machine = ctx.runtime->machine;
    if (!machine || ctx.bus->capture() || !repeats(ctx, *machine))
        return;
    // Each skipped iteration counts down once and must leave the counter above zero to go
    // round again (from zero it wraps, as the guest's would).
    const uint32_t limit = counter - 1;
    const uint64_t skip = iterationsToSkip(ctx, *machine, loop.instructions, loop.cycles, loop.countInstructions,
                                           loop.countCycles, limit);
    ctx.instructions += skip * loop.instructions;
    ctx.cycles += skip * loop.cycles;
    counter -= uint32_t(skip);
}

} // namespace qv::rec

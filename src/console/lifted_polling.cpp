#include <algorithm>

#include "console/cpu_context.h"
#include "console/lifted_runtime.h"
#include "console/system.h"
#include "cpu/instruction_math.h"
#include "cpu/registers.h"

namespace qv::rec {

// Between slices no device moves, so an iteration that made no read with an effect reads
// the same values again and takes the same branch. The skipped iterations are the ones the
// loop would run; the slices skipped over would each find nothing due and no interrupt to
// take, and the devices end as they would have, ticked once with the cycles of them all.
void skipPolling(CpuContext& ctx, uint32_t instructions, uint32_t cycles)
{
    System* machine = ctx.runtime->machine;
    if (!machine || ctx.bus->capture() || instructions == 0) {
        if (ctx.instructions - ctx.instructionsAtSlice >= sliceInstructions)
            sliceRoutine(ctx);
        return;
    }
    const bool repeats = machine->effectReads == ctx.pollReads;
    ctx.pollReads = machine->effectReads;
    const uint64_t ran = ctx.instructions - ctx.instructionsAtSlice;
    if (!repeats) {
        if (ran >= sliceInstructions)
            sliceRoutine(ctx);
        return;
    }
    // Iterations to the first back edge at which the budget runs out, then whole runs of
    // that many from each slice on.
    uint64_t skip = ran < sliceInstructions ? (sliceInstructions - ran + instructions - 1) / instructions : 0;
    const uint64_t perSlice = (sliceInstructions + instructions - 1) / instructions;
    const Runtime& runtime = *ctx.runtime;
    if (runtime.quietHook && !(machine->interruptPending() && interruptsEnabled(ctx.cop0[cop0::status]))) {
        const uint64_t quiet = std::min(runtime.quietHook(ctx), machine->quietCycles());
        const uint64_t spent = ctx.cycles - ctx.cyclesAtSlice + skip * cycles;
        if (quiet > spent) {
            const uint64_t slices = (quiet - spent + perSlice * cycles - 1) / (perSlice * cycles);
            skip += slices * perSlice;
        }
    }
    ctx.instructions += skip * instructions;
    ctx.cycles += skip * cycles;
    sliceRoutine(ctx);
}

} // namespace qv::rec

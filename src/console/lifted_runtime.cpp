#include "console/lifted_runtime.h"

#include <string>

#include "console/cpu_context.h"
#include "console/host_stack.h"
#include "console/lifted_program.h"
#include "console/system.h"
#include "cpu/bus.h"
#include "platform/log.h"

namespace qv::rec {

namespace {

void checkCode(CpuContext& ctx, uint32_t target, uint32_t source)
{
    uint32_t lifted = 0;
    if (!ctx.runtime->firstWord(target, lifted) || ctx.bus->read32(target) == lifted)
        return;
    ctx.mismatchTarget = target;
    ctx.mismatchLiftedWord = lifted;
    ctx.mismatchRamWord = ctx.bus->read32(target);
    ctx.mismatchSource = source;
}

bool isBiosVector(uint32_t target)
{
    return target == 0x80 || target == 0xA0 || target == 0xB0 || target == 0xC0;
}

// "a", "a or b", "a, b or c".
std::string joinSeedFiles(const LiftedProgram* program)
{
    std::string text;
    if (!program)
        return text;
    for (std::size_t i = 0; i < program->seedFileCount; ++i) {
        if (i > 0)
            text += i + 1 == program->seedFileCount ? " or " : ", ";
        text += program->seedFiles[i];
    }
    return text;
}

} // namespace

// Inside the overlay region, finds the overlay whose code is in RAM at target and makes
// it current; returns the function to run.
LiftedFunction Runtime::chooseOverlay(CpuContext& ctx, uint32_t target, LiftedFunction found)
{
    if (!current || current->overlayCount == 0 || target < current->overlayRegionStart ||
        target >= current->overlayRegionEnd)
        return found;
    ++overlayChecks;
    const int now = overlayIndex;
    if (overlayMatchesRam(*ctx.bus, now, target))
        return found;
    for (int i = 0; i < int(current->overlayCount); ++i) {
        if (i == now || !overlayMatchesRam(*ctx.bus, i, target))
            continue;
        selectOverlay(i);
        ++overlaySwitches;
        lastSwitchTarget = target;
        return findFunction(target);
    }
    return found;
}

void Runtime::recordUnresolved(CpuContext& ctx, uint32_t target, uint32_t source)
{
    ctx.lastUnresolvedTarget = target;
    ctx.unresolvedSeen = 1;
    for (uint32_t i = 0; i < unresolvedRecords; ++i) {
        if (unresolved[i].target == target) {
            ++unresolved[i].count;
            return;
        }
    }
    if (unresolvedRecords < maxUnresolvedTargets)
        unresolved[unresolvedRecords++] = {target, source, 1};
}

const UnresolvedTarget* Runtime::unresolvedTargets(uint32_t& count) const
{
    count = unresolvedRecords;
    return unresolved;
}

uint64_t Runtime::unresolvedCount(uint32_t target) const
{
    for (uint32_t i = 0; i < unresolvedRecords; ++i) {
        if (unresolved[i].target == target)
            return unresolved[i].count;
    }
    return 0;
}

void sliceRoutine(CpuContext& ctx)
{
    checkHostStack(0);
    Runtime& runtime = *ctx.runtime;
    if (runtime.sliceHook)
        runtime.sliceHook(ctx);
    ctx.cyclesAtSlice = ctx.cycles;
    ctx.instructionsAtSlice = ctx.instructions;
}

void dispatchIndirect(CpuContext& ctx, uint32_t target, uint32_t source)
{
    checkHostStack(target);
    const uint32_t slot = ctx.jumpRingCount & (CpuContext::ringSize - 1);
    ctx.jumpRingTargets[slot] = target;
    ctx.jumpRingSources[slot] = source;
    ctx.jumpRingSp[slot] = ctx.r[reg::sp];
    ++ctx.jumpRingCount;
    Runtime& runtime = *ctx.runtime;
    if (runtime.jumpHook)
        runtime.jumpHook(ctx, target, source);

    const LiftedFunction fn = runtime.chooseOverlay(ctx, target, runtime.findFunction(target));
    if (fn) {
        if (ctx.codeCheck && ctx.mismatchTarget == 0 && runtime.currentProgram())
            checkCode(ctx, target, source);
        fn(ctx);
        return;
    }
    if (isBiosVector(target) && runtime.biosHook) {
        ctx.cycles += biosCallCost;
        ctx.instructions += 1;
        if (runtime.biosHook(ctx, target))
            return;
        // Not served: the dispatch costs what the vector's plain return would.
        ctx.cycles = ctx.cycles + 2 - biosCallCost;
        ctx.instructions += 1;
        return;
    }
    runtime.recordUnresolved(ctx, target, source);
    if (runtime.unresolvedHook)
        runtime.unresolvedHook(ctx, target, source);
}

void reportUnresolvedDispatch(CpuContext& ctx, uint32_t target, uint32_t source)
{
    const Runtime& runtime = *ctx.runtime;
    if (runtime.unresolvedCount(target) != 1)
        return;
    const unsigned long long frame = runtime.machine ? runtime.machine->frameCounter : 0;
    logLine("rec",
            "frame %llu: no lifted function at 0x%08X (dispatched from 0x%08X) - whatever this does "
            "will silently not happen.\n      Add it to %s, run tools/gen and rebuild.",
            frame, target, source, joinSeedFiles(runtime.currentProgram()).c_str());
}

} // namespace qv::rec

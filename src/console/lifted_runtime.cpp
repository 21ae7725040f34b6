#include "console/lifted_runtime.h"

#include <cstdio>
#include <string>

#include "console/cpu_context.h"
#include "console/host_stack.h"
#include "console/lifted_program.h"
#include "console/system.h"
#include "cpu/bus.h"

namespace qv::rec {

namespace {

SliceHook sliceHook = nullptr;
JumpHook jumpHook = nullptr;
BiosHook biosHook = nullptr;
UnresolvedHook unresolvedHook = nullptr;

uint64_t overlayChecks = 0;
uint64_t overlaySwitches = 0;
uint32_t lastSwitchTarget = 0;

UnresolvedTarget unresolved[maxUnresolvedTargets];
uint32_t unresolvedRecords = 0;

// Inside the overlay region, finds the overlay whose code is in RAM at target and makes
// it current; returns the function to run.
LiftedFunction chooseOverlay(CpuContext& ctx, uint32_t target, LiftedFunction found)
{
    const LiftedProgram* program = currentLiftedProgram();
    if (!program || program->overlayCount == 0 || target < program->overlayRegionStart ||
        target >= program->overlayRegionEnd)
        return found;
    ++overlayChecks;
    const int now = currentOverlay();
    if (overlayMatchesRam(*ctx.bus, now, target))
        return found;
    for (int i = 0; i < int(program->overlayCount); ++i) {
        if (i == now || !overlayMatchesRam(*ctx.bus, i, target))
            continue;
        selectOverlay(i);
        ++overlaySwitches;
        lastSwitchTarget = target;
        return findLiftedFunction(target);
    }
    return found;
}

void checkCode(CpuContext& ctx, uint32_t target, uint32_t source)
{
    uint32_t lifted = 0;
    if (!liftedFirstWord(target, lifted) || ctx.bus->read32(target) == lifted)
        return;
    ctx.mismatchTarget = target;
    ctx.mismatchLiftedWord = lifted;
    ctx.mismatchRamWord = ctx.bus->read32(target);
    ctx.mismatchSource = source;
}

void recordUnresolved(CpuContext& ctx, uint32_t target, uint32_t source)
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

bool isBiosVector(uint32_t target)
{
    return target == 0x80 || target == 0xA0 || target == 0xB0 || target == 0xC0;
}

// "a", "a or b", "a, b or c".
std::string joinSeedFiles()
{
    const LiftedProgram* program = currentLiftedProgram();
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

void sliceRoutine(CpuContext& ctx)
{
    checkHostStack(0);
    if (sliceHook)
        sliceHook(ctx);
    ctx.cyclesAtSlice = ctx.cycles;
    ctx.instructionsAtSlice = ctx.instructions;
}

void dispatchIndirect(CpuContext& ctx, uint32_t target, uint32_t source)
{
    checkHostStack(target);
    const uint32_t slot = ctx.jumpRingCount & (CpuContext::ringSize - 1);
    ctx.jumpRingTargets[slot] = target;
    ctx.jumpRingSources[slot] = source;
    ctx.jumpRingSp[slot] = ctx.r[regSp];
    ++ctx.jumpRingCount;
    if (jumpHook)
        jumpHook(ctx, target, source);

    const LiftedFunction fn = chooseOverlay(ctx, target, findLiftedFunction(target));
    if (fn) {
        if (ctx.codeCheck && ctx.mismatchTarget == 0 && currentLiftedProgram())
            checkCode(ctx, target, source);
        fn(ctx);
        return;
    }
    if (isBiosVector(target) && biosHook) {
        ctx.cycles += biosCallCost;
        ctx.instructions += 1;
        if (biosHook(ctx, target))
            return;
        // Not served: the dispatch costs what the vector's plain return would.
        ctx.cycles = ctx.cycles + 2 - biosCallCost;
        ctx.instructions += 1;
        return;
    }
    recordUnresolved(ctx, target, source);
    if (unresolvedHook)
        unresolvedHook(ctx, target, source);
}

void setSliceHook(SliceHook hook)
{
    sliceHook = hook;
}

void setJumpHook(JumpHook hook)
{
    jumpHook = hook;
}

void setBiosHook(BiosHook hook)
{
    biosHook = hook;
}

void setUnresolvedHook(UnresolvedHook hook)
{
    unresolvedHook = hook;
}

uint64_t overlayCheckCount()
{
    return overlayChecks;
}

uint64_t overlaySwitchCount()
{
    return overlaySwitches;
}

uint32_t lastOverlaySwitchTarget()
{
    return lastSwitchTarget;
}

const UnresolvedTarget* unresolvedTargets(uint32_t& count)
{
    count = unresolvedRecords;
    return unresolved;
}

uint64_t unresolvedCount(uint32_t target)
{
    for (uint32_t i = 0; i < unresolvedRecords; ++i) {
        if (unresolved[i].target == target)
            return unresolved[i].count;
    }
    return 0;
}

void reportUnresolvedDispatch(CpuContext&, uint32_t target, uint32_t source)
{
    if (unresolvedCount(target) != 1)
        return;
    const System* machine = runningSystem();
    const unsigned long long frame = machine ? machine->frameCounter : 0;
    std::printf("[rec] frame %llu: no lifted function at 0x%08X (dispatched from 0x%08X) - whatever this does "
                "will silently not happen.\n      Add it to %s, run tools/gen and rebuild.\n",
                frame, target, source, joinSeedFiles().c_str());
    std::fflush(stdout);
}

} // namespace qv::rec

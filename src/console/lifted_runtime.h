#pragma once

#include <cstdint>

namespace qv::rec {

struct CpuContext;

// A target that an indirect jump reached without a lifted function.
struct UnresolvedTarget {
    uint32_t target;
    // The source of the first dispatch to it.
    uint32_t source;
    uint64_t count;
};

using SliceHook = void (*)(CpuContext& ctx);
using JumpHook = void (*)(CpuContext& ctx, uint32_t target, uint32_t source);
// Serves a BIOS call at vector 0x80, 0xA0, 0xB0 or 0xC0; true when served.
using BiosHook = bool (*)(CpuContext& ctx, uint32_t vector);
using UnresolvedHook = void (*)(CpuContext& ctx, uint32_t target, uint32_t source);

// Cycles a served BIOS call costs the guest.
constexpr uint32_t biosCallCost = 29;
// The slice routine runs once this many guest instructions have passed.
constexpr uint64_t sliceInstructions = 128;
constexpr uint32_t maxUnresolvedTargets = 64;

// Runs the lifted function at target, chosen under the code overlays; a BIOS vector
// goes to the BIOS hook; anything else is recorded as unresolved and skipped.
void dispatchIndirect(CpuContext& ctx, uint32_t target, uint32_t source);
// Guards the host stack, runs the slice hook and marks the slice's counts.
void sliceRoutine(CpuContext& ctx);

// Null removes a hook.
void setSliceHook(SliceHook hook);
void setJumpHook(JumpHook hook);
void setBiosHook(BiosHook hook);
void setUnresolvedHook(UnresolvedHook hook);

uint64_t overlayCheckCount();
uint64_t overlaySwitchCount();
uint32_t lastOverlaySwitchTarget();
const UnresolvedTarget* unresolvedTargets(uint32_t& count);
// The count recorded for a target; 0 when it has no record.
uint64_t unresolvedCount(uint32_t target);

// The unresolved hook start-up installs: prints the first dispatch to each target.
void reportUnresolvedDispatch(CpuContext& ctx, uint32_t target, uint32_t source);

} // namespace qv::rec

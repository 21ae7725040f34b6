#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "console/lifted_program.h"

namespace qv {
class Bus;
class System;
} // namespace qv

namespace qv::rec {

struct CpuContext;

// A target that an indirect jump reached without a lifted function.
struct UnresolvedTarget {
    uint32_t target;
    // The source of the first dispatch to it.
    uint32_t source;
    uint64_t count;
};

using SliceHook = std::function<void(CpuContext& ctx)>;
using JumpHook = std::function<void(CpuContext& ctx, uint32_t target, uint32_t source)>;
// Serves a BIOS call at vector 0x80, 0xA0, 0xB0 or 0xC0; true when served.
using BiosHook = std::function<bool(CpuContext& ctx, uint32_t vector)>;
using UnresolvedHook = std::function<void(CpuContext& ctx, uint32_t target, uint32_t source)>;
// CPU cycles from the last slice before which the slice hook has nothing of its own to do
// (such as the vertical blank of the frame clock it keeps).
using QuietHook = std::function<uint64_t(CpuContext& ctx)>;

// Cycles a served BIOS call costs the guest.
constexpr uint32_t biosCallCost = 29;
// The slice routine runs once this many guest instructions have passed.
constexpr uint64_t sliceInstructions = 128;
constexpr uint32_t maxUnresolvedTargets = 64;

// Everything lifted code runs under besides its CPU state: the lifted programs a program
// or test registered, the one selected and its current overlay, the hooks through which
// the code reaches the host, the console it runs on, and what the dispatcher counted and
// recorded. Every context points at one (CpuContext::runtime); a LiftedSession binds it
// to a console for a run.
class Runtime {
public:
    // Null is ignored, and so is a program registered already.
    void registerProgram(const LiftedProgram* program);
    const LiftedProgram* findProgram(const std::string& serial) const;
    // Selects the program that serves the serial, with no overlay current; false when none does.
    bool selectProgram(const std::string& serial);
    // The registered programs' names joined by ", ", or "none".
    std::string listPrograms() const;
    const LiftedProgram* currentProgram() const { return current; }

    int currentOverlay() const { return overlayIndex; }
    // An index the current program has no overlay at makes none current.
    void selectOverlay(int index);
    int findOverlayByMarker(uint32_t value) const;
    uint32_t overlayMarkerAddress() const;

    // The host function for a guest address under the current overlay, or null.
    LiftedFunction findFunction(uint32_t target) const;
    bool firstWord(uint32_t target, uint32_t& out) const;
    // Whether the code in RAM at target is that overlay's function there.
    bool overlayMatchesRam(Bus& bus, int index, uint32_t target) const;

    uint64_t overlayCheckCount() const { return overlayChecks; }
    uint64_t overlaySwitchCount() const { return overlaySwitches; }
    uint32_t lastOverlaySwitchTarget() const { return lastSwitchTarget; }
    const UnresolvedTarget* unresolvedTargets(uint32_t& count) const;
    // The count recorded for a target; 0 when it has no record.
    uint64_t unresolvedCount(uint32_t target) const;

    // An empty hook does nothing; an empty BIOS hook leaves the vectors unresolved.
    SliceHook sliceHook;
    JumpHook jumpHook;
    BiosHook biosHook;
    UnresolvedHook unresolvedHook;
    // Empty: a polling loop only skips to its next slice, never over slices.
    QuietHook quietHook;

    // The console the lifted code runs on, while a session binds one.
    System* machine = nullptr;
    // Set while a handler runs, or while the host calls lifted code itself, so that
    // interrupts never nest.
    bool interruptDelivering = false;
    // Interrupts taken into the title.
    uint64_t interruptsTaken = 0;

private:
    friend void dispatchIndirect(CpuContext& ctx, uint32_t target, uint32_t source);

    const LiftedEntry* findEntry(uint32_t target) const;
    LiftedFunction chooseOverlay(CpuContext& ctx, uint32_t target, LiftedFunction found);
    void recordUnresolved(CpuContext& ctx, uint32_t target, uint32_t source);

    std::vector<const LiftedProgram*> programs;
    const LiftedProgram* current = nullptr;
    int overlayIndex = -1;
    uint64_t overlayChecks = 0;
    uint64_t overlaySwitches = 0;
    uint32_t lastSwitchTarget = 0;
    UnresolvedTarget unresolved[maxUnresolvedTargets] = {};
    uint32_t unresolvedRecords = 0;
};

// Runs the lifted function at target, chosen under the code overlays; a BIOS vector
// goes to the BIOS hook; anything else is recorded as unresolved and skipped.
void dispatchIndirect(CpuContext& ctx, uint32_t target, uint32_t source);
// Guards the host stack, runs the slice hook and marks the slice's counts.
void sliceRoutine(CpuContext& ctx);
// At the back edge of a loop that only reads, computes from what it reads and stores what
// changes nothing, once an iteration is done (lifted_polling.cpp): when no device read with
// an effect and no changing store was made since the last such edge, the iteration would
// repeat itself until the next slice, so whole iterations are counted up to that slice,
// and further up to the slice at which a device or the slice hook has something due, with
// no interrupt to take on the way. Otherwise the budget is tested as at any back edge.
void skipPolling(CpuContext& ctx, uint32_t instructions, uint32_t cycles);

// A polling loop of two blocks: the head, which polls as above and branches into the count
// block while nothing has come, and the count block, which counts a register down and goes
// back to the head while it is not zero, testing the budget there.
struct CountedLoop {
    uint32_t instructions; // an iteration's, both blocks
    uint32_t cycles;
    uint32_t countInstructions; // the count block's
    uint32_t countCycles;
};
// At the head's branch into the count block, when the head repeats itself as above: the
// iterations are counted up to the count block whose budget test runs the slice skipPolling
// would reach, and the counter is counted down with them, never to zero.
void skipCountedPolling(CpuContext& ctx, const CountedLoop& loop, uint32_t& counter);

// The unresolved hook start-up installs: prints the first dispatch to each target.
void reportUnresolvedDispatch(CpuContext& ctx, uint32_t target, uint32_t source);

} // namespace qv::rec

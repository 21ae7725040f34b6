#pragma once

#include <cstdint>

namespace qv {
class Bus;
class Gte;
} // namespace qv

namespace qv::rec {

class Runtime;

// The record every lifted function receives: the guest's whole CPU state and the
// runtime's bookkeeping of it.
struct CpuContext {
    static constexpr uint32_t ringSize = 32;

    uint32_t r[32];
    uint32_t hi;
    uint32_t lo;
    Bus* bus;
    Gte* gte;
    // The capture tag of the word last loaded into each register at a tagged load.
    uint32_t loadTags[32];
    uint32_t cop0[16];
    uint32_t lastUnresolvedTarget;
    uint8_t unresolvedSeen;
    uint64_t cycles;
    uint64_t cyclesAtSlice;
    uint64_t instructions;
    uint64_t instructionsAtSlice;
    uint32_t pc;
    // sp's allowed RAM offsets; a high of 0 switches the watch off.
    uint32_t stackWatchLow;
    uint32_t stackWatchHigh;
    uint32_t stackBreachPc;
    uint32_t stackBreachSp;
    // When set, the dispatcher compares RAM with the lift at each target.
    uint8_t codeCheck;
    uint32_t mismatchTarget;
    uint32_t mismatchLiftedWord;
    uint32_t mismatchRamWord;
    uint32_t mismatchSource;
    uint32_t jumpRingTargets[ringSize];
    uint32_t jumpRingSources[ringSize];
    uint32_t jumpRingSp[ringSize];
    uint32_t jumpRingCount;
    // Byte stores of polling loops not known to change nothing: to memory, or to a device
    // that shows the write.
    uint64_t changingStores;
    // Device reads with an effect (System::effectReads) and changing stores, counted
    // together, at the last polling loop's back edge.
    uint64_t pollMarks;
    // The program, the hooks and the console the dispatcher and the slice routine work with.
    Runtime* runtime;
};

// Every field zero, then status and PRId as the CPU has them at reset.
void initCpuContext(CpuContext& ctx);

} // namespace qv::rec

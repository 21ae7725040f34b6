#pragma once
// The lifted program's built-in operand sites: instructions the translation step built
// to read their operand from a value slot, so that the title profile can change it. The
// lifted program record hands them over as five pointers, in this order: the site
// descriptors, the count (a uint32_t), the value slots, the enable flags and the console
// values the lift was made with.

#include <cstdint>

namespace qv {

struct LiftSite {
    uint32_t address;
    uint32_t word;
    // 0 imm, 1 load, 2 scale, 3 or.
    uint8_t kind;
};

struct LiftOperands {
    const LiftSite* sites = nullptr;
    uint32_t count = 0;
    // Shared with the lifted code, which reads them as the sites run.
    int32_t* slots = nullptr;
    uint8_t* enables = nullptr;
    const int32_t* consoleValues = nullptr;
};

// The five pointers of a lifted program record as its table; no sites when any is null.
LiftOperands liftOperandsFrom(const void* const (&pointers)[5]);

} // namespace qv

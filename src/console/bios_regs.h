#pragma once

#include <cstdint>

// The guest registers the BIOS reads and writes, by the console's calling convention.
namespace qv::reg {
enum : uint32_t {
    v0 = 2,
    a0 = 4,
    a1 = 5,
    a2 = 6,
    a3 = 7,
    t1 = 9,
    s0 = 16,
    gp = 28,
    sp = 29,
    fp = 30,
    ra = 31,
};
} // namespace qv::reg

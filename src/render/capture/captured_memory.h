#pragma once

// The console's memory as a frame's capture kept it: 2 MiB of main memory followed by the
// 1 KiB scratchpad, as 32-bit words, and the capture's own list of words.

#include <cstdint>
#include <vector>

namespace qv {

struct CapturedMemory {
    static constexpr uint32_t mainWords = 0x80000;
    static constexpr uint32_t scratchWords = 0x100;

    // The word at a console address through its segment (main memory mirrored every
    // 2 MiB, the scratchpad, anything else 0); address 0 reads entry index of the list.
    uint32_t word(uint32_t address, uint32_t index) const;

    std::vector<uint32_t> memory; // main memory, then the scratchpad; shorter reads 0
    std::vector<uint32_t> list;
};

} // namespace qv

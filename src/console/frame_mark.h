#pragma once

#include <cstdint>

namespace qv {

// The host's count of console frames: the cycle total summed slice by slice and the
// next frame mark, 564,480 cycles apart (33,868,800 cycles a second over 60 frames).
class FrameMark {
public:
    static constexpr uint64_t cyclesPerFrame = 564480;

    // Adds a slice's cycles; true when the total is at or past the mark, which then
    // rises by one frame however far past it the total is.
    bool pass(uint64_t cycles)
    {
        total += cycles;
        if (total < next)
            return false;
        next += cyclesPerFrame;
        return true;
    }

    uint64_t cycleTotal() const { return total; }
    uint64_t nextMark() const { return next; }

private:
    uint64_t total = 0;
    uint64_t next = 0;
};

} // namespace qv

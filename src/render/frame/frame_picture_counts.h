#pragma once

// What the frame pictures' two slots have counted since the start, as their report prints it.

#include <cstdint>

namespace qv {

struct FramePictureCounts {
    static constexpr int kSlots = 2;

    uint64_t evicted = 0;
    uint64_t evictedPresents = 0; // presents of an evicted picture, shown from the mirror
    uint64_t continued = 0;
    uint64_t carried = 0; // pictures carried by a copy
};

} // namespace qv

#pragma once

#include <array>
#include <cstdint>

namespace qv {

// What a backend's tree cull counts on the graphics device and reads back: the trees placed in
// each range, those that would not fit in each of the four buckets, and the cull's gates
// (candidates reached, one their kind has, passed the forest map, still alive).
struct TreeCullCounts {
    uint32_t nearTrees = 0;
    uint32_t intermediate = 0;
    uint32_t shadowed = 0;
    uint32_t beyond = 0;
    std::array<uint32_t, 4> wouldNotFit{};
    std::array<uint32_t, 4> gates{};

    // The cull's count words as the device writes them: the trees kept in each bucket (words
    // 0 to 3), whether a kept tree of a bucket shows its twigs (4 to 7), those past a full
    // bucket (8 to 11) and the four gates (12 to 15).
    static TreeCullCounts fromWords(const uint32_t* words);
    // The trees placed in a bucket.
    uint32_t placed() const;
    // The candidates that reached their placement and were dropped on the way to a bucket.
    uint32_t culled() const;
};

} // namespace qv

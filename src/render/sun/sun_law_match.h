#pragma once

// How the sun law's primitives matched the game's on a frame.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qv {

struct SunLawMatch {
    static constexpr size_t missLimit = 16;

    // Keeps the first miss as the first difference and the first sixteen in the list.
    void addMiss(const std::string& text);

    uint32_t law = 0;
    uint32_t game = 0;
    uint32_t paired = 0;
    uint32_t identical = 0;
    uint32_t lawAlone = 0;
    uint32_t gameAlone = 0;
    int32_t worstPixels = 0;
    int32_t worstLevels = 0;
    uint32_t projected = 0; // projected corners
    uint32_t gameOwn = 0;   // of them, the game's own records
    std::string firstDifference;
    std::vector<std::string> misses;
    std::vector<int32_t> lawOfGame; // per game draw, its law partner or -1
    std::vector<int32_t> gameOfLaw; // per law primitive, its game draw or -1
    // Per law primitive, the frame's draw a plain rectangle was found at, or -1.
    std::vector<int32_t> frameOfLaw;
};

} // namespace qv

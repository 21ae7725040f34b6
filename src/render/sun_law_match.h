#pragma once

// How the sun law's sprites matched the game's on a frame.

#include <cstdint>
#include <string>

namespace qv {

struct SunLawMatch {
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
};

} // namespace qv

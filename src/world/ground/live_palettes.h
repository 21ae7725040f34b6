#pragma once

// The live palettes: what they count of the game's changes to the kept palettes.

#include <cstddef>
#include <cstdint>

namespace qv {

struct LivePalettes {
    size_t changedWords = 0; // palette words of the kept palettes the game has changed
    uint32_t writtenLastFrame = 0;
    uint64_t changes = 0;
    uint64_t frames = 0;
};

} // namespace qv

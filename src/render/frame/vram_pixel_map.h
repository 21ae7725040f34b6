#pragma once

// The pixels the title uploads into its own regions of video memory, remembered at the
// place they are copied from: a region's copy of an upload names the words the title later
// reads its palettes from, so the modern frame can read them where the console did.

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace qv {

struct PaletteArea;
struct VramWrite;

struct VramPixelMap {
    // Replays the frame's uploads over the regions into a next map; pixels takes it when
    // it differs.
    void fill(std::unordered_map<uint32_t, uint16_t>& pixels, const std::vector<VramWrite>& uploads,
              const std::vector<PaletteArea>& regions);

    std::unordered_map<uint32_t, uint16_t> next;
    std::vector<std::vector<uint8_t>> masks; // per region, a byte per word
    uint64_t frames = 0;
    uint64_t changes = 0;
    uint64_t wordsRecorded = 0;
    uint64_t wordsTotal = 0;
};

} // namespace qv

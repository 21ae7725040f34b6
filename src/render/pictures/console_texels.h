#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace qv {

// The texels of one console texture as grabbed from video memory: 0xAARRGGBB values whose
// alpha carries the console's transparency (0 not drawn, 0x80 opaque, 0xFF semi-transparent).
struct TextureImage {
    std::vector<uint32_t> pixels;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t x = 0;
    uint32_t y = 0;
    uint8_t texelsPerWord = 1;
    uint64_t contentKey = 0;
};

// What the texture-pack report reads of the console texture cache: its entries kept by key,
// those drawn above the console's scale, those still waiting for a decode, the largest scale.
struct ConsoleTextureStats {
    size_t entries = 0;
    size_t scaled = 0;
    size_t pending = 0;
    uint32_t largestScale = 1;
};

} // namespace qv

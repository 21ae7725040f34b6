#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace qv {

// How a texture's levels are stored: RGBA8 texels, or 16-byte blocks of 4x4 texels.
enum class BlockFormat : uint8_t { Rgba8 = 0, Bc7 = 1, Bc5 = 2 };

// What a model texture is used for; decides its format, sRGB flag and mip filter.
enum class TextureKind : uint8_t { Colour = 0, Data = 1, NormalMap = 2, DataExact = 3, ColourExact = 4 };

// A texture ready for the GPU with its whole mip chain, largest level first, down to 1x1.
struct BlockTexture {
    BlockFormat format = BlockFormat::Rgba8;
    bool srgb = false;
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<std::vector<uint8_t>> mips;
    bool fromCache = false;
    std::string name; // the cache file's name, or empty
};

// Bytes of level `level` of a width x height texture in the format; saturates rather
// than wraps for sizes no file could hold.
uint64_t blockLevelBytes(BlockFormat format, uint32_t width, uint32_t height, uint32_t level);

} // namespace qv

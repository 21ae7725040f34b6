#pragma once

// Reading a bound material's palette and island indices out of video memory where the
// title keeps them this frame, the words under them (to see whether they changed), and the
// key of a model's sampled palettes.

#include "model/model_asset.h"
#include "model/palette_sample.h"

#include <cstdint>
#include <vector>

namespace qv {

// A material's CLUT words and island indices as read out of video memory.
struct SampledPalette {
    bool read = false;
    std::vector<uint16_t> clut;
    std::vector<uint8_t> indices; // island width x height, row by row
};

// Where a material's island and CLUT stand in video memory this frame.
struct FramePlacement {
    bool placed = false;
    int32_t texelDx = 0;
    int32_t dy = 0;
    uint32_t clutX = 0, clutY = 0;
};

constexpr size_t vramWordsWhole = 1024 * 512;

// The page's first row: bit 4 of the page word times 256.
inline int32_t pageRow(uint16_t tpage)
{
    return int32_t(tpage >> 4 & 1) * 256;
}

// Texels one 16-bit word of video memory holds in the page: 4 in the 4-bit paletted mode
// (colour-mode bits 7 and 8 both clear), 2 otherwise.
inline int32_t paintTexelsPerWord(uint16_t tpage)
{
    return (tpage >> 7 & 3) == 0 ? 4 : 2;
}

// False for no binding, less than the whole of video memory or a direct-colour page.
[[nodiscard]] bool readSampledPalette(const uint16_t* vram, size_t words, const ModelAsset::ConsolePalette& binding,
                                      const FramePlacement& at, SampledPalette& out);
// The CLUT words, then each island row's words, at the placement.
void snapshotWords(const uint16_t* vram, size_t words, const ModelAsset::ConsolePalette& binding,
                   const FramePlacement& at, std::vector<uint16_t>& out);
// True when the material is not bound, the palette was not read, or both its CLUT and its
// indices are the package's.
bool samePackagePalette(const ModelAsset::MaterialInfo& material, const SampledPalette& sampled);
bool sameSamples(const std::vector<PaletteSample>& a, const std::vector<PaletteSample>& b);

// The key of the palettes read at the placed materials, FNV-1a from the seed over each
// one's CLUT bytes and indices; differs when one is not the package's. palettes gets one a
// material.
void hashSampledPalettes(uint64_t seed, const ModelAsset& asset, const std::vector<FramePlacement>& placements,
                         const uint16_t* vram, size_t words, std::vector<SampledPalette>& palettes, uint64_t& key,
                         bool& differs);

} // namespace qv

#include "model/sampled_palette.h"

#include "base/fnv64.h"

#include <algorithm>

namespace qv {

namespace {

struct PageGeometry {
    explicit PageGeometry(uint16_t tpage)
        : column(int32_t(tpage & 15) * 64), depthBits(tpage >> 7 & 3), texelsPerWord(paintTexelsPerWord(tpage)),
          origin(column * texelsPerWord)
    {}
    int32_t column;
    uint32_t depthBits; // 0 4-bit, 1 8-bit, else direct colour
    int32_t texelsPerWord;
    int32_t origin;
};

uint16_t wordAt(const uint16_t* vram, int64_t row, int64_t column)
{
    return vram[size_t(((row % 512) + 512) % 512) * 1024 + size_t(((column % 1024) + 1024) % 1024)];
}

void readClut(const uint16_t* vram, const ModelAsset::ConsolePalette& binding, const FramePlacement& at,
              std::vector<uint16_t>& out)
{
    for (size_t i = 0; i < binding.words.size(); ++i)
        out.push_back(wordAt(vram, at.clutY, int64_t(at.clutX) + int64_t(i)));
}

int32_t islandWidth(const ModelAsset::ConsolePalette& b)
{
    return b.islandX0 < b.islandX1 ? b.islandX1 - b.islandX0 : 0;
}

int32_t islandHeight(const ModelAsset::ConsolePalette& b)
{
    return b.islandY0 < b.islandY1 ? b.islandY1 - b.islandY0 : 0;
}

} // namespace

bool readSampledPalette(const uint16_t* vram, size_t words, const ModelAsset::ConsolePalette& binding,
                        const FramePlacement& at, SampledPalette& out)
{
    const PageGeometry page(binding.tpage);
    if (!binding.valid || !vram || words < vramWordsWhole || page.depthBits > 1)
        return false;
    out.clut.clear();
    readClut(vram, binding, at, out.clut);
    const int32_t w = islandWidth(binding), h = islandHeight(binding);
    out.indices.assign(size_t(w) * size_t(h), 0);
    for (int32_t i = 0; i < h; ++i) {
        const int64_t row = std::max<int64_t>(int64_t(binding.islandY0) + pageRow(binding.tpage) + at.dy + i, 0);
        for (int32_t j = 0; j < w; ++j) {
            const int64_t column = std::max<int64_t>(page.origin + binding.islandX0 + at.texelDx + j, 0);
            const uint16_t word = wordAt(vram, row, column / page.texelsPerWord);
            out.indices[size_t(i) * size_t(w) + size_t(j)] = page.depthBits == 0
                                                                 ? uint8_t(word >> (column % 4 * 4) & 15)
                                                                 : uint8_t(word >> (column % 2 * 8));
        }
    }
    out.read = true;
    return true;
}

void snapshotWords(const uint16_t* vram, size_t words, const ModelAsset::ConsolePalette& binding,
                   const FramePlacement& at, std::vector<uint16_t>& out)
{
    out.clear();
    if (!vram || words < vramWordsWhole)
        return;
    const PageGeometry page(binding.tpage);
    readClut(vram, binding, at, out);
    const int32_t w = islandWidth(binding), h = islandHeight(binding);
    if (w == 0 || h == 0)
        return;
    const int64_t a = std::max<int64_t>(int64_t(at.texelDx) + page.origin + binding.islandX0, 0);
    for (int32_t i = 0; i < h; ++i) {
        const int64_t row = std::max<int64_t>(int64_t(binding.islandY0) + pageRow(binding.tpage) + at.dy + i, 0);
        for (int64_t column = a / page.texelsPerWord; column <= (a + w - 1) / page.texelsPerWord; ++column)
            out.push_back(wordAt(vram, row, column));
    }
}

bool samePackagePalette(const ModelAsset::MaterialInfo& material, const SampledPalette& sampled)
{
    return !material.palette.valid || !sampled.read ||
           (sampled.clut == material.palette.words && sampled.indices == material.palette.indices);
}

bool sameSamples(const std::vector<PaletteSample>& a, const std::vector<PaletteSample>& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const PaletteSample& x, const PaletteSample& y) {
        return x.page == y.page && x.clutX == y.clutX && x.clutY == y.clutY && x.depth == y.depth &&
               x.count == y.count && x.uMin == y.uMin && x.vMin == y.vMin && x.uMax == y.uMax && x.vMax == y.vMax;
    });
}

void hashSampledPalettes(uint64_t seed, const ModelAsset& asset, const std::vector<FramePlacement>& placements,
                         const uint16_t* vram, size_t words, std::vector<SampledPalette>& palettes, uint64_t& key,
                         bool& differs)
{
    key = seed;
    differs = false;
    palettes.assign(asset.materials.size(), SampledPalette());
    for (size_t m = 0; m < asset.materials.size() && m < placements.size(); ++m) {
        if (!placements[m].placed ||
            !readSampledPalette(vram, words, asset.materials[m].palette, placements[m], palettes[m]))
            continue;
        for (uint16_t word : palettes[m].clut) {
            key = fnv64Step(key, word & 0xFF);
            key = fnv64Step(key, word >> 8);
        }
        for (uint8_t index : palettes[m].indices)
            key = fnv64Step(key, index);
        differs = differs || !samePackagePalette(asset.materials[m], palettes[m]);
    }
}

} // namespace qv

#pragma once
// Painting a model's materials in the palettes the title samples: the full paint recolours
// each differing material's upscale through the package's palette onto the sampled one
// (keeping its detail), or draws it from the console's texels where it cannot; the quick
// paint draws every differing material from the console's texels alone while the full
// one is made.

#include "app/startup/livery_maps.h"
#include "model/sampled_palette.h"

#include <string>
#include <vector>

namespace qv {

class ZipReaderCache;

// The material's island as the console draws it (RGBA8 packed, red in the low byte):
// colours from the sampled CLUT at the bled indices, alpha at the indices themselves.
std::vector<uint32_t> consoleTexelImage(const ModelAsset::ConsolePalette& binding, const SampledPalette& sampled);

// The full paint, its pictures prepared through the cache folder and its ".maps" archives'
// readers; false when there were materials to paint and no texture was prepared.
[[nodiscard]] bool paintMaterials(const ModelAsset& asset, const std::vector<SampledPalette>& palettes,
                                  const std::string& cacheFolder, ZipReaderCache* archives, ModelPaint& paint);
// The quick paint, prepared without a cache folder; false as for the full one.
[[nodiscard]] bool paintFromTexels(const ModelAsset& asset, const std::vector<SampledPalette>& palettes,
                                   ModelPaint& paint);

} // namespace qv

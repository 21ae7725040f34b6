#pragma once
#include "render/pictures/block_texture.h"
#include "render/pictures/image_file.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qv {

class ZipReaderCache;

// The lengths of a normal map's averaged unit normals, level by level down to 1x1: where
// the normals of a texel's footprint diverge, the averaged length falls below 1.
struct NormalPyramid {
    std::vector<std::vector<float>> lengths;
    std::vector<uint32_t> widths;
    std::vector<uint32_t> heights;
};

NormalPyramid normalLengthPyramid(const uint8_t* pixels, uint32_t width, uint32_t height);

// Widens the roughness (green) of a width x height RGBA level by the variance its normal
// map loses at that scale, so that a distant surface does not sparkle.
void widenRoughness(std::vector<uint8_t>& level, uint32_t width, uint32_t height, const NormalPyramid& pyramid);

// The cache key of an image made as `kind` in `format`, with the paired normal map when
// it takes part (null otherwise).
uint64_t blockTextureKey(const ImageFile& image, BlockFormat format, TextureKind kind, const ImageFile* normal);

// Gives the texture of the image made as `kind`: from the cache in `folder` when it holds
// one under the key (first in the folder's ".maps" archive, opened through `archives`, then
// as a loose file; no archive is looked into without `archives`), else encoded with its
// whole mip chain and written there. An empty folder neither reads nor writes the cache.
// False when the image has no size or no content, or cannot be decoded; `reason` (when
// given) gets each failure's sentence.
bool makeBlockTexture(const ImageFile& image, TextureKind kind, const std::string& folder, ZipReaderCache* archives,
                      BlockTexture& out, std::string* reason, const ImageFile* normal);

} // namespace qv

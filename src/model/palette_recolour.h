#pragma once

// Recolouring a material's art from the palette its package was made with to the palette
// the title samples: transparent texels take the index of their nearest opaque one, and
// every pixel of the high-resolution upscale is mapped through the package's colours onto
// the sampled ones, so the art keeps its detail in the new colours.

#include <cstdint>
#include <vector>

namespace qv {

// Every transparent texel (its CLUT word 0, or an index past the CLUT) takes the index of
// its nearest opaque texel in four-neighbour steps, the first reached on a tie; with wrapU
// (wrapV) the island wraps in x (y). Indices that are not w x h come back unchanged.
std::vector<uint8_t> bleedIndices(const std::vector<uint8_t>& indices, const std::vector<uint16_t>& clut, int32_t w,
                                  int32_t h, bool wrapU, bool wrapV);

// The upscale (RGBA8, width x height) in the sampled palette: each pixel is placed between
// the package colours of the island texels around it and takes the sampled colours at the
// same place; alpha is kept.
std::vector<uint8_t> recolourUpscale(const std::vector<uint8_t>& upscale, int32_t width, int32_t height,
                                     const std::vector<uint8_t>& indices, int32_t w, int32_t h, bool wrapU, bool wrapV,
                                     const std::vector<uint16_t>& packageClut,
                                     const std::vector<uint16_t>& sampledClut);

} // namespace qv

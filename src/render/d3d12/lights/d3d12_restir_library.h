#pragma once
// The program's own ReSTIR DI context, which the frame's lights make their reservoirs and
// resampling constants with: reservoirs laid out in blocks of 16 × 16 pixels, two arrays
// of them, the fused spatiotemporal resampling's parameters, a frame index whose hash is
// the frame's uniform random number, and a pattern of neighbour offsets spread over the
// unit disc.

#include "render/d3d12/vendor_links/d3d12_vendor_links_door.h"

#include <cstdint>
#include <vector>

namespace qv {

inline constexpr uint32_t kReservoirBlock = 16;

// The layout of one array of reservoirs for a render size: a row of blocks a
// blockRowPitch, an array a arrayPitch reservoirs.
RtxdiReservoirLayout reservoirLayoutFor(uint32_t width, uint32_t height);
// The frame index's random number (its lowbias32 hash).
uint32_t frameRandomNumber(uint32_t frameIndex);
// count pairs of signed bytes: points of the unit disc (× 127) in a low-discrepancy order,
// none at the centre, so that any run of them covers the disc evenly.
std::vector<int8_t> neighborOffsetPattern(uint32_t count);

// The maker and the pattern as the frame's lights take a library.
RtxdiLibrary ownRestirLibrary();

} // namespace qv

#pragma once
// What the model pass report says of its work by ray, taken from the pass, the device's
// structure builds, the world's buildings' boxes and the frames the ground took the models'
// structure.

#include "render/reports/model_by_ray_lines.h"

#include <cstdint>

namespace qv {

class D3D12ModelPass;
struct D3D12RtCounters;
struct WorldBoxGrid;

ModelByRayRecord modelByRayRecord(const D3D12ModelPass& pass, const D3D12RtCounters& builds,
                                  const WorldBoxGrid* buildings, uint64_t groundShadowFrames);

} // namespace qv

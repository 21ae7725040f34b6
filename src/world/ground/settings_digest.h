#pragma once
// The digest of the settings that shape a ground: the ground bake keeps it in its key, and the
// terrain stage folds it into the key of the ground it wants.

#include "world/terrain/forest_density.h"
#include "world/terrain/terrain_border_params.h"
#include "world/terrain/water_params.h"

#include <cstdint>

namespace qv {

// FNV-1a style over 39 values: each boolean as 0 or 1, every other field as its 32-bit
// pattern. Stored bakes carry it, so neither the fields nor their order may change.
[[nodiscard]] uint64_t bakeSettingsDigest(const TerrainBorderParams& border, const ForestDensity& density,
                                          const WaterShoreParams& water, uint32_t samplesPerCell);

} // namespace qv

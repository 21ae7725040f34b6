#pragma once
// The Water block of a frame of the advanced world, the same for both backends: the water
// settings taken from the renderer options, the stage's water map and the frame's sun.

#include "render/water_constants.h"

#include <array>

namespace qv {

struct GroundWater;
struct RendererOptions;

// The water settings the options give (the water's colours have no setting and stay 0).
WaterSettings waterSettings(const RendererOptions& options);
// The built ground's water as the block maps it: its nodes over the map's cells, when it
// has water.
WaterMap waterMap(const GroundWater& water);

// Fills the block from the stage's water (null: none), the options and the frame's sun
// (y down, towards the sun).
void buildWaterBlock(WaterBlock& block, const GroundWater* water, const RendererOptions& options,
                     const std::array<float, 3>& sun);

} // namespace qv

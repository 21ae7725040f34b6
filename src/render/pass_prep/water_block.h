#pragma once
// The Water block of a frame of the advanced world, the same for both backends: the water
// settings taken from the renderer options, the stage's water map and the frame's sun.

#include "render/pass_prep/water_constants.h"

#include <array>
#include <span>

namespace qv {

struct GroundPatch;
struct GroundWater;
struct WaveConstants;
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

// The wave simulation's rows set over a frame's block: the cascades' sizes in wTile (0 past
// the count, at most three; wTile.w 1), the last cascade's texel in wTile2.y, the tiling in
// wTile3.z, the sky's taps in wSss.w, the slope the cascades leave out added into wWave.y,
// and the smallest patch cell in wSss.z (32 for no patches).
void applyWaveRows(WaterBlock& block, const WaveConstants& waves, std::span<const GroundPatch> patches, float tiling,
                   uint32_t skyTaps);

} // namespace qv

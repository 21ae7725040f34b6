#include "render/pass_prep/water_block.h"

#include "world/ground/ground_patch.h"
#include "world/ground/water_waves.h"
#include "world/render_settings/renderer_options.h"
#include "world/terrain/ground_water.h"

#include <algorithm>
#include <cmath>

namespace qv {

WaterSettings waterSettings(const RendererOptions& o)
{
    WaterSettings s;
    s.mode = o.waterMode == WaterMode::game ? 0 : o.waterMode == WaterMode::modern ? 1 : 2;
    s.roughness = o.roughness;
    s.wind = o.windSpeed;
    s.glint = o.glint;
    s.glintRate = o.glintRate;
    s.drift = o.drift;
    s.waveLength = o.wavelength;
    s.steepness = o.steepness;
    s.octaves = o.octaves;
    s.directionDegrees = o.waterWind;
    s.swell = o.swell;
    s.chop = o.chop;
    s.swellLength = o.swellLength;
    s.swellBand = o.swellBand;
    s.sunSize = o.waterSunSize;
    s.tileDetail = o.waterDetail;
    s.tileNear = o.waterDetailNear;
    s.tileSize = o.tilePixels;
    s.tileSizeNear = o.tilePixels;
    s.displacement = o.waterGeometry;
    s.whitecap = o.whitecap;
    s.whitecapFold = o.whitecapFold;
    s.whitecapPersist = o.whitecapPersist;
    s.crest = o.crest;
    s.subsurface = o.subsurface;
    return s;
}

WaterMap waterMap(const GroundWater& water)
{
    WaterMap map;
    map.exists = water.waterNodes > 0 && water.nodesAcross > 0 && water.nodesDown > 0 && water.cell > 0;
    if (!map.exists)
        return map;
    map.cellsPerSide = int32_t(water.nodesPerCell);
    map.cellsX = int32_t(water.nodesAcross);
    map.cellsZ = int32_t(water.nodesDown);
    map.cellSize = water.cell;
    map.originX = float(water.originX);
    map.originZ = float(water.originZ);
    map.lowBound = water.fullDepth;
    map.highBound = water.shoreScale;
    map.level = water.surfaceLevel;
    return map;
}

void buildWaterBlock(WaterBlock& block, const GroundWater* water, const RendererOptions& options,
                     const std::array<float, 3>& sun)
{
    const WaterMap map = water ? waterMap(*water) : WaterMap{};
    WaterCallerValues caller;
    caller.scale = 1.0f;
    caller.hasSun = true;
    caller.sun = sun;
    waterConstants(block, &map, waterSettings(options), caller);
}

void applyWaveRows(WaterBlock& block, const WaveConstants& waves, std::span<const GroundPatch> patches, float tiling,
                   uint32_t skyTaps)
{
    const uint32_t n = std::min<uint32_t>(waves.cascadeCount, kWaveCascades);
    for (uint32_t i = 0; i < 3; ++i)
        block.wTile[i] = i < n ? waves.cascadeSizes[i] : 0.0f;
    block.wTile[3] = 1.0f;
    block.wTile2[1] = n ? waves.cascadeSizes[n - 1] * 2.0f / 256.0f : 0.0f;
    block.wTile3[2] = tiling;
    block.wSss[3] = float(skyTaps);
    block.wWave[1] = std::sqrt(block.wWave[1] * block.wWave[1] + 2.0f * std::max(waves.roughnessVariance, 0.0f));
    float smallest = 1e9f;
    for (const GroundPatch& patch : patches)
        smallest = std::min(smallest, patch.size / float(std::max(patch.quads, 1u)));
    block.wSss[2] = smallest < 1e8f ? smallest : 32.0f;
}

} // namespace qv

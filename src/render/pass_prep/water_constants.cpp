#include "render/pass_prep/water_constants.h"

#include "render/pass_prep/water_sky_bands.h"

#include <algorithm>
#include <cmath>

namespace qv {

namespace {

constexpr float kDegrees = 3.14159265358979323846f / 180.0f;
// The control value the water programs were tuned with, used when the caller states none.
constexpr float kDefaultControl = 0.2028f;

float reciprocal(float size)
{
    return size > 0.0f ? 1.0f / size : 0.0f;
}

int32_t octaveCount(const WaterSettings& settings)
{
    return std::clamp(settings.octaves, 1, 16);
}

} // namespace

float waterRoughness(const WaterSettings& settings)
{
    if (settings.roughness > 0.0f)
        return settings.roughness;
    return std::sqrt(std::max(0.0f, std::max(0.0f, settings.wind) * 0.00512f + 0.003f));
}

WaterBlock waterConstants(WaterBlock& block, const WaterMap* map, const WaterSettings& s,
                          const WaterCallerValues& caller)
{
    block = WaterBlock{};
    const float mode = s.mode == 0 ? 0.0f : (s.mode == 1 ? 1.0f : 2.0f);
    block.wCtl = {mode, float(s.count), caller.scale, caller.control > 0.0f ? caller.control : kDefaultControl};
    if (map && map->exists) {
        const float perSide = float(std::max(1, map->cellsPerSide));
        block.wMapA = {map->originX * map->cellSize, map->originZ * map->cellSize,
                       reciprocal(float(map->cellsX) / perSide * map->cellSize),
                       reciprocal(float(map->cellsZ) / perSide * map->cellSize)};
        block.wMapB = {map->lowBound, map->highBound, map->level, 1.0f};
    } else {
        block.wMapB = {s.fallbackOriginX, s.fallbackOriginZ, 0.0f, 0.0f};
    }
    block.wAbsorb = {s.clearAbsorption[0], s.clearAbsorption[1], s.clearAbsorption[2], s.depthScale};
    block.wScatter = {s.clearScattering[0], s.clearScattering[1], s.clearScattering[2],
                      std::max(s.scatteringScale, 2.0f)};
    block.wSand = {s.sand[0], s.sand[1], s.sand[2], 0.0f};
    block.wRock = {s.rock[0], s.rock[1], s.rock[2], 0.0f};
    const float waveLength = caller.waveLength > 0.0f ? caller.waveLength : s.waveLength;
    block.wWave = {waterRoughness(s), std::max(s.glint, 0.002f), s.glintRate, std::max(waveLength, 1e-5f)};
    block.wWave2 = {std::max(s.steepness, 1.0f), float(octaveCount(s)), s.directionDegrees * kDegrees, caller.wave};
    block.wWave3 = {s.swell, std::max(s.chop, 0.1f), s.swellLength, s.swellBand};
    block.wFoamCol = {s.foam[0], s.foam[1], s.foam[2], s.foamOff ? 0.0f : 1.0f};
    block.wAbsorbT = {s.turbidAbsorption[0], s.turbidAbsorption[1], s.turbidAbsorption[2], s.turbidity};
    block.wScatterT = {s.turbidScattering[0], s.turbidScattering[1], s.turbidScattering[2], 0.0f};
    block.wSun = caller.hasSun ? Float4{caller.sun[0], caller.sun[1], caller.sun[2], s.sunSize}
                               : Float4{0.0f, -1.0f, 0.0f, s.sunSize};
    block.wTile2 = {s.tileDetail, 0.0f, s.tileNear, s.tileFar};
    block.wTile3 = {s.tileSize, s.tileBlend, 0.0f, std::min(s.tileSize, s.tileSizeNear)};
    block.wDisp = {s.displacement, s.displacementNear, std::max(s.displacementFloor, 1.5f), s.displacementFade};
    const float whitecaps = std::min(1.0f, std::pow(std::max(s.wind, 0.5f), 2.534f) * 0.000409f) * s.whitecap;
    block.wFoam2 = {whitecaps, s.whitecapFold, s.whitecapPersist, s.crest};
    block.wSss = {s.subsurface, s.shelter, 0.0f, 0.0f};
    return block;
}

void modelWaterConstants(const WaterFrameState& frame, const WaterSettings& s, const std::array<float, 3>& camera,
                         float timeScale, ModelWaterBlock& out)
{
    out = ModelWaterBlock{};
    if (s.mode == 0 || !(timeScale > 0.0f) || !frame.modelMeetsWater)
        return;
    // The vectors' floats numbered in a row, four a vector.
    const auto v = [&out](size_t i) -> float& { return out[i / 4][i % 4]; };
    v(0) = s.mode == 2 ? 2.0f : 1.0f;
    v(1) = float(frame.time);
    v(2) = timeScale;
    v(3) = float(octaveCount(s));
    v(4) = camera[0];
    v(5) = camera[2];
    v(6) = s.directionDegrees * kDegrees;
    v(7) = std::max(timeScale * s.drift, 0.05f);
    v(8) = waterRoughness(s);
    v(9) = std::max(s.glint, 0.002f);
    v(10) = s.glintRate;
    v(11) = s.waveLength;
    const float t = std::clamp(s.turbidity, 0.0f, 1.0f);
    for (int c = 0; c < 3; ++c) {
        const float a = s.clearAbsorption[c] + (s.turbidAbsorption[c] - s.clearAbsorption[c]) * t;
        const float sc = s.clearScattering[c] + (s.turbidScattering[c] - s.clearScattering[c]) * t;
        v(12 + size_t(c)) = std::min(0.5f, 0.33f * sc / std::max(a, 1e-6f));
    }
    v(15) = std::max(s.scatteringScale, 2.0f);
    if (frame.sunElevation > -999.0f) {
        const float azimuth = frame.sunAzimuth * kDegrees;
        const float elevation = frame.sunElevation * kDegrees;
        v(16) = std::sin(azimuth) * std::cos(elevation);
        v(17) = -std::sin(elevation);
        v(18) = std::cos(azimuth) * std::cos(elevation);
    } else {
        v(16) = 0.0f;
        v(17) = -1.0f;
        v(18) = 0.0f;
    }
    v(19) = 20.0f;
    // How far the camera is below the water's zero level.
    v(20) = std::max(0.0f, -camera[1]);
    waterSkyBands(frame.skyLayers, frame.skyColour, camera[1], out);
}

} // namespace qv

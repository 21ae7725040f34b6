// The frame preparation of the advanced ground: the sun with its elevation floor, the sky's
// light, the level and exposure gain that make a level surface come out at the title's own
// shading, the Terrain block, and the frame's lists.
#include "world/ground/ground_angles.h"
#include "world/ground/terrain_stage.h"

#include "world/render_settings/renderer_options.h"

#include <algorithm>
#include <cmath>

namespace qv {

namespace {

// The first two spherical-harmonic basis values straight up.
constexpr float kShBand0 = 0.2820948f;
constexpr float kShBand1 = 0.488603f;

} // namespace

TerrainFrameLight TerrainStage::frameLight(const GroundFrameSky& sky)
{
    TerrainFrameLight light;
    const float* sun = sky.live ? sky.sun : sky.hasFallbackSun ? sky.fallbackSun : nullptr;
    const float straightUp[3] = {0, -1, 0};
    std::copy(sun ? sun : straightUp, (sun ? sun : straightUp) + 3, sunRaw);
    sunElevation = std::asin(std::clamp(-sunRaw[1], -1.0f, 1.0f)) * kDegreesPerRadian;
    sunFloor = sky.environment && sky.stageSunElevation > -999 ? -90.0f : options->sunElevation;
    std::copy(sunRaw, sunRaw + 3, light.sun);
    if (sunElevation < sunFloor) {
        const float azimuth = std::atan2(sunRaw[0], sunRaw[2]);
        light.sun[0] = std::sin(azimuth) * std::cos(sunFloor * kRadiansPerDegree);
        light.sun[1] = -std::sin(sunFloor * kRadiansPerDegree);
        light.sun[2] = std::cos(azimuth) * std::cos(sunFloor * kRadiansPerDegree);
    }
    light.shadows = options->terrainShadows && sunElevation > -2;
    light.sunFloor = sunFloor;

    // The sky: the atmosphere's coefficients, or a flat dome.
    std::array<std::array<float, 3>, 9> coefficients{};
    skyFromAtmosphere = sky.live && sky.skyReady;
    if (skyFromAtmosphere) {
        coefficients = sky.sky;
        skyGeneration = sky.tableGeneration;
    } else {
        const float w = sky.live ? 0.02f : 0.25f;
        coefficients[0] = {w * kGroundPi / kShBand0, w * kGroundPi / kShBand0, w * kGroundPi / kShBand0};
    }
    const float skyScale = sky.live ? sky.skyScale : 1.0f;
    for (size_t i = 0; i < 9; ++i)
        for (size_t c = 0; c < 3; ++c)
            light.sky[i][c] = coefficients[i][c] * skyScale;

    if (sky.live && sky.environment) {
        level = recordedLevel;
        levelChange = 0;
        levelSteady = 8;
        levelFrames = 0;
    } else {
        smoothLevel();
    }
    float sunMean = 0, skyMean = 0;
    for (size_t c = 0; c < 3; ++c) {
        sunMean += std::max(-light.sun[1], 0.0f) * (sky.live ? sky.sunColour[c] : 1.0f) / 3;
        skyMean += (coefficients[0][c] * kShBand0 + coefficients[1][c] * kShBand1) / 3;
    }
    sunIrradiance = sunMean;
    skyIrradiance = skyMean;
    flatIrradiance = std::max(1e-4f, sunMean + skyMean);
    light.gamma = sky.live ? sky.gamma : 2.2f;
    const float scale = sky.live ? sky.irradianceScale : 1.0f;
    environmentGain = sky.live && sky.environment;
    gain = environmentGain
               ? (sky.surfaceGain > 0 ? sky.surfaceGain : 1.0f) / kGroundPi
               : std::pow(std::max(level, 0.05f), light.gamma) / (flatIrradiance * scale) * options->terrainExposure;
    light.gain = gain;
    light.level = level;
    light.atmosphereLive = sky.live;
    light.displayScale = sky.live ? sky.displayScale : 1.0f;
    light.planetRadiusMetres = sky.live ? sky.planetRadius : 6371000.0f;
    light.fog = sky.fog;
    light.fogColour = sky.fogColour;
    light.time = sky.time;
    light.internalScale = sky.internalScale;
    return light;
}

void TerrainStage::prepareFrame(const GroundFrameSky& sky)
{
    patches.clear();
    pieces.clear();
    piecedPatches = piecesLeftOut = 0;
    buildingCellsInView.clear();
    detailPatches = 0;
    detailTriangles = 0;
    if (!groundDrawable())
        return;
    if (modern()) {
        prepareTileFrame(sky.tileFog);
        return;
    }
    if (!set || !ground)
        return;
    if (titleMapHanded &&
        followTitleMap(titleMapFollow, *set, *ground, titleMap, {changedHeights, changedTexels, changedCells})) {
        ++titleMapRemakes;
        ++groundGeneration;
        groundRectangles = true;
        structuresStood = false;
    }
    pollStructures();
    if (!projectionStated && camera.h != 0)
        h = uint16_t(camera.h);
    pictureScale = std::max(sky.internalScale, 1.0f);
    const TerrainFrameLight light = frameLight(sky);
    fillTerrainConstants(terrainView(), light, *set, *ground, layers.planTones, look.get(), *options, constants);
    buildPatches();
    collectBuildingsInView();
    collectForest(2500 / terrainUnits(*set));
    fitCascades(light.sun);
    selectCasters();
    prepareCityFrame();
    keyNearCascades();
}

} // namespace qv
